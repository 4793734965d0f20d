#pragma once

#include <string>

/// Keys and identifiers of the services, read from content/settings/services.json (docs/services.md): the
/// installed package's identifier (the attribution client and the store links use it), the attribution
/// developer key and application id, and the store ids. They live in this file, not in code, and the key
/// is never logged nor written to an event file.
struct ServicesSettings {
    std::string applicationIdentifier;
    std::string attributionDevKey;
    std::string attributionAppId;
    std::string androidStorePackage;
    std::string iosStoreAppId;
    /// Host of the store's web pages (the rating prompt's fallback): "play.google.com".
    std::string storeWebHost;

    /// The settings of the content folder in use, read once; a missing or bad file is logged and gives
    /// empty values.
    static const ServicesSettings& Get();
    /// Reads the file again (tests that change the content folder).
    static void Reload();
};
