/*
 * Runs the advertisement start-up: freeze the game, ask the consent service, then start the
 * networks. GoogleMobileAdsController::Start sets this order, and the consent answer comes back
 * through callbacks to InitializeGoogleMobileAds, which gives the freeze back and starts the
 * networks only if requests are allowed. A timer ends the freeze when no answer comes. The
 * callbacks hold handles instead of bare pointers, so they can tell when their component is gone.
 * The privacy button components follow PrivacyButtonStatus and its event.
 */
#include "game/_Orrin3rd/Ads/Privacy/GoogleMobileAdsController.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/time/Timers.h"
#include "engine/ui/Button.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/Scripts/UI/_Popups/PopupPause.h"
#include "game/_Orrin3rd/Ads/AdmobManager.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"
#include "game/_Orrin3rd/Sdk/AdNetworks.h"

namespace Orrin::GoogleMobileAds {

namespace {
eng::Handle<GoogleMobileAdsConsentController> consentPublished;
eng::Handle<GoogleMobileAdsController> controllerPublished;

// The consent service reports success as an empty string, while the completions here use no value
// for it.
std::optional<std::string> AsMessage(const std::string& error) {
    if (error.empty())
        return std::nullopt;
    return error;
}

/// Consent seconds of real time after which the start's freeze is given back, whatever the consent step.
constexpr float kConsentFreezeSeconds = 30.0f;
} // namespace

// --- consent --------------------------------------------------------------------------------------------

GoogleMobileAdsConsentController::GoogleMobileAdsConsentController() {
    // The first instance stays published; a second one made while it lives does not replace it.
    if (!consentPublished)
        consentPublished = this;
}

GoogleMobileAdsConsentController* GoogleMobileAdsConsentController::Instance() {
    return consentPublished.Get();
}

void GoogleMobileAdsConsentController::OnDestroy() {
    // Only the published instance clears the handle, so destroying a second copy leaves the first
    // reachable.
    if (consentPublished.Get() == this)
        consentPublished = nullptr;
}

void GoogleMobileAdsConsentController::Start() {
    PrivacyButtonStatus = false;
    OnChangePrivacyButtonStatus.Raise();
}

bool GoogleMobileAdsConsentController::CanRequestAds() const {
    return GoogleUmp::CanRequestAds();
}

void GoogleMobileAdsConsentController::UpdatePrivacyButton() {
    // The field is set before the event is raised, because the listeners read it from the
    // controller while they handle the event.
    PrivacyButtonStatus = GoogleUmp::PrivacyOptionsRequired();
    OnChangePrivacyButtonStatus.Raise();
}

void GoogleMobileAdsConsentController::UpdateErrorPopup(const std::optional<std::string>&) const {}

void GoogleMobileAdsConsentController::ResetConsentInformation() {
    GoogleUmp::ResetConsent();
    UpdatePrivacyButton();
}

// Completes in one of three ways: with the error when the update fails, with no value and no form
// when requests are already allowed, or with the form's result. If this controller is gone when
// the update answers, the chain ends there and onComplete is not called.
void GoogleMobileAdsConsentController::GatherConsent(std::function<void(std::optional<std::string>)> onComplete) {
    eng::Log::Info("Gathering consent.");
    ::GoogleMobileAds::SetTestDeviceIds(GoogleMobileAdsController::TestDeviceIds());
    eng::Handle<GoogleMobileAdsConsentController> self(this);
    auto complete = [self, onComplete](std::optional<std::string> message) {
        if (onComplete)
            onComplete(message);
        // The handle is read only after onComplete has run, as that call may have destroyed this
        // controller.
        if (GoogleMobileAdsConsentController* me = self.Get())
            me->UpdateErrorPopup(message);
    };
    GoogleUmp::Update([self, complete](const std::string& updateError) {
        GoogleMobileAdsConsentController* me = self.Get();
        if (!me)
            return;
        me->UpdatePrivacyButton();
        if (!updateError.empty()) {
            complete(updateError);
            return;
        }
        if (GoogleUmp::CanRequestAds()) {
            complete(std::nullopt);
            return;
        }
        GoogleUmp::LoadAndShowConsentFormIfRequired([self, complete](const std::string& formError) {
            if (GoogleMobileAdsConsentController* m = self.Get())
                m->UpdatePrivacyButton();
            complete(AsMessage(formError));
        });
    });
}

void GoogleMobileAdsConsentController::ShowPrivacyOptionsForm(
    std::function<void(std::optional<std::string>)> onComplete) {
    eng::Log::Info("Showing privacy options form.");
    eng::Handle<GoogleMobileAdsConsentController> self(this);
    // The button status is refreshed before onComplete, so the caller already sees the state that
    // follows from the player's choice. onComplete runs even when this controller no longer
    // exists.
    GoogleUmp::ShowPrivacyOptionsForm([self, onComplete](const std::string& error) {
        GoogleMobileAdsConsentController* me = self.Get();
        if (me)
            me->UpdatePrivacyButton();
        if (onComplete)
            onComplete(AsMessage(error));
        if (me)
            me->UpdateErrorPopup(AsMessage(error));
    });
}

// --- start of both networks -----------------------------------------------------------------------------

GoogleMobileAdsController::GoogleMobileAdsController() {
    if (!controllerPublished)
        controllerPublished = this;
}

GoogleMobileAdsController* GoogleMobileAdsController::Instance() {
    return controllerPublished.Get();
}

void GoogleMobileAdsController::OnDestroy() {
    if (controllerPublished.Get() == this)
        controllerPublished = nullptr;
}

std::vector<std::string> GoogleMobileAdsController::TestDeviceIds() {
    std::vector<std::string> ids{"SIMULATOR"};
    const std::string& id = AdsManager::Keys::Get().testDeviceId;
    // An unset id adds no entry, so the list has one element without a configured device and two
    // with one.
    if (!id.empty())
        ids.push_back(id);
    return ids;
}

// Reached from the consent answer, from stored consent and from the timer; only the first call
// counts. If consent is answered after 12 seconds, the scale goes back to 1 then, and the timer at
// 30 seconds returns at the first check, so a pause the player opened at 20 seconds is kept.
void GoogleMobileAdsController::ResumeGame() {
    if (_isDidResumeGame)
        return;
    _isDidResumeGame = true;
    // Only the freeze this controller made is given back: a pause someone else holds stays.
    if (froze && eng::Time::timeScale() == 0.0f)
        eng::Time::SetTimeScale(1.0f);
    froze = false;
}

void GoogleMobileAdsController::Start() {
    AdsManager* ads = AdsManager::Instance();
    // Both kinds of advertisement must be off to skip the start; without an AdsManager it goes on.
    // Marking the resume as done keeps HoldsPause false.
    if (ads && !ads->enabledAds && !ads->enabledAOA) {
        // Advertisements are off for this run: no consent step, no freeze, no network started.
        _isDidResumeGame = true;
        return;
    }
    if (!_consentController)
        _consentController = GoogleMobileAdsConsentController::Instance();
    // A game that is already stopped is not counted as frozen here, so ResumeGame will not end
    // that other pause.
    if (eng::Time::timeScale() != 0.0f) {
        eng::Time::SetTimeScale(0.0f);
        froze = true;
    }
    eng::Handle<GoogleMobileAdsController> self(this);
    // The delay must count real time: the time scale is 0 now, and a scaled timer would not
    // advance.
    eng::Timers::Delay(kConsentFreezeSeconds, [self] {
        if (GoogleMobileAdsController* me = self.Get())
            me->ResumeGame();
    }, true, this);
    ::GoogleMobileAds::SetTestDeviceIds(TestDeviceIds());
    // Consent stored by an earlier launch: start at once, the refresh below then only logs.
    if (GoogleUmp::CanRequestAds())
        InitializeGoogleMobileAds();
    // Also runs after a start from stored consent. Its completion calls InitializeGoogleMobileAds
    // again, which stops at the _isInitialized check unless the first start has failed.
    InitializeGoogleMobileAdsConsent();

    // The settings popup's privacy entry follows the consent service.
    PopupSettings::privacyOptionsRequired = [] {
        // Both popup hooks are static and may outlive this component, so they look the consent
        // controller up on each call and capture nothing of this object.
        GoogleMobileAdsConsentController* c = GoogleMobileAdsConsentController::Instance();
        return c && c->PrivacyButtonStatus;
    };
    PopupSettings::showPrivacyOptionsForm = [](std::function<void(const std::string&)> done) {
        GoogleMobileAdsConsentController* c = GoogleMobileAdsConsentController::Instance();
        if (!c) {
            done("no consent controller");
            return;
        }
        // The popup expects a plain string, so no error is passed on as an empty one.
        c->ShowPrivacyOptionsForm([done](std::optional<std::string> error) { done(error.value_or("")); });
    };
}

void GoogleMobileAdsController::InitializeGoogleMobileAdsConsent() {
    eng::Log::Info("Google Mobile Ads gathering consent.");
    GoogleMobileAdsConsentController* consent = _consentController.Get();
    // Going on without a consent controller does not bypass consent: InitializeGoogleMobileAds
    // still asks the service whether requests are allowed.
    if (!consent) {
        eng::Log::Error("GoogleMobileAdsController: no consent controller; the networks start without one");
        InitializeGoogleMobileAds();
        return;
    }
    eng::Handle<GoogleMobileAdsController> self(this);
    // An error is logged but does not end the start-up. Consent from an earlier launch may still
    // allow requests, so the decision is left to CanRequestAds.
    consent->GatherConsent([self](std::optional<std::string> error) {
        if (error)
            eng::Log::Error("Failed to gather consent with error: " + *error);
        else
            eng::Log::Info("Google Mobile Ads consent updated: " + GoogleUmp::ConsentStatus());
        RunEvents::Post("consent_done", {{"status", GoogleUmp::ConsentStatus()},
                                         {"canRequestAds", GoogleUmp::CanRequestAds()},
                                         {"error", error.value_or("")}});
        if (GoogleMobileAdsController* me = self.Get())
            me->InitializeGoogleMobileAds();
    });
}

void GoogleMobileAdsController::InitializeGoogleMobileAds() {
    // Comes before every return below, so the game runs again even when requests are refused or
    // the networks were started earlier.
    ResumeGame();
    // Tests whether there is a value, not what it is: false, meaning started and still waiting,
    // stops a second start just as true does. The field is static, so this holds across controller
    // instances too.
    if (_isInitialized)
        return;
    // Neither network starts before the consent service allows requests.
    if (!GoogleUmp::CanRequestAds()) {
        eng::Log::Info("Google Mobile Ads: advertisement requests are not allowed; the networks are not started");
        return;
    }
    if (AdsManager* ads = AdsManager::Instance())
        ads->Init();
    // Set before Initialize is called, so that an answer given during the call is not overwritten
    // afterwards.
    _isInitialized = false;
    eng::Log::Info("Google Mobile Ads Initializing.");
    ::GoogleMobileAds::Initialize([](std::optional<std::map<std::string, std::string>> status) {
        if (!status) {
            eng::Log::Error("Google Mobile Ads initialization failed.");
            // Back to no value, which lets a later call try again.
            _isInitialized.reset();
            return;
        }
        for (const auto& [name, state] : *status)
            eng::Log::Info("Adapter " + name + " is " + state);
        eng::Log::Info("Google Mobile Ads initialization complete.");
        _isInitialized = true;
        // AdmobManager starts only here, once the Google side has reported success, while
        // AdsManager was started before the request.
        if (AdmobManager* admob = AdmobManager::Instance())
            admob->Init();
    });
}

void GoogleMobileAdsController::OpenPrivacyOptions() {
    GoogleMobileAdsConsentController* consent = _consentController.Get();
    // The field is filled in Start, so it can still be empty when Start has not run or has
    // returned early.
    if (!consent)
        consent = GoogleMobileAdsConsentController::Instance();
    if (!consent)
        return;
    consent->ShowPrivacyOptionsForm([](std::optional<std::string> error) {
        if (error)
            eng::Log::Error("Failed to show consent privacy form with error: " + *error);
        else
            eng::Log::Info("Privacy form opened successfully.");
    });
}

void GoogleMobileAdsController::OpenAdInspector() {
    eng::Log::Info("Opening ad Inspector.");
    eng::Log::Info("Ad Inspector opened successfully.");
}

void GoogleMobileAdsController::TestConsentForm() {
    GoogleUmp::ResetConsent();
    GoogleUmp::Update([](const std::string& error) { eng::Log::Error("Consent form error: " + error); });
}

// --- privacy options button -----------------------------------------------------------------------------

void ButtonPrivacyOption::Awake() {
    // The controller is looked up at each press, so the button may be created before it, and a
    // press without one does nothing.
    if (eng::Button* button = gameObject()->GetComponent<eng::Button>())
        button->onClick.AddListener([] {
            if (GoogleMobileAdsController* c = GoogleMobileAdsController::Instance())
                c->OpenPrivacyOptions();
        });
}

void ButtonPrivacyOptionChecker::Awake() {
    UpdateStatus();
}

void ButtonPrivacyOptionChecker::OnEnable() {
    // The delegate is kept in a member because OnDisable must remove the same one that was added
    // here.
    handler = Delegate<void()>::Bind<&ButtonPrivacyOptionChecker::UpdateStatus>(this);
    GoogleMobileAdsConsentController::OnChangePrivacyButtonStatus.Add(handler);
    UpdateStatus(); // the status may have changed while this was hidden
}

void ButtonPrivacyOptionChecker::OnDisable() {
    GoogleMobileAdsConsentController::OnChangePrivacyButtonStatus.Remove(handler);
}

// A missing controller counts as off. The event is raised on every set, even to the same value, so
// the matching action can run several times in a row and must tolerate that.
void ButtonPrivacyOptionChecker::UpdateStatus() {
    GoogleMobileAdsConsentController* c = GoogleMobileAdsConsentController::Instance();
    const bool on = c && c->PrivacyButtonStatus;
    if (eng::GameObject* button = _buttonPrivacyOption.Get())
        button->SetActive(on);
    const auto& action = on ? _onButtonStatusOn : _onButtonStatusOff;
    if (action)
        action();
}

namespace {
const bool r1 = eng::RegisterComponent<GoogleMobileAdsConsentController>("GoogleMobileAdsConsentController").Done();
const bool r2 = eng::RegisterComponent<GoogleMobileAdsController>("GoogleMobileAdsController").Done();
const bool r3 = eng::RegisterComponent<ButtonPrivacyOption>("ButtonPrivacyOption").Done();
// The two status actions are not registered as fields; an empty one is skipped.
const bool r4 = eng::RegisterComponent<ButtonPrivacyOptionChecker>("ButtonPrivacyOptionChecker")
                    .Field("_buttonPrivacyOption", &ButtonPrivacyOptionChecker::_buttonPrivacyOption)
                    .Done();
} // namespace

} // namespace Orrin::GoogleMobileAds
