/*
 * Emits one textured quad into the canvas draw list, and can size its rectangle to the part of the
 * texture it shows. Both steps read the same texture and uvRect.
 */
#include "engine/ui/RawImage.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UILayout.h"

namespace eng {

void RawImage::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !texture)
        return;
    // With both anchors at one point, the size delta is the whole size. A 256x128 texture with
    // uvRect.w 0.5 and uvRect.h 1 gives 128x128.
    rt->anchorMax = rt->anchorMin;
    rt->SetSizeDelta(
        {static_cast<float>(texture->width()) * uvRect.w, static_cast<float>(texture->height()) * uvRect.h});
}

void RawImage::Populate(UIDrawList& out, const UINode& node) const {
    if (node.localRect.w <= 0.0f || node.localRect.h <= 0.0f)
        return;
    UIDrawCommand cmd = MakeCommand(UIDrawCommand::Kind::Quad, node);
    if (cmd.color.a <= 0.0f)
        return;
    cmd.texture = texture;
    cmd.uv = uvRect;
    out.commands.push_back(std::move(cmd));
}

namespace {
const bool registered = RegisterComponent<RawImage>("RawImage")
                            .Base("Graphic")
                            .Field("texture", &RawImage::texture)
                            .Field("uvRect", &RawImage::uvRect)
                            .Done();
} // namespace

} // namespace eng
