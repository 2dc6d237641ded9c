/*
 * Forwards scene requests to the scenes control, translating arguments where the two interfaces
 * differ. Requests that carry a configuration pass through syncParameters(), which turns it into
 * the options for reading and writing scene files. The methods return nothing, so results do not
 * come back through this class.
 */
#include "RenderingSceneRequests.h"

#include <ViewerLibrary/Control/Data/SceneConfiguration.h>
#include <ViewerLibrary/Control/ScenesControl.h>

#include <Libraries/Basics/PathText.h>
#include <Libraries/Scenes/Descriptor/SceneSyncParameters.h>

namespace Vistrel::Viewer::ViewModel::Rendering {

using Libraries::Scenes::Descriptor::SceneSyncParameters;
using Libraries::ViewerLibrary::Control::Data::SceneConfiguration;
using Libraries::ViewerLibrary::Control::Data::SceneRequest;

namespace {

/// The loader flags in the order of the options: store the environment
/// map, write a preview, update an existing preview.
SceneSyncParameters syncParameters(const SceneConfiguration& configuration)
{
    SceneSyncParameters parameters;
    parameters.defaultEnvironmentMap = configuration.defaultEnvironmentPath;
    // Any value other than 0 switches an option on. Flags of 1, 0, 1 store the environment map,
    // write no preview and update an existing one. The order of the indexes is fixed, so a new
    // option must not shift these three.
    parameters.saveEnvironmentMap = configuration.loaderFlags[0] != 0;
    parameters.writePreviewImage = configuration.loaderFlags[1] != 0;
    parameters.updatePreviewImage = configuration.loaderFlags[2] != 0;
    return parameters;
}

} // namespace

// Only the pointer is kept, so the control has to outlive this object.
RenderingSceneRequests::RenderingSceneRequests(
    Libraries::ViewerLibrary::Control::ScenesControl* control)
    : m_control(control)
{
}

void RenderingSceneRequests::loadScene(
    const boost::filesystem::path& path, const SceneConfiguration& configuration)
{
    m_control->loadSceneData(path, syncParameters(configuration));
}

void RenderingSceneRequests::newScene(const boost::filesystem::path& templatePath,
    const std::wstring& displayName, const SceneConfiguration& configuration)
{
    // A new scene is loaded from its template through the overload that also takes a display name,
    // so it uses the same options as loadScene().
    m_control->loadSceneData(templatePath, displayName, syncParameters(configuration));
}

void RenderingSceneRequests::saveScene(
    const std::shared_ptr<Libraries::Scenes::Descriptor::SceneDataDescriptor>& scene,
    const boost::filesystem::path& path, const SceneConfiguration& configuration)
{
    // The options are built anew from the configuration given with this call, so a setting changed
    // since loading takes effect when saving.
    m_control->saveSceneData(scene, path, syncParameters(configuration));
}

void RenderingSceneRequests::loadEnvironmentObjects(const boost::filesystem::path& path)
{
    // This operation of the control takes wide text instead of a path, hence the conversion.
    m_control->loadEnvironmentObjects(Libraries::Basics::toWString(path));
}

void RenderingSceneRequests::saveScreenshot(
    std::shared_ptr<const ov::ImageBase> image, const boost::filesystem::path& path)
{
    // The pointer was taken by value, so moving it passes the caller's share of the image on
    // without another reference count change.
    m_control->saveScreenshot(std::move(image), path);
}

void RenderingSceneRequests::loadMaterialData(const std::shared_ptr<SceneRequest>& request)
{
    // The request object itself is shared with the control, not rebuilt, so the caller's pointer
    // refers to the same object.
    m_control->loadMaterialData(request);
}

void RenderingSceneRequests::loadObjects(const std::shared_ptr<SceneRequest>& request)
{
    m_control->loadObjects(request);
}

void RenderingSceneRequests::loadEnvironmentMap(const boost::filesystem::path& path)
{
    m_control->loadEnvironmentMap(path);
}

} // namespace Vistrel::Viewer::ViewModel::Rendering
