#pragma once

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace eng {

/// Shows a whole texture, such as a render texture a camera draws into (the gift popup's balloon picture).
class RawImage : public Graphic {
public:
    TexturePtr texture;
    /// The part of the texture shown, 0..1 (v up).
    Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};

    /// Sizes the rectangle to the texture's pixels.
    void SetNativeSize();

    void Populate(UIDrawList& out, const UINode& node) const override;
};

} // namespace eng
