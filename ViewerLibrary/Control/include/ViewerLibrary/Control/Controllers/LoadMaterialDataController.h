#pragma once

#include <ViewerLibrary/Control/Controllers/JobHelpers.h>
#include <ViewerLibrary/Control/ScenesControlSignals.h>

#include <Libraries/Control/Base/Controller.h>
#include <Libraries/Control/Progress/ProgressHandler.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace MIRAVEL::mview {
class Material;
}

namespace Libraries::ViewerLibrary::Control::Controllers {

/// Makes the renderer material of one material of a file: (file, material
/// name in UTF-8, representation key or -1 for the default one, progress).
/// Throws on any failure.
using RendererMaterialLoader = std::function<std::shared_ptr<MIRAVEL::mview::Material>(
    const std::filesystem::path& file, const std::string& materialName, int representationKey,
    Libraries::Control::Progress::ProgressHandler& progress)>;

/// The loader of the file-backed renderer material (LumfMaterial), with
/// the Gaussian high-gloss approximation on and the source kept.
RendererMaterialLoader fileMaterialLoader();

/// How material data jobs make renderer materials and time their batches.
struct MaterialDataLoading {
    RendererMaterialLoader materialLoader = fileMaterialLoader();
    SteadyClock clock = std::chrono::steady_clock::now;
};

/// Turns a scene request for materials (files or material descriptors) into
/// renderer materials: each loaded item becomes a new clone of its
/// descriptor holding the material and a "Default" thumbnail, delivered on
/// `materialDataLoaded` in batches at most every 500 ms (plus one at the
/// end) with the request index of the batch's first element; a failed,
/// skipped or cancelled item is an empty element. Reports the request's
/// kind: started, each item (state 1 with path, index, count), finished.
/// A failing item is reported on `errorOccurred` as an abortable,
/// suppressible message whose answers the receiver writes before it
/// returns: Abort cancels the remaining items, "Do not show again" silences
/// the rest of this job. The request's own descriptors are never changed.
class LoadMaterialDataController final : public Libraries::Control::Base::Controller {
public:
    using LoadedSignal = decltype(ScenesControlSignals::materialDataLoaded);
    using StatusSignal = decltype(ScenesControlSignals::loadStatusChanged);
    using ErrorSignal = decltype(ScenesControlSignals::errorOccurred);

    LoadMaterialDataController(Data::SceneRequestPtr request, std::shared_ptr<LoadedSignal> loaded,
        std::shared_ptr<StatusSignal> status, std::shared_ptr<ErrorSignal> error,
        const MaterialDataLoading& loading = {});
    ~LoadMaterialDataController() override;

protected:
    void execute() override;

private:
    using MaterialDescriptorPtr = Libraries::Materials::Descriptor::MaterialDescriptorPtr;
    using FileMaterialOrigin = Libraries::Materials::Descriptor::LumfFileMaterialOrigin;

    void loadFromFiles();
    void loadFromDescriptors();
    /// The file's descriptor, loaded; empty for a descriptor whose origin is
    /// no material of a file.
    MaterialDescriptorPtr loadFile(const boost::filesystem::path& path);
    /// Never throws: a failure is reported and gives an empty result.
    MaterialDescriptorPtr loadMaterial(
        const MaterialDescriptorPtr& descriptor, const FileMaterialOrigin& origin);
    void addMaterial(const MaterialDescriptorPtr& result, int index);
    void deliverPending();
    void reportError(const std::exception_ptr& error);
    void reportStatus(int state, const boost::filesystem::path& path, int index, int count);

    Data::SceneRequestPtr m_request;
    std::shared_ptr<LoadedSignal> m_loaded;
    std::shared_ptr<StatusSignal> m_status;
    AnswerableErrors m_errors;
    RendererMaterialLoader m_materialLoader;
    Libraries::Control::Progress::ProgressHandler m_progressHandler;
    Libraries::Materials::Descriptor::MaterialDescriptorListPtr m_pendingMaterials;
    int m_firstPendingIndex = 0;
    BatchTimer m_batchTimer;
};

} // namespace Libraries::ViewerLibrary::Control::Controllers
