#pragma once

#include <Libraries/Control/Messages/ErrorMessage.h>
#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>

#include <boost/signals2/signal.hpp>

#include <QMetaType>

#include <memory>
#include <string>

namespace Libraries::Materials::Control {

/// What the two-level browser asks for: open a container (type 0) or add
/// one material to the container shown (type 1). Not changed once handed
/// to a controller.
struct NavigationRequest {
    enum Type : int { OpenContainer = 0, AddMaterial = 1 };

    NavigationRequest(int requestType, Descriptor::MaterialDescriptorPtr containerDescriptor,
        Descriptor::MaterialDescriptorPtr addedMaterial);

    int type;
    Descriptor::MaterialDescriptorPtr container;
    Descriptor::MaterialDescriptorPtr material;
    /// Failures of the request are not reported.
    bool silent = false;
};
using NavigationRequestPtr = std::shared_ptr<NavigationRequest>;

/// One progress report of a background job; `path`, `current` and `total`
/// only for `Progress`.
struct ControlStatus {
    enum State : int { Started = 0, Progress = 1, Canceled = 2, Finished = 3 };

    explicit ControlStatus(int initialState);

    int state;
    std::wstring path;
    int current = 0;
    int total = 0;
};

struct NavigationStatus : ControlStatus {
    using ControlStatus::ControlStatus;
};
struct ReloadStatus : ControlStatus {
    using ControlStatus::ControlStatus;
};
using NavigationStatusPtr = std::shared_ptr<NavigationStatus>;
using ReloadStatusPtr = std::shared_ptr<ReloadStatus>;

/// The navigation control's signals. Its controllers share them, so a
/// controller that outlives the control (one its thread gave up on) still
/// emits into live signals, which then have no listeners.
struct NavigationSignals {
    boost::signals2::signal<void(
        NavigationRequestPtr, Descriptor::MaterialDescriptorListPtr, bool continued)>
        materialsLoaded;
    boost::signals2::signal<void(NavigationStatusPtr)> navigationStatusChanged;
    boost::signals2::signal<void(Libraries::Control::Messages::ErrorMessagePtr)> errorOccurred;

    void disconnectAll();
};

/// The monitoring control's signals, shared with its controllers likewise.
struct ReloadSignals {
    boost::signals2::signal<void(ReloadStatusPtr)> reloadStatusChanged;
    boost::signals2::signal<void(const void* requester,
        Descriptor::MaterialDescriptorListPtr materialsToReload,
        Descriptor::MaterialDescriptorListPtr reloadedMaterials)>
        materialsReloaded;

    void disconnectAll();
};

/// Deliveries at least this many wall-clock milliseconds apart.
constexpr double defaultBatchMilliseconds = 500.0;

/// Registers "Libraries::Materials::Control::NavigationRequestPtr",
/// "...::NavigationStatusPtr" and "...::ReloadStatusPtr". Safe to call again.
void registerControlMetaTypes();

} // namespace Libraries::Materials::Control

Q_DECLARE_METATYPE(Libraries::Materials::Control::NavigationRequestPtr)
Q_DECLARE_METATYPE(Libraries::Materials::Control::NavigationStatusPtr)
Q_DECLARE_METATYPE(Libraries::Materials::Control::ReloadStatusPtr)
