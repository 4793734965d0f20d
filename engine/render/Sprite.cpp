/*
 * Builds sprites, replacing a pixelsPerUnit of zero or less, since size() divides by it.
 */
#include "engine/render/Sprite.h"

namespace eng {

Sprite::Sprite(TexturePtr tex, PixelRect r, Vec2 p, float ppu, SpriteBorder b)
    : texture(std::move(tex)), rect(r), pivot(p), pixelsPerUnit(ppu > 0.0f ? ppu : 100.0f), border(b) {}

} // namespace eng
