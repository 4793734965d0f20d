#pragma once

#include <string>
#include <string_view>

namespace eng {

/// Opening web addresses. Only two kinds are let through: https pages and the store application's own
/// links ("market://details?id=..."). Everything else is refused with a log line, so bad data or a crafted
/// remote value can never start another program or reach a local file.
class Url {
public:
    /// Checks and encodes the address, then hands it to Platform's UrlOpener. False when refused or when the
    /// system could not open it.
    static bool Open(std::string_view url);

    /// The checking and encoding on their own: true with the address to open in `out`, or false with the
    /// reason in `reason`. Scheme and host come out in lower case; characters that may not stand in an
    /// address (spaces, quotes, non-ASCII bytes, a '%' not starting an escape) are percent-encoded; control
    /// characters, other schemes, user names, bad hosts and addresses over kMaxLength are refused.
    static bool Sanitize(std::string_view url, std::string& out, std::string& reason);

    /// Percent-encodes everything but letters, digits and "-._~": for one query value or path segment.
    static std::string EncodeComponent(std::string_view text);

    static constexpr std::size_t kMaxLength = 2048;
};

} // namespace eng
