/*
 * Builds the request and status values exchanged with the controllers, detaches listeners from the
 * signals, and makes the shared pointer types known to Qt's meta-type system.
 */
#include <Libraries/Materials/Control/NavigationTypes.h>

namespace Libraries::Materials::Control {

NavigationRequest::NavigationRequest(int requestType,
    Descriptor::MaterialDescriptorPtr containerDescriptor,
    Descriptor::MaterialDescriptorPtr addedMaterial)
    : type(requestType)
    , container(std::move(containerDescriptor))
    , material(std::move(addedMaterial))
{
}

ControlStatus::ControlStatus(int initialState)
    : state(initialState)
{
}

// Emitting stays valid afterwards and reaches nobody, so a controller that still holds the signals
// can run on.
void NavigationSignals::disconnectAll()
{
    materialsLoaded.disconnect_all_slots();
    navigationStatusChanged.disconnect_all_slots();
    errorOccurred.disconnect_all_slots();
}

void ReloadSignals::disconnectAll()
{
    reloadStatusChanged.disconnect_all_slots();
    materialsReloaded.disconnect_all_slots();
}

void registerControlMetaTypes()
{
    // The initializer of a local static runs once, even with concurrent callers, so every control
    // can call this from its constructor.
    static const bool registered = [] {
        // Queued connections look types up by name, so the string must match the spelling used in
        // the signal and slot signatures.
        qRegisterMetaType<NavigationRequestPtr>(
            "Libraries::Materials::Control::NavigationRequestPtr");
        qRegisterMetaType<NavigationStatusPtr>(
            "Libraries::Materials::Control::NavigationStatusPtr");
        qRegisterMetaType<ReloadStatusPtr>("Libraries::Materials::Control::ReloadStatusPtr");
        return true;
    }();
    (void)registered;
}

} // namespace Libraries::Materials::Control
