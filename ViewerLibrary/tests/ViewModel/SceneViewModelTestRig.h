#pragma once

// What the scene view-model tests share: a recorder of the requests the
// view-model sends, a standard-output capture that can be read while it
// runs, small renderer scenes that are never uploaded, and emission of the
// scene control's signals from a thread of the test's own.

#include <ViewerLibrary/ViewModel/Rendering/SceneControlRequests.h>

#include <ViewerLibrary/Control/Data/SceneConfiguration.h>

#include <boost/filesystem/path.hpp>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace MIRAVEL::mview {
class Scene;
class TriangleMeshObject;
} // namespace MIRAVEL::mview
namespace Libraries::Scenes::Descriptor {
class SceneDataDescriptor;
class SceneObjectDescriptor;
} // namespace Libraries::Scenes::Descriptor
namespace Libraries::Materials::Descriptor {
class SingleMaterialDescriptor;
}

namespace ViewModelTesting {

/// Each request as one line: "<operation> <path>".
class RecordedRequests final
    : public Libraries::ViewerLibrary::ViewModel::Rendering::SceneControlRequests {
public:
    void loadScene(const boost::filesystem::path& path,
        const Libraries::ViewerLibrary::Control::Data::SceneConfiguration&) override;
    void newScene(const boost::filesystem::path& templatePath, const std::wstring& displayName,
        const Libraries::ViewerLibrary::Control::Data::SceneConfiguration&) override;
    void saveScene(const std::shared_ptr<Libraries::Scenes::Descriptor::SceneDataDescriptor>& scene,
        const boost::filesystem::path& path,
        const Libraries::ViewerLibrary::Control::Data::SceneConfiguration&) override;
    void loadEnvironmentObjects(const boost::filesystem::path& path) override;
    void saveScreenshot(
        std::shared_ptr<const ov::ImageBase> image, const boost::filesystem::path& path) override;
    void loadMaterialData(
        const std::shared_ptr<Libraries::ViewerLibrary::Control::Data::SceneRequest>& request)
        override;
    void loadObjects(
        const std::shared_ptr<Libraries::ViewerLibrary::Control::Data::SceneRequest>& request)
        override;
    void loadEnvironmentMap(const boost::filesystem::path& path) override;

    std::vector<std::string> lines;
    std::shared_ptr<Libraries::Scenes::Descriptor::SceneDataDescriptor> savedScene;
    std::vector<std::shared_ptr<Libraries::ViewerLibrary::Control::Data::SceneRequest>>
        sceneRequests;
};

/// Standard output goes to a scratch file until destruction; `text` reads
/// what was written so far.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;
    std::string text() const;

private:
    int m_savedStdout = -1;
    std::string m_path;
};

/// A 2 x 2 x 2 box centred on `centre`.
std::shared_ptr<MIRAVEL::mview::TriangleMeshObject> box(
    float centreX = 0.0f, float centreY = 0.0f, float centreZ = 0.0f);

/// A scene data descriptor holding `scene` (a new empty one when null).
std::shared_ptr<Libraries::Scenes::Descriptor::SceneDataDescriptor> sceneData(
    std::shared_ptr<MIRAVEL::mview::Scene> scene = nullptr);

/// A loaded material of a material file: the descriptor of node `node` in
/// `file`, named after the node, holding a diffuse renderer material.
std::shared_ptr<Libraries::Materials::Descriptor::SingleMaterialDescriptor> fileMaterial(
    const std::string& file, const std::string& node);

/// An object row's descriptor of a new box (or of `object` when given).
std::shared_ptr<Libraries::Scenes::Descriptor::SceneObjectDescriptor> objectDescriptor(
    const std::wstring& name, bool isProtected = false,
    std::shared_ptr<MIRAVEL::mview::TriangleMeshObject> object = nullptr);

/// Runs `work` on a thread of its own; joins on destruction.
class EmittingThread {
public:
    explicit EmittingThread(std::function<void()> work);
    ~EmittingThread();
    void join();

private:
    std::thread m_thread;
};

/// Processes GUI-thread events until `done` holds; false after 10 s.
bool processEventsUntil(const std::function<bool()>& done);

} // namespace ViewModelTesting
