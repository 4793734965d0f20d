/*
 * Keeps a label in step with one resource amount by listening to NotificationService between
 * OnEnable and OnDisable. Each notification rereads the amount from UserInfo, so the callback
 * carries no value of its own.
 */
#include "game/Scripts/Game/ResourcesListener.h"

#include "engine/core/ComponentRegistry.h"
#include "game/PluginPackages/Utilities/NotificationService.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/Global/Constant.h"

namespace {

const bool registered = eng::RegisterComponent<ResourcesListener>("ResourcesListener")
                            .Field("resource", &ResourcesListener::resource)
                            .Field("txtValue", &ResourcesListener::txtValue)
                            .Done();

NotificationService::UpdateDelegator Callback(ResourcesListener* listener) {
    return NotificationService::UpdateDelegator::Bind<&ResourcesListener::OnResourceChanged>(listener);
}

} // namespace

const std::vector<std::pair<std::string, std::string>>& ResourcesListener::FriendlyResourcesKey() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<std::pair<std::string, std::string>> keys{
        {"COIN", std::string(ResourcesKey::COIN)}};
    return keys;
}

void ResourcesListener::OnEnable() {
    NotificationService::Instance().Add(resource, Callback(this));
    subscribed = true;
    // The subject is remembered because resource may be changed while subscribed; removal must
    // name the subject that was added.
    subscribedTo = resource;
    // Catches up with changes made while the label was not listening.
    OnResourceChanged();
}

void ResourcesListener::OnDisable() {
    // A callback made afresh equals the one added: same method on the same label.
    if (subscribed)
        NotificationService::Instance().Remove(subscribedTo, Callback(this));
    subscribed = false;
}

void ResourcesListener::OnDestroy() {
    // Does nothing more if OnDisable has already run, because the flag is cleared by then.
    OnDisable();
}

void ResourcesListener::OnResourceChanged() {
    const std::int32_t amount = UserInfo::Instance().GetResource(resource);
    if (eng::Label* label = txtValue.Get())
        label->SetText(std::to_string(amount));
}
