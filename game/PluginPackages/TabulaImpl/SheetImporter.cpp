/*
 * Turns the raw CSV texts into typed, linked rows. Bake runs BakeSheet on each sheet, which
 * matches header names against a table of column parsers and fills one row object per record; then
 * ids are compared across sheets and the ids in levels are resolved to row pointers. Each problem
 * goes through Report, but only some make the bake fail: a missing sheet, header or Id column, and
 * a repeated id. Bad cells, unknown columns and unresolved references are reported and worked
 * around. The column positions found in the headers are kept in columnIndex so that the later
 * passes can name the right cell.
 */
#include "game/PluginPackages/TabulaImpl/SheetImporter.h"

#include "engine/core/Log.h"
#include "game/PluginPackages/TabulaImpl/CsvReader.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unordered_map>

namespace TabulaImpl {

namespace {

// Strips spaces and tabs only; line breaks inside a quoted cell are kept.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Decodes each sequence by hand: the lead byte gives the number of continuation bytes and the
// first payload bits, and each continuation byte adds six more. For C3 A9 the lead leaves 3, and 3
// shifted left by 6 plus 0x29 gives 0xE9, which is accepted.
bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra, so that index has to lie inside the text
        // before the loop below reads it.
        if (i + extra >= s.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

// Cell text as it goes into a log line: control bytes escaped, long cells cut.
std::string Printable(std::string_view s) {
    constexpr std::size_t kMax = 80;
    std::string out;
    for (std::size_t i = 0; i < s.size() && i < kMax; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Quotes and backslashes are escaped along with control bytes because the messages put the
        // text between quotes. A line feed comes out as \x0a, so a cell with line breaks still
        // fits on one log line.
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (s.size() > kMax)
        out += "...";
    return out;
}

// Builds the common start of a report, such as "Levels.csv: row 3, column 5 (Gift)". Row and
// column are printed as given, so callers pass numbers that count from 1; an empty name leaves out
// the brackets.
std::string Where(const std::string& file, std::size_t row, std::size_t column, std::string_view name) {
    std::ostringstream out;
    out << file << ": row " << row << ", column " << column;
    if (!name.empty())
        out << " (" << Printable(name) << ")";
    return out.str();
}

// Cell parsers: an empty cell keeps the field's default. On failure they leave the field unchanged
// and say why.
bool ParseText(std::string_view cell, std::string& out, std::string& why, bool trim) {
    if (!IsValidUtf8(cell)) {
        why = "the text is not valid UTF-8";
        return false;
    }
    out = std::string(trim ? Trim(cell) : cell);
    return true;
}

// Accepts surrounding blanks and a leading plus, which from_chars itself does not take, so " +250
// " gives 250. The value goes through a local, and the field is written only once the whole cell
// has been accepted.
bool ParseInt(std::string_view cell, std::int32_t& out, std::string& why) {
    std::string_view t = Trim(cell);
    if (t.empty())
        return true;
    if (t.front() == '+')
        t.remove_prefix(1);
    std::int32_t value = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // Tested before the general failure so that a number such as 99999999999 gets its own message.
    if (ec == std::errc::result_out_of_range) {
        why = "the number is out of the 32-bit range";
        return false;
    }
    // from_chars stops at the first character it cannot use, so the end pointer must reach the end
    // of the cell: "12a" and "1.5" both stop early and are refused. A lone "+" is empty by now and
    // fails too.
    if (ec != std::errc() || ptr != t.data() + t.size() || t.empty()) {
        why = "not a whole number";
        return false;
    }
    out = value;
    return true;
}

bool ParseFloat(std::string_view cell, float& out, std::string& why) {
    std::string_view t = Trim(cell);
    if (t.empty())
        return true;
    if (t.front() == '+')
        t.remove_prefix(1);
    float value = 0.0f;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    // from_chars also reads "inf" and "nan", which the isfinite test turns away. A value too large
    // for a float, such as 1e99, fails through the error code and gets the same message.
    if (ec != std::errc() || ptr != t.data() + t.size() || t.empty() || !std::isfinite(value)) {
        why = "not a finite number";
        return false;
    }
    out = value;
    return true;
}

// Folds ASCII letters only, independent of the locale; other bytes must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool ParseBool(std::string_view cell, bool& out, std::string& why) {
    std::string_view t = Trim(cell);
    if (t.empty())
        return true;
    if (EqualsNoCase(t, "true") || t == "1") {
        out = true;
    } else if (EqualsNoCase(t, "false") || t == "0") {
        out = false;
    } else {
        why = "not TRUE or FALSE";
        return false;
    }
    return true;
}

bool ParseUnlockType(std::string_view cell, UnlockType& out, std::string& why) {
    std::string_view t = Trim(cell);
    if (t.empty())
        return true;
    // The position in this table is also the digit a cell may use instead of the name, so "coin"
    // and "2" both give Coin. Reordering the entries would change what the digits in existing
    // sheets mean.
    static const std::pair<std::string_view, UnlockType> names[] = {{"Free", UnlockType::Free},
                                                                    {"Ads", UnlockType::Ads},
                                                                    {"Coin", UnlockType::Coin},
                                                                    {"Gift", UnlockType::Gift}};
    for (std::size_t i = 0; i < 4; ++i) {
        if (EqualsNoCase(t, names[i].first) || (t.size() == 1 && t[0] == static_cast<char>('0' + i))) {
            out = names[i].second;
            return true;
        }
    }
    why = "not one of Free, Ads, Coin, Gift";
    return false;
}

// Stores the id alone; the row pointer stays null until ResolveReferences has run, since the
// target is looked up only when all sheets are baked.
template <typename T> bool ParseReference(std::string_view cell, Reference<T>& out, std::string& why) {
    std::string id;
    if (!ParseText(cell, id, why, true))
        return false;
    out = Reference<T>(std::move(id));
    return true;
}

// A list of ids in one cell, separated by commas (the cell is then quoted in the CSV file).
template <typename T>
bool ParseReferenceList(std::string_view cell, std::vector<Reference<T>>& out, std::string& why) {
    if (!IsValidUtf8(cell)) {
        why = "the text is not valid UTF-8";
        return false;
    }
    std::vector<Reference<T>> list;
    std::size_t start = 0;
    // The bound includes cell.size() so that the piece after a trailing comma is looked at as
    // well. For "A,B" start goes 0, 2, 4 and the loop ends after B; for "A," the second pass
    // starts at 2, finds nothing and fails.
    while (start <= cell.size()) {
        std::size_t comma = cell.find(',', start);
        if (comma == std::string_view::npos)
            comma = cell.size();
        std::string_view item = Trim(cell.substr(start, comma - start));
        if (!item.empty()) {
            // Entries keep their order, and an id listed twice is kept twice.
            list.emplace_back(std::string(item));
        } else if (comma < cell.size() || start > 0) {
            // Reached only when the cell has a comma. A blank cell has none and starts at 0, so it
            // passes as an empty list.
            why = "an empty entry in the list of ids";
            return false;
        }
        start = comma + 1;
    }
    out = std::move(list);
    return true;
}

// Ties a header name to the function that parses its cells into a row. The parser is a plain
// function pointer, so the lambdas used for it cannot capture anything.
template <typename T> struct ColumnSpec {
    std::string_view name;
    bool (*parse)(T& row, std::string_view cell, std::string& why);
};

// Id is not among these because BakeSheet reads it itself: a row without a usable id is dropped,
// whereas a bad cell in a listed column only costs that field.
template <typename T> void AddCommonColumns(std::vector<ColumnSpec<T>>& columns) {
    columns.push_back(
        {"Icon", [](T& r, std::string_view c, std::string& w) { return ParseText(c, r.Icon, w, true); }});
    columns.push_back(
        {"Name", [](T& r, std::string_view c, std::string& w) { return ParseText(c, r.Name, w, false); }});
    columns.push_back(
        {"Desc", [](T& r, std::string_view c, std::string& w) { return ParseText(c, r.Desc, w, false); }});
}

// Declared without a general body, so each row type given to BakeSheet needs its own
// specialization below. Each one builds its table on first use and keeps it for the rest of the
// run, which lets BakeSheet hold pointers to the entries.
template <typename T> const std::vector<ColumnSpec<T>>& Columns();

// The order of entries sets only the order in which missing columns are reported; cells are
// matched by header name, so a sheet may arrange its columns freely.
template <> const std::vector<ColumnSpec<Ball>>& Columns<Ball>() {
    static const std::vector<ColumnSpec<Ball>> columns = [] {
        std::vector<ColumnSpec<Ball>> c;
        AddCommonColumns(c);
        c.push_back(
            {"Price", [](Ball& r, std::string_view v, std::string& w) { return ParseInt(v, r.Price, w); }});
        c.push_back({"UnlockType", [](Ball& r, std::string_view v, std::string& w) {
                         return ParseUnlockType(v, r.UnlockType, w);
                     }});
        c.push_back({"PrefabAddress", [](Ball& r, std::string_view v, std::string& w) {
                         return ParseText(v, r.PrefabAddress, w, true);
                     }});
        c.push_back({"SkinName", [](Ball& r, std::string_view v, std::string& w) {
                         return ParseText(v, r.SkinName, w, true);
                     }});
        c.push_back({"HasTail",
                     [](Ball& r, std::string_view v, std::string& w) { return ParseBool(v, r.HasTail, w); }});
        return c;
    }();
    return columns;
}

template <> const std::vector<ColumnSpec<Protector>>& Columns<Protector>() {
    static const std::vector<ColumnSpec<Protector>> columns = [] {
        std::vector<ColumnSpec<Protector>> c;
        AddCommonColumns(c);
        c.push_back({"Size", [](Protector& r, std::string_view v, std::string& w) {
                         return ParseFloat(v, r.Size, w);
                     }});
        c.push_back({"MoveSpeed", [](Protector& r, std::string_view v, std::string& w) {
                         return ParseFloat(v, r.MoveSpeed, w);
                     }});
        c.push_back({"PrefabAddress", [](Protector& r, std::string_view v, std::string& w) {
                         return ParseText(v, r.PrefabAddress, w, true);
                     }});
        c.push_back({"Price", [](Protector& r, std::string_view v, std::string& w) {
                         return ParseInt(v, r.Price, w);
                     }});
        c.push_back({"UnlockType", [](Protector& r, std::string_view v, std::string& w) {
                         return ParseUnlockType(v, r.UnlockType, w);
                     }});
        return c;
    }();
    return columns;
}

template <> const std::vector<ColumnSpec<Stage>>& Columns<Stage>() {
    static const std::vector<ColumnSpec<Stage>> columns = [] {
        std::vector<ColumnSpec<Stage>> c;
        AddCommonColumns(c);
        c.push_back({"SpeedIncrease", [](Stage& r, std::string_view v, std::string& w) {
                         return ParseFloat(v, r.SpeedIncrease, w);
                     }});
        c.push_back({"PrefabAddress", [](Stage& r, std::string_view v, std::string& w) {
                         return ParseText(v, r.PrefabAddress, w, true);
                     }});
        return c;
    }();
    return columns;
}

// The names "Gift" and "Stages" are looked up again by ResolveReferences to find the column for
// its reports, so a rename has to be made in both places.
template <> const std::vector<ColumnSpec<Level>>& Columns<Level>() {
    static const std::vector<ColumnSpec<Level>> columns = [] {
        std::vector<ColumnSpec<Level>> c;
        AddCommonColumns(c);
        c.push_back({"Speed",
                     [](Level& r, std::string_view v, std::string& w) { return ParseFloat(v, r.Speed, w); }});
        c.push_back({"Gift", [](Level& r, std::string_view v, std::string& w) {
                         return ParseReference(v, r.Gift, w);
                     }});
        c.push_back({"Stages", [](Level& r, std::string_view v, std::string& w) {
                         return ParseReferenceList(v, r.Stages, w);
                     }});
        return c;
    }();
    return columns;
}

// The shared columns are the whole table here, but it is still needed so that BakeSheet works for
// this type.
template <> const std::vector<ColumnSpec<Resource>>& Columns<Resource>() {
    static const std::vector<ColumnSpec<Resource>> columns = [] {
        std::vector<ColumnSpec<Resource>> c;
        AddCommonColumns(c);
        return c;
    }();
    return columns;
}

// These names serve as the file name in the folder, the key in the sheet texts and in columnIndex,
// and the start of each report.
const std::string kBalls = "Balls.csv";
const std::string kProtectors = "Protectors.csv";
const std::string kStages = "Stages.csv";
const std::string kLevels = "Levels.csv";
const std::string kResources = "Resources.csv";

} // namespace

const std::vector<std::string>& SheetImporter::SheetFileNames() {
    static const std::vector<std::string> names{kBalls, kProtectors, kStages, kLevels, kResources};
    return names;
}

SheetTexts SheetImporter::ReadFolder(const std::filesystem::path& folder) {
    SheetTexts texts;
    for (const std::string& name : SheetFileNames()) {
        // Binary mode keeps the bytes and line endings as stored, leaving CRLF for the CSV reader
        // to handle. A file that does not open is simply absent from the result, which BakeSheet
        // later reports as a missing sheet.
        std::ifstream in(folder / name, std::ios::binary);
        if (!in)
            continue;
        std::ostringstream content;
        content << in.rdbuf();
        texts.emplace(name, content.str());
    }
    return texts;
}

void SheetImporter::Report(std::string line) {
    // Logging comes first because the next line moves the text away.
    eng::Log::Error(line);
    errors.push_back(std::move(line));
}

template <typename T>
bool SheetImporter::BakeSheet(const SheetTexts& sheets, const std::string& fileName, Sheet<T>& sheet) {
    auto found = sheets.find(fileName);
    if (found == sheets.end()) {
        Report(fileName + ": the sheet is missing, so the tables cannot be baked");
        return false;
    }

    std::vector<CsvRecord> records;
    CsvError csvError;
    // A malformed spot does not stop the bake: the records read before it are still used. Only if
    // there are none does the next check give up on the sheet.
    if (!ReadCsv(found->second, records, csvError)) {
        Report(Where(fileName, csvError.row, csvError.column, {}) + ": malformed CSV: " + csvError.why +
               " (the rows from here on are left out)");
    }
    if (records.empty()) {
        Report(fileName + ": row 1: the sheet has no header row");
        return false;
    }

    // Header: map each known column to its position; report unknown and repeated names.
    const std::vector<ColumnSpec<T>>& specs = Columns<T>();
    const CsvRecord& header = records.front();
    // One entry per header cell; null marks a column whose cells are skipped below, which covers
    // Id, repeated names and unknown names.
    std::vector<const ColumnSpec<T>*> columnOf(header.cells.size(), nullptr);
    // Holds positions counted from 1, as reports print them, while idColumn and c count from 0.
    // Being filled only with recognised names, it also serves to detect repeats and missing
    // columns; an unknown name that occurs twice is reported as unknown both times.
    std::map<std::string, std::size_t>& index = columnIndex[fileName];
    std::size_t idColumn = 0;
    bool hasId = false;
    for (std::size_t c = 0; c < header.cells.size(); ++c) {
        const std::string name(Trim(header.cells[c]));
        // The first occurrence of a name wins, and its position is the one kept for later reports.
        if (index.count(name) != 0) {
            Report(Where(fileName, header.row, c + 1, {}) + ": repeated column name: \"" + Printable(name) +
                   "\" (this one is ignored)");
            continue;
        }
        if (name == "Id") {
            hasId = true;
            idColumn = c;
            index[name] = c + 1;
            continue;
        }
        bool known = false;
        for (const ColumnSpec<T>& spec : specs) {
            if (spec.name == name) {
                columnOf[c] = &spec;
                known = true;
            }
        }
        if (known) {
            index[name] = c + 1;
        } else {
            Report(Where(fileName, header.row, c + 1, {}) + ": unknown column: \"" + Printable(name) + "\"");
        }
    }
    if (!hasId) {
        Report(fileName + ": row 1: the header has no Id column, so no row can be read");
        return false;
    }
    for (const ColumnSpec<T>& spec : specs) {
        if (index.count(std::string(spec.name)) == 0)
            Report(fileName + ": row 1: missing column \"" + std::string(spec.name) +
                   "\" (its cells take their default)");
    }

    bool ok = true;
    // Record 0 is the header, so the data starts at 1.
    for (std::size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        // Only the first surplus cell is reported; the parse loop below stops at the header's
        // width, so the rest are never read.
        if (record.cells.size() > header.cells.size()) {
            Report(Where(fileName, record.row, header.cells.size() + 1, {}) +
                   ": a cell past the last column of the header (ignored): \"" +
                   Printable(record.cells[header.cells.size()]) + "\"");
        } else if (record.cells.size() < header.cells.size()) {
            // The cell count is also the index of the first missing cell: with six header columns
            // and four cells, c is 4 and the report names column 5.
            const std::size_t c = record.cells.size();
            Report(
                Where(fileName, record.row, c + 1, Trim(header.cells[c])) +
                ": the row ends before this column (it and the columns after it take their defaults): \"\"");
        }
        auto row = std::make_unique<T>();
        // When the row ends before the Id column, an empty text stands in for the cell and the row
        // is dropped by the check below.
        const std::string_view idCell =
            idColumn < record.cells.size() ? std::string_view(record.cells[idColumn]) : "";
        std::string why;
        // ParseText sets why only for invalid UTF-8, so an empty why here means that the id itself
        // was empty.
        if (!ParseText(idCell, row->Id, why, true) || row->Id.empty()) {
            Report(Where(fileName, record.row, idColumn + 1, "Id") + ": " + (why.empty() ? "empty id" : why) +
                   " (the row is left out): \"" + Printable(idCell) + "\"");
            continue;
        }
        // Bounded by both widths, so short and long rows are handled alike. A cell that fails to
        // parse is reported and its field keeps its default, while the row stays in the sheet and
        // ok is not touched.
        for (std::size_t c = 0; c < columnOf.size() && c < record.cells.size(); ++c) {
            if (!columnOf[c])
                continue;
            why.clear();
            if (!columnOf[c]->parse(*row, record.cells[c], why)) {
                Report(Where(fileName, record.row, c + 1, columnOf[c]->name) + ": " + why + ": \"" +
                       Printable(record.cells[c]) + "\"");
            }
        }
        // Copied because Add takes ownership of the row: when it refuses the id, the row is
        // destroyed before the report below is written.
        const std::string id = row->Id;
        if (!sheet.Add(std::move(row), record.row)) {
            Report(Where(fileName, record.row, idColumn + 1, "Id") + ": repeated id: \"" + Printable(id) +
                   "\"");
            ok = false;
        }
    }
    return ok;
}

// Sheet::Add has already refused repeats within one sheet, so a clash found here is between two
// sheets. All ids share one cache later, and DataCache cannot hold the same id twice.
bool SheetImporter::CheckIdsAcrossSheets(const SheetContainer& container) {
    std::unordered_map<std::string, std::string> seen; // id -> "file row n"
    bool ok = true;
    auto check = [&](const auto& sheet, const std::string& fileName) {
        for (std::size_t i = 0; i < sheet.Count(); ++i) {
            const std::string where = fileName + " row " + std::to_string(sheet.SourceRow(i));
            // emplace leaves an existing entry alone, so the first user of the id is kept. If row
            // 4 of the balls and row 2 of the levels share an id, the report points at the level
            // and mentions "Balls.csv row 4".
            auto [it, added] = seen.emplace(sheet[i].Id, where);
            if (!added) {
                Report(Where(fileName, sheet.SourceRow(i), columnIndex[fileName]["Id"], "Id") +
                       ": repeated id, already used in " + it->second + ": \"" + Printable(sheet[i].Id) +
                       "\"");
                ok = false;
            }
        }
    };
    check(container.Balls, kBalls);
    check(container.Protectors, kProtectors);
    check(container.Stages, kStages);
    check(container.Levels, kLevels);
    check(container.Resources, kResources);
    return ok;
}

// Replaces ids in the levels by pointers to rows of the same container. The rows are held by
// pointer in their sheets, so these links survive as long as the container does.
void SheetImporter::ResolveReferences(SheetContainer& container) {
    // A column missing from the header gives 0 here, but then no level holds an id from it, so
    // that number is never printed.
    const std::size_t giftColumn = columnIndex[kLevels]["Gift"];
    const std::size_t stagesColumn = columnIndex[kLevels]["Stages"];
    for (std::size_t i = 0; i < container.Levels.Count(); ++i) {
        Level& level = container.Levels.At(i);
        const std::size_t row = container.Levels.SourceRow(i);
        if (level.Gift.HasId()) {
            const Ball* gift = container.Balls.Find(level.Gift.Id());
            if (gift) {
                level.Gift.Resolve(gift);
            } else {
                Report(Where(kLevels, row, giftColumn, "Gift") +
                       ": no balloon has this id (the level gives no gift): \"" + Printable(level.Gift.Id()) +
                       "\"");
                // Clearing the id as well makes IsHasGift answer false, in step with GetGift
                // returning null.
                level.Gift.Clear();
            }
        }
        // Found stages are gathered in a new list, which drops the unknown ones and keeps the play
        // order of the rest. With the ids A, X, B and no stage X, the level ends up with A, B.
        std::vector<Reference<Stage>> resolved;
        resolved.reserve(level.Stages.size());
        for (Reference<Stage>& stage : level.Stages) {
            const Stage* target = container.Stages.Find(stage.Id());
            if (target) {
                stage.Resolve(target);
                resolved.push_back(std::move(stage));
            } else {
                Report(Where(kLevels, row, stagesColumn, "Stages") +
                       ": no stage has this id (the level is played without it): \"" + Printable(stage.Id()) +
                       "\"");
            }
        }
        level.Stages = std::move(resolved);
    }
}

// Expects an empty container, since rows are added to whatever it holds. The results of an earlier
// run are cleared first, so one importer can bake several times.
bool SheetImporter::Bake(const SheetTexts& sheets, SheetContainer& container) {
    errors.clear();
    columnIndex.clear();
    bool ok = true;
    // The &= operator, unlike &&, still makes the call when ok is already false, so one run
    // reports the problems of all sheets.
    ok &= BakeSheet(sheets, kBalls, container.Balls);
    ok &= BakeSheet(sheets, kProtectors, container.Protectors);
    ok &= BakeSheet(sheets, kStages, container.Stages);
    ok &= BakeSheet(sheets, kLevels, container.Levels);
    ok &= BakeSheet(sheets, kResources, container.Resources);
    ok &= CheckIdsAcrossSheets(container);
    // Has to follow the baking of balls, stages and levels, because it searches the first two for
    // the ids the levels name. Its findings do not change the result.
    ResolveReferences(container);
    return ok;
}

} // namespace TabulaImpl
