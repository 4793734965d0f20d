/*
 * Builds a new rating sheet under the container at each opening and shows it, then counts the
 * showing in the profile and posts the new count. Init first removes whatever an earlier opening
 * left, so a reopened popup does not stack two sheets. An opening whose sheet could not be made is
 * still counted.
 */
#include "game/Scripts/UI/_Popups/PopupRate.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/Global/GlobalFunction.h"
#include "game/_Orrin3rd/RatingZeph/RateManager.h"

void PopupRate::OnEnable() {
    QorController::OnEnable();
    Init();
    // Raised before the event below reads it, so the posted count includes this showing.
    UserInfo::Instance().IncreaseShowRateCounter();
    RunEvents::Post("rate_popup_shown", {{"count", UserInfo::Instance().GetShowRateCounter()}});
}

void PopupRate::Init() {
    eng::GameObject* parent = container.Get();
    if (parent)
        GlobalFunction::ClearChildren(parent->transform());
    if (Zeph::Rate::RateManager* old = rate.Get())
        eng::DestroyImmediate(old->gameObject());
    rate = eng::Handle<Zeph::Rate::RateManager>();
    if (!ratePrefab || !parent) {
        eng::Log::Error("PopupRate.Init: no sheet template or no container; the popup opens empty");
        return;
    }
    eng::GameObject* made = ratePrefab->Instantiate(parent->transform());
    Zeph::Rate::RateManager* sheet = made ? made->GetComponent<Zeph::Rate::RateManager>() : nullptr;
    if (!sheet) {
        eng::Log::Error("PopupRate.Init: the sheet template has no Zeph.Rate.RateManager");
        return;
    }
    // Stored before ShowPopup, so code that runs during the showing already finds this sheet in
    // `rate`.
    rate = eng::Handle<Zeph::Rate::RateManager>(sheet);
    sheet->ShowPopup();
}

namespace {
const bool registered = eng::RegisterComponent<PopupRate>("PopupRate")
                            .Base("QorController")
                            .Field("ratePrefab", &PopupRate::ratePrefab)
                            .Field("container", &PopupRate::container)
                            .Done();
} // namespace
