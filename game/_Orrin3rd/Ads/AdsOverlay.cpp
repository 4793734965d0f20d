#include "game/_Orrin3rd/Ads/AdsOverlay.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/TextLayout.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"
#include "game/_Orrin3rd/Sdk/AdNetworks.h"

#include <cmath>
#include <string>

namespace {

/// Above every canvas of the game.
constexpr int kSortingOrder = 32000;

/// Height of the target being drawn: the layout below is written top-down, the painter's pixels go up.
float targetHeight = 0;

/// A rectangle given from the top-left, y down.
void Fill(eng::Painter& p, float x, float y, float w, float h, eng::Color color) {
    // The rectangle's bottom edge becomes the painter's origin: on a target 1920 high, y = 60 with
    // h = 120 gives 1920 - 60 - 120 = 1740.
    p.FillRect({x, targetHeight - y - h, w, h}, color);
}

/// Sizes are given for the 1080 x 1920 reference screen (a density of 2.625 pixels per dp).
float Scale(int w) {
    // Only the width counts, so a taller screen gains space rather than larger items. A width of
    // 720 gives about 0.667.
    return static_cast<float>(w) / 1080.0f;
}

// Text is centred within `width` starting at x, so passing a box's own x and width centres the
// text in that box.
void Text(eng::Painter& p, const std::string& text, float x, float y, float width, float size, eng::Color color,
          bool bold = false) {
    eng::TextStyle style;
    style.fontSize = size;
    style.color = color;
    style.bold = bold;
    style.alignment = eng::TextAlignment::Center;
    style.wrapWidth = width;
    // Texts from the network are shown as they are: no markup in them is applied.
    style.richText = false;
    eng::TextLayout layout;
    layout.Build(text, style);
    // The -1 mirrors the layout vertically, the same change from y-down to y-up that Fill makes.
    layout.Draw(p, eng::Affine2{1, 0, 0, -1, x, targetHeight - y});
}

// The edge colour fills the whole rectangle and the inner fill then covers all but a border of 3
// pixels, which is not scaled with the screen.
void Box(eng::Painter& p, float x, float y, float w, float h, eng::Color fill, eng::Color edge) {
    Fill(p, x, y, w, h, edge);
    Fill(p, x + 3, y + 3, w - 6, h - 6, fill);
}

// 788 x 656 is 300 x 250 at the reference density of 2.625 (787.5 x 656.25, rounded).
void DrawMrec(eng::Painter& p, int w, int h, float s) {
    const float mw = 788 * s, mh = 656 * s;
    const float x = (w - mw) / 2, y = (h - mh) / 2;
    Box(p, x, y, mw, mh, {0.98f, 0.93f, 0.70f}, {0.55f, 0.40f, 0.10f});
    Text(p, "Ad  300 x 250", x, y + 40 * s, mw, 60 * s, {0.35f, 0.25f, 0.05f}, true);
    Text(p, "Medium rectangle of the desktop stand-in network", x + 40 * s, y + mh / 2 - 40 * s, mw - 80 * s,
         44 * s, {0.35f, 0.25f, 0.05f});
}

void DrawClose(eng::Painter& p, int w, int h) {
    const AdsOverlay::Layout c = AdsOverlay::CloseButton(w, h);
    Box(p, c.x, c.y, c.w, c.h, {0.95f, 0.95f, 0.95f}, {0.2f, 0.2f, 0.2f});
    Text(p, "X", c.x, c.y + c.h * 0.15f, c.w, c.h * 0.6f, {0.1f, 0.1f, 0.1f}, true);
}

} // namespace

AdsOverlay::AdsOverlay() {
    receivesUpdates = true;
}

// Measured from the top-left with y down, like the drawing. At a width of 1080 it spans x 910 to
// 1030 and y 60 to 180; it hangs from the top edge, so the height plays no part.
AdsOverlay::Layout AdsOverlay::CloseButton(int w, int h) {
    const float s = Scale(w);
    (void)h;
    return {w - 170 * s, 60 * s, 120 * s, 120 * s};
}

// Centred across and placed below the middle: on 1080 x 1920 it starts at (240, 1160) and is 600 x
// 140, which lies inside the form that Draw paints.
AdsOverlay::Layout AdsOverlay::DialogButton(int w, int h) {
    const float s = Scale(w);
    return {w / 2.0f - 300 * s, h / 2.0f + 200 * s, 600 * s, 140 * s};
}

// Banners, native cards and the medium rectangle alone do not count as covering, so the game keeps
// its touches while they show.
bool AdsOverlay::CoversGame() {
    const AdNetworks::ScreenState& screen = AdNetworks::Screen();
    if (screen.fullScreen || screen.consentForm || screen.privacyForm)
        return true;
    AdsManager* ads = AdsManager::Instance();
    return ads && ads->IsIntersFakeShowing();
}

void AdsOverlay::OnEnable() {
    // A non-zero handle means the overlay is already registered; the test keeps a second one from
    // being added.
    if (!overlay)
        overlay = eng::Painter::AddOverlay(kSortingOrder, [](eng::Painter& p) { Draw(p); }, "advertisements");
    eng::Input::SetTouchCapture([] { return CoversGame(); });
}

void AdsOverlay::OnDisable() {
    if (overlay)
        eng::Painter::RemoveOverlay(overlay);
    // Clearing the handle lets the next OnEnable register the overlay again.
    overlay = 0;
    eng::Input::SetTouchCapture(nullptr);
}

// The order of the blocks is the stacking order, since later fills cover earlier ones.
void AdsOverlay::Draw(eng::Painter& p) {
    const int w = p.targetWidth(), h = p.targetHeight();
    // Has to come before the first Fill or Text, which both flip their y with it.
    targetHeight = static_cast<float>(h);
    const float s = Scale(w);
    const AdNetworks::ScreenState& screen = AdNetworks::Screen();
    const eng::Color ink{0.1f, 0.1f, 0.15f};

    if (screen.banner && !screen.fullScreen) {
        const float bh = 150 * s;
        Box(p, 0, h - bh, static_cast<float>(w), bh, {0.20f, 0.45f, 0.85f}, {0.05f, 0.10f, 0.25f});
        Text(p, "Ad  Banner of the desktop stand-in network", 0, h - bh + 45 * s, static_cast<float>(w), 48 * s,
             {1, 1, 1}, true);
    }
    // Shares the bottom edge with the plain banner and covers it when both are on. Update repeats
    // the expanded height of 420 for its tap test, so the two must change together.
    if (screen.collapsible && !screen.fullScreen) {
        const float bh = (screen.collapsibleExpanded ? 420 : 150) * s;
        Box(p, 0, h - bh, static_cast<float>(w), bh, {0.15f, 0.65f, 0.35f}, {0.05f, 0.25f, 0.10f});
        Text(p, screen.collapsibleExpanded ? "Ad  Collapsible banner (tap to collapse)" : "Ad  Collapsible banner", 0,
             h - bh + 45 * s, static_cast<float>(w), 48 * s, {1, 1, 1}, true);
    }
    // Card positions and sizes are used as target pixels from the top-left; only the paddings
    // inside are scaled.
    for (const AdNetworks::NativeCard& card : screen.natives) {
        if (!card.visible || card.w <= 0)
            continue;
        Box(p, card.x, card.y, card.w, card.h, {1, 1, 1}, {0.4f, 0.4f, 0.4f});
        Fill(p, card.x + 20 * s, card.y + 20 * s, 120 * s, 120 * s, {0.95f, 0.55f, 0.2f});
        Text(p, card.title, card.x + 160 * s, card.y + 20 * s, card.w - 180 * s, 44 * s, ink, true);
        Text(p, card.body, card.x + 160 * s, card.y + 80 * s, card.w - 180 * s, 34 * s, ink);
        Box(p, card.x + card.w - 300 * s, card.y + card.h - 100 * s, 280 * s, 80 * s, {0.2f, 0.6f, 0.3f},
            {0.1f, 0.3f, 0.15f});
        Text(p, card.callToAction, card.x + card.w - 300 * s, card.y + card.h - 85 * s, 280 * s, 40 * s, {1, 1, 1},
             true);
    }
    AdsManager* ads = AdsManager::Instance();
    if (ads && ads->IsIntersFakeShowing()) {
        Fill(p, 0, 0, static_cast<float>(w), static_cast<float>(h), {0, 0, 0, 0.85f});
        if (ads->IsIntersFakeCloseVisible())
            DrawClose(p, w, h);
    }
    // Comes after the fallback panel's dark layer so that the rectangle stands out on that panel.
    if (screen.mrec)
        DrawMrec(p, w, h, s);
    if (screen.fullScreen) {
        const AdNetworks::FullScreen& ad = *screen.fullScreen;
        Fill(p, 0, 0, static_cast<float>(w), static_cast<float>(h), {0.08f, 0.09f, 0.14f});
        Box(p, 80 * s, 360 * s, w - 160 * s, 900 * s, {0.96f, 0.80f, 0.30f}, {0.5f, 0.35f, 0.05f});
        const std::string kind = ad.format == "rewarded" ? "Rewarded advertisement"
                                 : ad.format == "app_open" ? "App-open advertisement"
                                                           : "Interstitial advertisement";
        Text(p, kind, 80 * s, 440 * s, w - 160 * s, 70 * s, ink, true);
        Text(p, (ad.network == "max" ? "Mediation network stand-in" : "Google network stand-in"), 80 * s, 640 * s,
             w - 160 * s, 46 * s, ink);
        // A non-negative framesLeft selects the frame countdown, otherwise secondsLeft is used.
        // Both round up, so 66 frames read 2 s and 65 read 1 s; negative seconds are held at 0.
        const int left = ad.framesLeft >= 0 ? static_cast<int>(std::ceil(ad.framesLeft / 65.0))
                                            : static_cast<int>(std::ceil(std::max(0.0, ad.secondsLeft)));
        std::string status;
        if (ad.closeVisible)
            status = ad.format == "rewarded" ? "Reward granted" : "You can close this advertisement";
        else
            status = (ad.format == "rewarded" ? "Reward in " : "Close in ") + std::to_string(left) + " s";
        Text(p, status, 80 * s, 900 * s, w - 160 * s, 64 * s, ink, true);
        if (ad.closeVisible)
            DrawClose(p, w, h);
    }
    if (screen.consentForm || screen.privacyForm) {
        Fill(p, 0, 0, static_cast<float>(w), static_cast<float>(h), {0, 0, 0, 0.6f});
        // Half of the 900 height is taken off the middle, which centres the form; the button, from
        // 200 to 340 below the middle, stays within its lower half.
        const float bw = w - 160 * s, bh = 900 * s, bx = 80 * s, by = h / 2.0f - 450 * s;
        Box(p, bx, by, bw, bh, {1, 1, 1}, {0.3f, 0.3f, 0.3f});
        Text(p, screen.consentForm ? "Balloon Guard asks for your consent to use your personal data" : "Privacy options",
             bx + 40 * s, by + 60 * s, bw - 80 * s, 56 * s, ink, true);
        Text(p,
             screen.consentForm ? "Personalised advertising and content, advertising measurement, audience research "
                                  "and services development."
                                : "Change the choices you made for personalised advertising.",
             bx + 40 * s, by + 260 * s, bw - 80 * s, 40 * s, ink);
        const Layout b = DialogButton(w, h);
        Box(p, b.x, b.y, b.w, b.h, {0.15f, 0.40f, 0.85f}, {0.05f, 0.15f, 0.35f});
        Text(p, screen.consentForm ? "Consent" : "Confirm choices", b.x, b.y + 40 * s, b.w, 54 * s, {1, 1, 1}, true);
    }
}

// Hit tests use the screen's size while Draw uses the target's, so buttons and tap areas coincide
// as long as the two sizes agree.
void AdsOverlay::Update() {
    const int w = eng::Screen::width(), h = eng::Screen::height();
    AdNetworks::ScreenState& screen = AdNetworks::Screen();
    // What covers the game has every finger that went down on it; only its own buttons act.
    for (const eng::Touch& t : eng::Input::capturedTouches()) {
        if (t.phase != eng::TouchPhase::Began)
            continue;
        // Touches arrive with y up and are flipped to match the layout rectangles.
        const float x = t.position.x, y = static_cast<float>(h) - t.position.y;
        if (screen.fullScreen) {
            if (screen.fullScreen->closeVisible && CloseButton(w, h).Contains(x, y))
                AdNetworks::CloseFullScreen();
        } else if (AdsManager* ads = AdsManager::Instance(); ads && ads->IsIntersFakeShowing()) {
            if (ads->IsIntersFakeCloseVisible() && CloseButton(w, h).Contains(x, y))
                ads->CloseIntersFake_OnClick();
        } else if ((screen.consentForm || screen.privacyForm) && DialogButton(w, h).Contains(x, y)) {
            AdNetworks::AnswerConsentForm();
        }
        // One new touch is handled per update, whether or not it hit a button. A second finger
        // landing in the same frame therefore can't act on whatever the first one's close has
        // uncovered.
        return;
    }
    // The collapsible banner sits beside the game: a tap on its expanded part collapses it.
    if (eng::Input::touchCount() == 0 || !screen.collapsible || !screen.collapsibleExpanded)
        return;
    const eng::Touch t = eng::Input::GetTouch(0);
    // With a 1080 x 1920 screen this accepts a flipped y above 1500, the area the expanded banner
    // fills. The next Draw then paints the 150 strip.
    if (t.phase == eng::TouchPhase::Began && static_cast<float>(h) - t.position.y > h - 420 * Scale(w))
        screen.collapsibleExpanded = false;
}

namespace {
// The constant exists for its initialiser, which registers the component during static
// initialisation.
const bool registered = eng::RegisterComponent<AdsOverlay>("AdsOverlay").Done();
}
