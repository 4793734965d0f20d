#pragma once

#include "engine/platform/UrlOpener.h"

namespace eng {

/// Opens the address in the desktop's browser or store client through SDL_OpenURL, which starts the
/// desktop's opener directly with the address as one argument: no shell ever sees it.
class DesktopUrlOpener : public UrlOpener {
public:
    bool Open(const std::string& url) override;
};

} // namespace eng
