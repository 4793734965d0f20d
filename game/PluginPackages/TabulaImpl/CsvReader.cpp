/*
 * Scans the CSV text once from left to right, with one position that the record, cell and
 * character loops share and only move forward. The cell branches stop on a separator without
 * consuming it, and the code after them decides whether the record goes on or ends. The first
 * malformed cell ends the scan, and the record it sits in is not stored.
 */
#include "game/PluginPackages/TabulaImpl/CsvReader.h"

namespace TabulaImpl {

bool ReadCsv(std::string_view text, std::vector<CsvRecord>& records, CsvError& error) {
    records.clear();
    std::size_t pos = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        pos = 3;

    std::size_t row = 1;
    const std::size_t n = text.size();
    while (pos < n) {
        CsvRecord record;
        record.row = row;
        bool endOfRecord = false;
        while (!endOfRecord) {
            std::string cell;
            const std::size_t column = record.cells.size() + 1;
            if (pos < n && text[pos] == '"') {
                ++pos;
                bool closed = false;
                while (pos < n) {
                    char c = text[pos];
                    if (c == '"') {
                        // A doubled quote stands for one quote, so "a""b" gives a"b. This test has
                        // to come before the closing case, or the cell would end at the first
                        // quote of the pair.
                        if (pos + 1 < n && text[pos + 1] == '"') {
                            cell += '"';
                            pos += 2;
                            continue;
                        }
                        ++pos;
                        closed = true;
                        break;
                    }
                    // A line break inside quotes belongs to the cell; the spreadsheet row stays the same.
                    cell += c;
                    ++pos;
                }
                if (!closed) {
                    error = {row, column, "a quoted cell is not closed before the end of the file"};
                    return false;
                }
                if (pos < n && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n') {
                    error = {row, column, "text follows the closing quote of a cell"};
                    return false;
                }
            } else {
                while (pos < n && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n') {
                    if (text[pos] == '"') {
                        error = {row, column, "a quote inside a cell that does not start with a quote"};
                        return false;
                    }
                    cell += text[pos];
                    ++pos;
                }
            }
            record.cells.push_back(std::move(cell));

            if (pos >= n) {
                endOfRecord = true;
            } else if (text[pos] == ',') {
                // After a comma one more cell is read even at the end of the text, so a file
                // ending in "a," yields two cells, the second empty.
                ++pos;
            } else {
                // CRLF, LF, or a lone CR all end the record.
                if (text[pos] == '\r' && pos + 1 < n && text[pos + 1] == '\n')
                    ++pos;
                ++pos;
                endOfRecord = true;
            }
        }
        // A line that holds just a pair of quotes gives the same single empty cell and is dropped
        // as well.
        const bool blank = record.cells.size() == 1 && record.cells[0].empty();
        if (!blank)
            records.push_back(std::move(record));
        ++row;
    }
    return true;
}

} // namespace TabulaImpl
