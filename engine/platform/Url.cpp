/*
 * Checks a web address and rewrites it before the system is asked to open it. Url::Open passes the
 * raw text to Sanitize, which trims spaces, refuses control characters, splits off the scheme and
 * then follows either the store link branch or the https branch. The https branch cuts the rest
 * into host, port and tail, each with its own check, and rebuilds the address from the checked
 * pieces. Only that rebuilt text reaches Platform's opener, while a refusal ends in one warning
 * with the reason. No state is kept between calls.
 */
#include "engine/platform/Url.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/UrlOpener.h"

#include <cctype>

namespace eng {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The parameter is unsigned because std::isalnum is undefined for negative values, which a plain
// char above 0x7F can become.
bool IsUnreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// These characters separate the parts of an address. EncodeRest keeps them so that a query stays a
// query, while EncodeComponent escapes them so that a value cannot end its own field.
bool IsReserved(unsigned char c) {
    switch (c) {
    case ':':
    case '/':
    case '?':
    case '#':
    case '[':
    case ']':
    case '@':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
        return true;
    default:
        return false;
    }
}

bool IsHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Writes one byte as '%' and two upper-case digits, high half first: a space (0x20) gives "%20". A
// UTF-8 character of several bytes becomes several escapes.
void AppendEscaped(std::string& out, unsigned char c) {
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

/// Encodes the part after the host: what may stand stays, a valid escape stays, the rest is escaped.
std::string EncodeRest(std::string_view rest) {
    std::string out;
    out.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(rest[i]);
        // Needs two hex digits after the '%', so "%20" is copied whole and not escaped a second
        // time, while the sign in "100%" becomes "100%25". The index moves on by 2 here and by 1
        // in the loop header.
        if (c == '%' && i + 2 < rest.size() && IsHexDigit(rest[i + 1]) && IsHexDigit(rest[i + 2])) {
            out += rest.substr(i, 3);
            i += 2;
        } else if (IsUnreserved(c) || IsReserved(c)) {
            out += static_cast<char>(c);
        } else {
            AppendEscaped(out, c);
        }
    }
    return out;
}

// Checks the name label by label between the dots and fills reason only on failure. The port must
// already be cut off, since ':' counts as a bad character here.
bool ValidHost(std::string_view host, std::string& reason) {
    if (host.empty()) {
        reason = "no host";
        return false;
    }
    if (host.size() > 253) {
        reason = "host name too long";
        return false;
    }
    std::size_t start = 0;
    // The "<=" gives a trailing dot one more turn: for "a.com." start reaches 6, the size, the
    // label is empty and the name is refused.
    while (start <= host.size()) {
        std::size_t dot = host.find('.', start);
        std::string_view label = host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
            reason = "bad host name";
            return false;
        }
        for (char c : label)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') {
                reason = "bad character in the host name";
                return false;
            }
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return true;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

/// The address as it may appear in a log line: control characters shown as escapes, and cut short.
std::string Printable(std::string_view url) {
    // Works on at most the first 200 bytes, so a huge address cannot flood the log, and a line
    // break shows as "%0A" instead of starting a new line.
    std::string out;
    for (unsigned char c : url.substr(0, 200)) {
        if (c < 0x20 || c == 0x7F)
            AppendEscaped(out, c);
        else
            out += static_cast<char>(c);
    }
    if (url.size() > 200)
        out += "...";
    return out;
}

} // namespace

// Meant for a single value, not a whole address: "a&b=c" becomes "a%26b%3Dc", and an existing
// "%20" becomes "%2520".
std::string Url::EncodeComponent(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (IsUnreserved(c))
            out += static_cast<char>(c);
        else
            AppendEscaped(out, c);
    }
    return out;
}

bool Url::Sanitize(std::string_view url, std::string& out, std::string& reason) {
    // out stays empty on every refusal, and reason is not touched on success. The url must not
    // point into out, because this clears it before url is read.
    out.clear();
    while (!url.empty() && url.front() == ' ')
        url.remove_prefix(1);
    while (!url.empty() && url.back() == ' ')
        url.remove_suffix(1);
    if (url.empty()) {
        reason = "empty address";
        return false;
    }
    // Measures the trimmed input before encoding, so the result can be longer than the limit.
    if (url.size() > kMaxLength) {
        reason = "address longer than " + std::to_string(kMaxLength) + " characters";
        return false;
    }
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F) {
            reason = "control character in the address";
            return false;
        }
    // Requires the slashes as well as the colon, so "mailto:someone" is refused here as having no
    // scheme.
    std::size_t sep = url.find("://");
    if (sep == std::string_view::npos) {
        reason = "no scheme";
        return false;
    }
    std::string scheme = Lower(url.substr(0, sep));
    std::string_view rest = url.substr(sep + 3);

    if (scheme == "market") {
        // The store application's own link: "market://details?id=com.example.game".
        if (rest.empty() || !std::isalpha(static_cast<unsigned char>(rest.front()))) {
            reason = "store link without a page";
            return false;
        }
        out = "market://" + EncodeRest(rest);
        return true;
    }
    if (scheme != "https") {
        reason = "scheme '" + Printable(scheme) + "' is not allowed (only https and market)";
        return false;
    }

    std::size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    std::string_view tail = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    if (authority.find('@') != std::string_view::npos) {
        reason = "user names in addresses are not allowed";
        return false;
    }
    std::string_view host = authority;
    std::string port;
    if (std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        std::string_view digits = authority.substr(colon + 1);
        long value = 0;
        // Five digits at most keep the value far from overflow. The port is rebuilt from the
        // number, so ":00443" comes out as ":443", and a colon with nothing after it is refused.
        bool ok = !digits.empty() && digits.size() <= 5;
        for (char c : digits) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                ok = false;
            else
                value = value * 10 + (c - '0');
        }
        if (!ok || value < 1 || value > 65535) {
            reason = "bad port";
            return false;
        }
        port = ":" + std::to_string(value);
    }
    if (!ValidHost(host, reason))
        return false;
    // Only the host is lowered, as letter case can matter in the path and query.
    out = "https://" + Lower(host) + port + EncodeRest(tail);
    return true;
}

// The log line for a refusal goes through Printable because the raw address may still hold control
// characters.
bool Url::Open(std::string_view url) {
    std::string safe;
    std::string reason;
    if (!Sanitize(url, safe, reason)) {
        Log::Warning("Url.Open: refused '" + Printable(url) + "': " + reason);
        return false;
    }
    Log::Info("Url.Open: " + safe);
    return Platform::urlOpener().Open(safe);
}

} // namespace eng
