#pragma once

#include <ViewerLibrary/Control/Data/SceneRequest.h>
#include <ViewerLibrary/Control/Data/SceneStatus.h>
#include <ViewerLibrary/Control/Environments/EnvironmentObjectDescriptor.h>
#include <ViewerLibrary/Control/Messages/LoadObjectMessage.h>

#include <Libraries/Control/Messages/ErrorMessage.h>
#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>
#include <Libraries/Scenes/Descriptor/SceneDescriptor.h>
#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>

#include <boost/filesystem/path.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>

namespace MIRAVEL::mview {
class TextureMetaData;
}

namespace Libraries::ViewerLibrary::Control {

/// The environment picture record a loaded environment map arrives in.
using EnvironmentMapPtr = std::shared_ptr<MIRAVEL::mview::TextureMetaData>;

/// The ten signals of the scene control. The facade and every controller it
/// queues share them, so a controller that finishes after the facade is gone
/// (one its thread gave up on in `stop`) still emits into live signals,
/// which by then have no receivers.
struct ScenesControlSignals {
    using SceneDataDescriptorPtr = Libraries::Scenes::Descriptor::SceneDataDescriptorPtr;
    using SceneObjectDescriptorListPtr
        = Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr;
    using MaterialDescriptorListPtr = Libraries::Materials::Descriptor::MaterialDescriptorListPtr;

    boost::signals2::signal<void(
        SceneDataDescriptorPtr, SceneObjectDescriptorListPtr, MaterialDescriptorListPtr)>
        sceneDataLoaded;
    boost::signals2::signal<void(SceneDataDescriptorPtr, bool)> sceneDataSaved;
    boost::signals2::signal<void(EnvironmentMapPtr, boost::filesystem::path)> environmentMapLoaded;
    boost::signals2::signal<void(Environments::EnvironmentObjectDescriptorListPtr)>
        environmentObjectsLoaded;
    boost::signals2::signal<void(
        SceneObjectDescriptorListPtr, bool continued, bool completed, Data::SceneRequestPtr)>
        objectsLoaded;
    boost::signals2::signal<void(Messages::LoadObjectMessagePtr)> objectQuestionOccurred;
    boost::signals2::signal<void(MaterialDescriptorListPtr, int firstIndex, Data::SceneRequestPtr)>
        materialDataLoaded;
    boost::signals2::signal<void(Data::SceneStatusPtr)> loadStatusChanged;
    boost::signals2::signal<void(Data::SceneStatusPtr)> saveStatusChanged;
    boost::signals2::signal<void(Libraries::Control::Messages::ErrorMessagePtr)> errorOccurred;

    /// Cuts every receiver of all ten signals off.
    void disconnectAll();
};

using ScenesControlSignalsPtr = std::shared_ptr<ScenesControlSignals>;

/// A pointer to one signal of `holder` that keeps the whole holder alive.
template <class Signal>
std::shared_ptr<Signal> shareSignal(const ScenesControlSignalsPtr& holder, Signal& signal)
{
    return std::shared_ptr<Signal>(holder, &signal);
}

} // namespace Libraries::ViewerLibrary::Control
