/*
 * Makes a new rating sheet from a template at each call and shows it at once, reporting an error
 * when no sheet can be made.
 */
#include "game/_Orrin3rd/RatingZeph/ZephRate.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/ui/PersistentCall.h"
#include "game/_Orrin3rd/RatingZeph/RateManager.h"

void ZephRate::CallRatePopup() {
    // The parent is optional: without it the template is instantiated with a null parent.
    eng::GameObject* parent = canvasTrans.Get();
    eng::GameObject* made = ratePrefab ? ratePrefab->Instantiate(parent ? parent->transform() : nullptr) : nullptr;
    auto* sheet = made ? made->GetComponent<Zeph::Rate::RateManager>() : nullptr;
    // One check covers a missing template, a failed instantiation and a template without the sheet
    // component.
    if (!sheet) {
        eng::Log::Error("ZephRate.CallRatePopup: no rating sheet template");
        return;
    }
    sheet->ShowPopup();
}

namespace {
const bool registered = eng::RegisterComponent<ZephRate>("ZephRate")
                            .Field("ratePrefab", &ZephRate::ratePrefab)
                            .Field("canvasTrans", &ZephRate::canvasTrans)
                            .Done();
const bool methods = eng::UIMethods::Register<ZephRate>("ZephRate", "CallRatePopup", &ZephRate::CallRatePopup);
} // namespace
