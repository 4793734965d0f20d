#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace TabulaImpl {

/// One record of a CSV file and the spreadsheet row it starts on (the first record is row 1).
struct CsvRecord {
    std::size_t row = 0;
    std::vector<std::string> cells;
};

/// Where and why a CSV text is malformed.
struct CsvError {
    std::size_t row = 0;
    std::size_t column = 0;
    std::string why;
};

/// Reads RFC 4180 text: fields separated by commas, records by CRLF (a bare LF is accepted too),
/// fields that hold commas, quotes or line breaks quoted with '"' and inner quotes doubled. A UTF-8
/// byte-order mark is skipped; blank lines are skipped but still counted as rows.
/// Returns false and fills `error` on the first malformed spot; `records` then holds what came before.
bool ReadCsv(std::string_view text, std::vector<CsvRecord>& records, CsvError& error);

} // namespace TabulaImpl
