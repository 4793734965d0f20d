/*
 * Answers popups in two stages that share the stored popup name, decision and earliest tap time. A
 * popup_opened event picks the decision and starts the delay; the LateUpdate hook later turns the
 * decision into taps, over several passes where a popup has more than one step. Before looking at
 * popups the hook deals with advertisements and consent forms, which would otherwise lie over the
 * buttons. Random choices come from a generator of its own, so the same seed, fixed answers and
 * order of popups give the same decisions.
 */
#include "app/PopupAnswerer.h"
#include "app/AutoPlayer.h"

#include "game/_Orrin3rd/Ads/AdsManager.h"
#include "game/_Orrin3rd/Sdk/AdNetworks.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UISystem.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/Scripts/UI/PopupNames.h"

#include <functional>
#include <set>
#include <sstream>

namespace {

// These words are stored unchanged as decisions and compared again in Think, so a new one needs a
// branch there too. "seed" is the exception and means a random draw; "lose" does not offer it
// because its answer is read straight from the fixed choices.
const std::map<std::string, std::set<std::string>> kChoices = {
    {"claim", {"plain", "multiplied", "seed"}},
    {"gift", {"use", "keep", "skip", "seed"}},
    {"revive", {"yes", "no", "seed"}},
    {"lose", {"retry", "home"}},
    {"rate", {"close", "1", "2", "3", "4", "5", "seed"}},
};

/// The first active descendant of `root` with the name.
eng::GameObject* FindActive(eng::Transform* root, const std::string& name) {
    if (!root)
        return nullptr;
    for (int i = 0; i < root->childCount(); ++i) {
        eng::Transform* child = root->GetChild(i);
        eng::GameObject* go = child->gameObject();
        // Skipping an inactive child skips its whole subtree. Think relies on this to tell which
        // view of a popup is showing.
        if (!go->activeInHierarchy())
            continue;
        if (go->name == name)
            return go;
        if (eng::GameObject* found = FindActive(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// Empty items are skipped and a repeated key keeps its last value: "lose=home,,lose=retry" yields
// the single entry lose=retry.
bool PopupAnswerer::Parse(const std::string& answers, std::map<std::string, std::string>& out, std::string& error) {
    out.clear();
    std::stringstream list(answers);
    std::string item;
    while (std::getline(list, item, ',')) {
        if (item.empty())
            continue;
        // Without an equals sign the whole item becomes the key and the value is empty, which no
        // set contains: a bare "rate" is refused as an answer, not as an unknown popup.
        const auto eq = item.find('=');
        const std::string key = item.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
        const auto known = kChoices.find(key);
        if (known == kChoices.end()) {
            error = "unknown popup '" + key + "' (claim, gift, revive, lose or rate)";
            return false;
        }
        if (!known->second.count(value)) {
            error = "'" + value + "' is not an answer for " + key;
            return false;
        }
        out[key] = value;
    }
    return true;
}

PopupAnswerer::PopupAnswerer(eng::Engine& e, std::uint64_t seed, const std::string& answers)
    : engine(&e), rng(seed ^ 0x51ED2701C0FFEEull) {
    std::string error;
    if (!Parse(answers, fixed, error))
        eng::Log::Error("PopupAnswerer: --answers '" + answers + "': " + error + "; every answer comes from the seed");
    // Guarantees an entry, so OnPopupOpened can read fixed["lose"] directly.
    if (!fixed.count("lose"))
        fixed["lose"] = "retry";
    subscription = RunEvents::Subscribe([this](const std::string& event, const RunEvents::Fields& fields) {
        if (event == "popup_opened" && fields.is_object() && fields.contains("name"))
            OnPopupOpened(fields["name"].get<std::string>());
    });
    hook = e.AddHook(
        eng::FramePhase::LateUpdate, [this] { Think(); }, "popup-answerer");
}

// Both callbacks capture `this`, so they must be gone before the object is.
PopupAnswerer::~PopupAnswerer() {
    if (subscription)
        RunEvents::Unsubscribe(subscription);
    if (engine && hook)
        engine->RemoveHook(hook);
}

// A fixed answer returns without drawing, so fixing one key also changes which random numbers
// later popups receive.
std::string PopupAnswerer::Decide(const std::string& key, const char* first, const char* second) {
    const auto it = fixed.find(key);
    if (it != fixed.end() && it->second != "seed")
        return it->second;
    return std::bernoulli_distribution(0.5)(rng) ? first : second;
}

void PopupAnswerer::OnPopupOpened(const std::string& name) {
    popup = name;
    adPresses = 0;
    // Uses unscaled time, so slowing or stopping game time does not hold back the answer.
    readyAt = eng::Time::unscaledTime() + kAnswerDelay;
    if (name == PopupNames::WIN)
        decision = Decide("claim", "plain", "multiplied");
    else if (name == PopupNames::REWARD)
        decision = fixed.count("gift") && fixed["gift"] == "skip" ? "skip" : Decide("gift", "use", "keep");
    else if (name == PopupNames::REVIVE)
        decision = Decide("revive", "yes", "no");
    else if (name == PopupNames::LOSE)
        decision = fixed["lose"];
    else if (name == PopupNames::PAUSE)
        decision = "resume";
    else if (name == PopupNames::QUIT)
        decision = "stay";
    else if (name == PopupNames::RATE) {
        // Six outcomes do not fit Decide's two-way draw. A pick of 0 closes the popup and 1 to 5
        // are stars, so 3 becomes "3" and later a tap on "Star3".
        const auto it = fixed.find("rate");
        if (it != fixed.end() && it->second != "seed")
            decision = it->second;
        else {
            const int pick = std::uniform_int_distribution<int>(0, 5)(rng);
            decision = pick == 0 ? "close" : std::to_string(pick);
        }
    } else
        decision.clear();
    // A popup not listed above ends with an empty decision: nothing is posted and Think leaves it
    // alone.
    if (!decision.empty())
        RunEvents::Post("autoplay_answer", {{"popup", name}, {"answer", decision}});
}

// True means that a press and release were injected, not that the button reacted. Callers use
// false to try another button or to look again later.
bool PopupAnswerer::TapButton(const std::string& scene, const std::string& button) {
    eng::Navigator* navigator = eng::Navigator::Instance();
    eng::GameObject* root = navigator ? navigator->FindScene(scene) : nullptr;
    eng::GameObject* target = root ? FindActive(root->transform(), button) : nullptr;
    if (!target || !target->rectTransform())
        return false;
    eng::UISystem::Resolve();
    const eng::Rect r = eng::UILayout::ScreenRect(target->rectTransform());
    // An empty rectangle still has a centre, and a tap there could hit something else, so the
    // button counts as absent.
    if (r.w <= 0.0f || r.h <= 0.0f)
        return false;
    eng::Input::InjectPointerDown(r.Center(), 0);
    eng::Input::InjectPointerUp(r.Center(), 0);
    return true;
}

void PopupAnswerer::Think() {
    if (eng::Time::frameCount() < AutoPlayStartFrame())
        return;
    // An advertisement covers the game: close it once its close button shows, as a player does.
    if (AdNetworks::Screen().fullScreen) {
        // The return below applies even while the close button is hidden, so no popup tap is made
        // under the advertisement.
        if (AdNetworks::Screen().fullScreen->closeVisible)
            AdNetworks::CloseFullScreen();
        return;
    }
    if (AdsManager* ads = AdsManager::Instance(); ads && ads->IsIntersFakeShowing()) {
        if (ads->IsIntersFakeCloseVisible())
            ads->CloseIntersFake_OnClick();
        return;
    }
    if (AdNetworks::Screen().consentForm || AdNetworks::Screen().privacyForm) {
        AdNetworks::AnswerConsentForm();
        return;
    }
    eng::Navigator* navigator = eng::Navigator::Instance();
    if (!navigator || navigator->PopupStack().empty() || navigator->IsBusy() || decision.empty())
        return;
    // The decision belongs to one popup, so it is used only while that popup is on top. One opened
    // at 12.0 s gets its first tap at 13.0 s or later.
    if (navigator->PopupStack().back() != popup || eng::Time::unscaledTime() < readyAt)
        return;
    std::string button;
    if (popup == PopupNames::WIN) {
        button = decision == "multiplied" ? "btnAds" : "btnNo";
    } else if (popup == PopupNames::REWARD) {
        // The chest is worked through by what is on show. With "keep", btnContinue is tried first;
        // while it is not active, btnOpen is pressed instead, and a later pass finds btnContinue.
        if (decision == "skip")
            button = TapButton(popup, "btnSkip") ? std::string() : "btnContinue";
        else if (TapButton(popup, decision == "use" ? "btnUse" : "btnContinue")) {
            // This branch returns before the shared delay at the end, so it has to set its own.
            readyAt = eng::Time::unscaledTime() + kAnswerDelay;
            return;
        } else
            button = "btnOpen";
    } else if (popup == PopupNames::REVIVE) {
        button = decision == "yes" ? "btnRevive" : "btnNo";
    } else if (popup == PopupNames::LOSE) {
        button = decision == "home" ? "btnHome" : "btnRetry";
    } else if (popup == PopupNames::PAUSE) {
        button = "btnResume";
    } else if (popup == PopupNames::QUIT) {
        button = "btnStay";
    } else if (popup == PopupNames::RATE) {
        // Stars first; one to four turn the sheet into its feedback view, whose submit button then closes it
        // (a tap that did not reach the sheet, under the start-up overlay, is made again). Five stars close
        // the popup themselves; "close" taps the backdrop.
        if (decision == "close")
            button = "Backdrop";
        else if (decision != "5" && TapButton(popup, "SubmitGreen")) {
            // With "3", a pass that finds no SubmitGreen falls through to Star3; once the feedback
            // view shows the button, a later pass lands here.
            readyAt = eng::Time::unscaledTime() + kAnswerDelay;
            return;
        } else
            button = "Star" + decision;
    }
    // An advertisement button that leaves its popup where it was found nothing to show: after a few
    // presses take the way without an advertisement, as a player would.
    if (button == "btnAds" || button == "btnOpen" || button == "btnRevive") {
        // Only taps that found their button count. Presses one to three leave the decision alone;
        // the fourth switches it to plain, skip or no, whose buttons lie outside this group, so
        // the counting stops.
        if (TapButton(popup, button) && ++adPresses > 3) {
            adPresses = 0;
            decision = popup == PopupNames::WIN ? "plain" : popup == PopupNames::REWARD ? "skip" : "no";
        }
        readyAt = eng::Time::unscaledTime() + kAnswerDelay;
        return;
    }
    // Whether or not the button is there yet (the chest still opening), look again a moment later.
    TapButton(popup, button);
    // Also set after a tap that found nothing, which spaces retries a second apart instead of
    // making one per frame.
    readyAt = eng::Time::unscaledTime() + kAnswerDelay;
}
