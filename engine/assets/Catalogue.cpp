/*
 * Reads the JSON files in a content folder's catalogue subfolder and merges them into a map from
 * address to entry, beside a list that keeps merge order. Load sorts the files and hands each text
 * to AddFile, which parses it and passes the top-level pairs to AddEntry, where the map and the
 * list are filled together. Problems are logged and turn the result false without undoing what is
 * already merged, so false can mean a partly filled catalogue.
 */
#include "engine/assets/Catalogue.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace eng {

namespace fs = std::filesystem;

namespace {

// An empty address marks a problem of the whole file and leaves the address part out of the line.
void Problem(const std::string& origin, const std::string& address, const std::string& why) {
    if (address.empty())
        Log::Error("Catalogue " + origin + ": " + why);
    else
        Log::Error("Catalogue " + origin + ": address '" + address + "': " + why);
}

} // namespace

// Judges the text alone and never touches the disk, so a path to a missing file passes. `why` is
// written only when the result is false.
bool Catalogue::IsSafeRelativePath(std::string_view path, std::string& why) {
    if (path.empty())
        return why = "the file path is empty", false;
    if (path.find('\0') != std::string_view::npos)
        return why = "the file path holds a NUL character", false;
    if (path.find('\\') != std::string_view::npos)
        return why = "the file path \"" + std::string(path) + "\" uses a backslash (write / between folders)",
               false;
    fs::path p{std::string(path)};
    // Three tests because platforms differ: on Windows "/x" has a root directory and "C:x" a root
    // name, yet neither counts as absolute.
    if (p.is_absolute() || p.has_root_directory() || p.has_root_name())
        return why = "the file path \"" + std::string(path) +
                     "\" is absolute; it must be inside the content folder",
               false;
    // Compares whole components: "a/../b.json" is refused although it would resolve to b.json,
    // while "a..b.json" passes.
    for (const auto& part : p)
        if (part == "..")
            return why = "the file path \"" + std::string(path) + "\" leaves the content folder", false;
    return true;
}

bool Catalogue::IsValidAddress(std::string_view address, std::string& why) {
    if (address.empty())
        return why = "the address is empty", false;
    if (address.find_first_of("[]") != std::string_view::npos)
        return why = "brackets are kept for sub-assets (\"Sheet[name]\")", false;
    return true;
}

void Catalogue::Clear() {
    entries.clear();
    order.clear();
}

// Starts from an empty catalogue, so a reload keeps nothing of the earlier one, even when the
// folder turns out to be missing.
bool Catalogue::Load(const fs::path& contentDir) {
    Clear();
    const fs::path folder = contentDir / "catalogue";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        Log::Error("Catalogue: no folder " + folder.string() + "; no asset can be loaded by address");
        return false;
    }
    std::vector<fs::path> files;
    // The error_code forms report through ec instead of throwing, and a failure also ends the
    // loop; the test of ec afterwards tells a full listing from a broken one.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json" && it->is_regular_file(ec))
            files.push_back(it->path());
    if (ec) {
        Log::Error("Catalogue: cannot list " + folder.string() + ": " + ec.message());
        return false;
    }
    // Directory order is unspecified. Sorting fixes both the merge order and the winner of a
    // shared address: a.json's entry is kept over b.json's.
    std::sort(files.begin(), files.end());

    bool ok = true;
    for (const auto& file : files) {
        const std::string origin = "catalogue/" + file.filename().string();
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in && !in.eof()) {
            Problem(origin, {}, "cannot be read");
            ok = false;
            continue;
        }
        // &= still calls AddFile after an earlier failure, where && would skip the remaining
        // files.
        ok &= AddFile(origin, text.str());
    }
    return ok;
}

// Adds to what is already merged. `seen` covers this text only; AddEntry catches addresses taken
// by other files.
bool Catalogue::AddFile(const std::string& origin, std::string_view text) {
    bool ok = true;
    std::set<std::string> seen;
    Json root;
    try {
        // A second entry for one address inside a file would silently replace the first: report it and keep
        // the first, as across files.
        root = Json::parse(text, [&](int depth, Json::parse_event_t event, Json& parsed) {
            // Depth 1 holds the addresses. Deeper keys such as "kind" repeat from entry to entry
            // and must pass; returning false for a key drops it with its value.
            if (event != Json::parse_event_t::key || depth != 1)
                return true;
            const std::string key = parsed.get<std::string>();
            if (seen.insert(key).second)
                return true;
            Problem(origin, key, "is written twice in this file; the first entry is kept");
            ok = false;
            return false;
        });
    } catch (const Json::exception& e) {
        Problem(origin, {}, std::string("is not valid JSON: ") + e.what() + "; none of its entries are used");
        return false;
    }
    // Iterator key() throws on anything but an object, so an array or bare value has to stop here.
    if (!root.is_object()) {
        Problem(origin, {}, "must hold an object mapping addresses to entries; none of it is used");
        return false;
    }
    for (auto it = root.begin(); it != root.end(); ++it)
        ok &= AddEntry(origin, it.key(), it.value());
    return ok;
}

// Nothing is stored until the address, kind and file have passed, so a rejected entry leaves both
// containers untouched. False does not always mean left out: with "labels": ["a", 3] the entry is
// stored with label "a", the 3 is logged and the result is false.
bool Catalogue::AddEntry(const std::string& origin, const std::string& address, const Json& value) {
    std::string why;
    if (!IsValidAddress(address, why))
        return Problem(origin, address, why + "; entry left out"), false;
    // Only stored entries claim an address: if the first file's entry lacks a kind, a later file's
    // entry for the same address is still used.
    if (auto found = entries.find(address); found != entries.end()) {
        Problem(origin, address,
                "is already in " + found->second.origin + "; the entry of " + found->second.origin +
                    " is kept");
        return false;
    }
    if (!value.is_object())
        return Problem(origin, address, "the entry must be an object; entry left out"), false;

    CatalogueEntry entry;
    entry.address = address;
    entry.origin = origin;
    entry.entry = value;

    auto kind = value.find("kind");
    // is_string must come before get, which throws for other types.
    if (kind == value.end() || !kind->is_string() || kind->get<std::string>().empty())
        return Problem(origin, address, "\"kind\" must be a non-empty string; entry left out"), false;
    entry.kind = kind->get<std::string>();

    // A missing "file" is allowed and leaves the field empty for the loader to judge, but a
    // written "file": "" is rejected as an empty path.
    if (auto file = value.find("file"); file != value.end()) {
        if (!file->is_string())
            return Problem(origin, address, "\"file\" must be a string; entry left out"), false;
        entry.file = file->get<std::string>();
        if (!IsSafeRelativePath(entry.file, why))
            return Problem(origin, address, why + "; entry left out"), false;
    }

    bool ok = true;
    if (auto labels = value.find("labels"); labels != value.end()) {
        if (!labels->is_array()) {
            Problem(origin, address, "\"labels\" must be a list of strings; labels ignored");
            ok = false;
        } else {
            for (const auto& label : *labels) {
                if (label.is_string() && !label.get<std::string>().empty()) {
                    entry.labels.push_back(label.get<std::string>());
                } else {
                    Problem(origin, address,
                            "a label must be a non-empty string; " + label.dump() + " ignored");
                    ok = false;
                }
            }
        }
    }

    // Both containers must change together: WithLabel looks up each listed address with at(),
    // which throws if the entry is absent.
    order.push_back(address);
    entries.emplace(address, std::move(entry));
    return ok;
}

// The pointer goes into the map, whose nodes stay put when entries are added; it is good until
// Clear or Load.
const CatalogueEntry* Catalogue::Find(const std::string& address) const {
    auto it = entries.find(address);
    return it == entries.end() ? nullptr : &it->second;
}

// Walks the list because the map is sorted by address, not by merge order. An unknown label gives
// an empty result.
std::vector<std::string> Catalogue::WithLabel(const std::string& label) const {
    std::vector<std::string> out;
    for (const auto& address : order) {
        const auto& labels = entries.at(address).labels;
        if (std::find(labels.begin(), labels.end(), label) != labels.end())
            out.push_back(address);
    }
    return out;
}

} // namespace eng
