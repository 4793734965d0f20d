#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

using Json = nlohmann::ordered_json;

/// One address of the catalogue.
struct CatalogueEntry {
    std::string address;
    std::string kind;
    /// Relative to the content folder, as written; empty when the entry names no file.
    std::string file;
    /// Labels a list load can ask for.
    std::vector<std::string> labels;
    /// The catalogue file it came from ("catalogue/ui.json"), for error lines.
    std::string origin;
    /// The whole entry as written: {"kind": ..., "file": ..., options...}.
    Json entry;
};

/// Every content/catalogue/*.json file merged into one map from address to entry.
///
/// Files are read in name order and entries keep the order they are written in, so a list load by label
/// returns its assets in a stable order. A bad entry (no kind, a file path that leaves the content folder,
/// an address with brackets, an address already taken by another file) is logged with the file and the
/// address and left out; the rest of the catalogue still loads.
class Catalogue {
public:
    /// Reads every catalogue file of the content folder. Returns false when anything was rejected.
    bool Load(const std::filesystem::path& contentDir);
    /// Merges one catalogue file's text; `origin` names it in error lines. Returns false on any problem.
    bool AddFile(const std::string& origin, std::string_view text);
    void Clear();

    const CatalogueEntry* Find(const std::string& address) const;
    /// Every address, in merge order.
    const std::vector<std::string>& Addresses() const { return order; }
    /// The addresses that carry the label, in merge order.
    std::vector<std::string> WithLabel(const std::string& label) const;

    /// True for a path that stays inside the content folder: relative, no "..", no backslash, not empty.
    static bool IsSafeRelativePath(std::string_view path, std::string& why);
    /// True for an address the catalogue may hold: not empty, no brackets (they mark sub-assets).
    static bool IsValidAddress(std::string_view address, std::string& why);

private:
    bool AddEntry(const std::string& origin, const std::string& address, const Json& value);

    std::map<std::string, CatalogueEntry> entries;
    std::vector<std::string> order;
};

} // namespace eng
