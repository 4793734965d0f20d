#pragma once

#include <string>

namespace eng {

/// Hands a web address to the system. Only Url::Open calls it, with an address it has checked and encoded.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    /// True when the system took the address.
    virtual bool Open(const std::string& url) = 0;
};

} // namespace eng
