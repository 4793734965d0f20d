#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

using Json = nlohmann::ordered_json;

/// How deep arrays and objects of a content file may nest; deeper files are refused as a whole.
constexpr std::size_t kMaxJsonDepth = 256;

/// Parses the JSON text of a content file (a prefab, a scene, a sprite description, a table of settings).
///
/// A number too large for a double (1e400) does not fail the file: it reads as an infinite number, which
/// every field reader refuses as out of range in the place it stands, so the rest of the file still loads.
/// A syntax error, or nesting deeper than kMaxJsonDepth, fails with `error` = "line L, column C: reason"
/// (one line, without the file name: the caller puts it first).
bool ParseContentJson(std::string_view text, Json& out, std::string& error);

} // namespace eng
