/*
 * Stands in for the parts around a scene view-model so that its tests can look at what it asks for
 * and feed it results. The recorder turns each request into a line of text and answers none of
 * them; a test reads the lines, or the kept scene and request pointers, and emits the results
 * itself. The builders make the boxes, materials and descriptors such results carry. A result can
 * be emitted from a second thread while the test's own thread keeps its events running until a
 * condition holds.
 */
#include "SceneViewModelTestRig.h"

#include <ViewerLibrary/Control/Data/SceneRequest.h>

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>
#include <Libraries/Scenes/Descriptor/SceneDescriptor.h>
#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>

#include <miravel/mview/DiffuseMaterial.h>

#include <miravel/mview/Scene.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ViewModelTesting {

void RecordedRequests::loadScene(const boost::filesystem::path& path,
    const Libraries::ViewerLibrary::Control::Data::SceneConfiguration&)
{
    // The configuration is dropped, so a test cannot see from the recorder which one was passed.
    lines.push_back("loadScene " + path.string());
}

void RecordedRequests::newScene(const boost::filesystem::path& templatePath, const std::wstring&,
    const Libraries::ViewerLibrary::Control::Data::SceneConfiguration&)
{
    lines.push_back("newScene " + templatePath.string());
}

void RecordedRequests::saveScene(
    const std::shared_ptr<Libraries::Scenes::Descriptor::SceneDataDescriptor>& scene,
    const boost::filesystem::path& path,
    const Libraries::ViewerLibrary::Control::Data::SceneConfiguration&)
{
    // A later save replaces this pointer, while the lines keep the whole sequence.
    savedScene = scene;
    lines.push_back("saveScene " + path.string());
}

void RecordedRequests::loadEnvironmentObjects(const boost::filesystem::path& path)
{
    lines.push_back("loadEnvironmentObjects " + path.string());
}

void RecordedRequests::saveScreenshot(
    std::shared_ptr<const ov::ImageBase>, const boost::filesystem::path& path)
{
    lines.push_back("saveScreenshot " + path.string());
}

void RecordedRequests::loadMaterialData(
    const std::shared_ptr<Libraries::ViewerLibrary::Control::Data::SceneRequest>& request)
{
    // Shared with loadObjects in order of arrival; the lines tell which of the two calls a request
    // came from.
    sceneRequests.push_back(request);
    lines.push_back("loadMaterialData");
}

void RecordedRequests::loadObjects(
    const std::shared_ptr<Libraries::ViewerLibrary::Control::Data::SceneRequest>& request)
{
    sceneRequests.push_back(request);
    lines.push_back("loadObjects");
}

void RecordedRequests::loadEnvironmentMap(const boost::filesystem::path& path)
{
    lines.push_back("loadEnvironmentMap " + path.string());
}

StdoutCapture::StdoutCapture()
{
    // A writable array, because mkstemp puts the real name in place of the X's.
    char name[] = "/tmp/viewmodel-stdout-XXXXXX";
    const int file = ::mkstemp(name);
    m_path = name;
    // Flushed before the switch, or text buffered earlier would end up in the scratch file.
    std::fflush(stdout);
    m_savedStdout = ::dup(STDOUT_FILENO);
    ::dup2(file, STDOUT_FILENO);
    ::close(file);
}

StdoutCapture::~StdoutCapture()
{
    // Flushed while descriptor 1 is still the scratch file, so that leftover captured text does
    // not reach the restored output.
    std::fflush(stdout);
    ::dup2(m_savedStdout, STDOUT_FILENO);
    ::close(m_savedStdout);
    std::remove(m_path.c_str());
}

std::string StdoutCapture::text() const
{
    // Opened afresh on each call, so it starts at the first byte. Text still in the stdio buffer
    // is not in the file until it is flushed.
    std::ifstream in(m_path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

std::shared_ptr<MIRAVEL::mview::TriangleMeshObject> box(float x, float y, float z)
{
    std::vector<float> corners;
    // Bits 0, 1 and 2 of the index choose the side along x, y and z: corner 5 (binary 101) lies at
    // (x + 1, y - 1, z + 1). The triangle indices rely on this numbering and wind
    // counter-clockwise seen from outside.
    for (int corner = 0; corner < 8; ++corner) {
        corners.push_back(x + ((corner & 1) ? 1.0f : -1.0f));
        corners.push_back(y + ((corner & 2) ? 1.0f : -1.0f));
        corners.push_back(z + ((corner & 4) ? 1.0f : -1.0f));
    }
    // Two triangles on each face.
    std::vector<std::uint32_t> triangles { 0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2,
        6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5 };
    return std::make_shared<MIRAVEL::mview::TriangleMeshObject>(
        std::move(corners), std::move(triangles));
}

std::shared_ptr<Libraries::Scenes::Descriptor::SceneDataDescriptor> sceneData(
    std::shared_ptr<MIRAVEL::mview::Scene> scene)
{
    auto data = std::make_shared<Libraries::Scenes::Descriptor::SceneDataDescriptor>();
    data->setScene(scene ? std::move(scene) : std::make_shared<MIRAVEL::mview::Scene>());
    return data;
}

std::shared_ptr<Libraries::Materials::Descriptor::SingleMaterialDescriptor> fileMaterial(
    const std::string& file, const std::string& node)
{
    using namespace Libraries::Materials::Descriptor;
    auto descriptor = std::make_shared<SingleMaterialDescriptor>();
    descriptor->setOrigin(std::make_shared<LumfFileMaterialOrigin>(file, node));
    // Widens char by char without decoding, which suits ASCII node names.
    descriptor->setName(std::wstring(node.begin(), node.end()));
    auto material = MIRAVEL::mview::DiffuseMaterial::create();
    material->setName(descriptor->getName());
    descriptor->setMaterialData(material);
    return descriptor;
}

std::shared_ptr<Libraries::Scenes::Descriptor::SceneObjectDescriptor> objectDescriptor(
    const std::wstring& name, bool isProtected,
    std::shared_ptr<MIRAVEL::mview::TriangleMeshObject> object)
{
    auto descriptor = std::make_shared<Libraries::Scenes::Descriptor::SceneObjectDescriptor>();
    descriptor->name = name;
    descriptor->isProtected = isProtected;
    descriptor->sceneObject = object ? std::move(object) : box();
    // Also renames an object the caller passed in, since the pointer is shared.
    descriptor->sceneObject->setName(name);
    return descriptor;
}

EmittingThread::EmittingThread(std::function<void()> work)
    : m_thread(std::move(work))
{
}

EmittingThread::~EmittingThread()
{
    join();
}

void EmittingThread::join()
{
    // False once joined, so an explicit join followed by destruction is fine. Destroying a thread
    // still joinable would end the program.
    if (m_thread.joinable())
        m_thread.join();
}

bool processEventsUntil(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 10000);
}

} // namespace ViewModelTesting
