/*
 * Gives access to the scene's name, file version and environment, and loads a scene from a file.
 * Each access to this state takes the scene's mutex, and load keeps it for the whole read, so
 * other threads see the state before or after a load and not in between. The mutex is recursive,
 * so code that runs under it on the same thread may call these members again.
 */
#include "FlagGuard.h"

#include <miravel/mview/CubeMapTexture.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneEnvironment.h>
#include <miravel/mview/SceneFile.h>

#include <miravel/utils/ColorMetaData.h>

#include <ov/base/Error.h>
#include <ov/base/PathText.h>

#include <fstream>
#include <mutex>
#include <stdexcept>

namespace MIRAVEL::mview {

std::wstring Scene::getDisplayName() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_displayName;
}

void Scene::setDisplayName(const std::wstring& name)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_displayName = name;
}

std::uint32_t Scene::getFileVersion() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_fileVersion;
}

void Scene::setFileVersion(std::uint32_t version)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_fileVersion = version;
}

// Takes no lock itself, as setFileVersion does.
void Scene::resetFileVersion()
{
    setFileVersion(5);
}

// Returns null when the lat-long map has no elements, so callers must test the result. Otherwise
// each call builds a new EnvironmentPicture.
std::shared_ptr<const EnvironmentPicture> Scene::getEnvironmentPicture() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const utils::Texture<float>& picture = m_sceneEnvironment->getMap().getLatLong();
    if (picture.getElementCount() == 0)
        return nullptr;
    auto environment = std::make_shared<EnvironmentPicture>();
    environment->image = picture;
    return environment;
}

// Joins folder and file name. An empty file name gives an empty path, since the join would
// otherwise yield the bare folder.
std::wstring Scene::getEnvironmentPath() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_sceneEnvironment->getFileName().empty())
        return std::wstring();
    return ov::path_to_wstring(ov::to_path(m_sceneEnvironment->getFolder())
        / ov::to_path(m_sceneEnvironment->getFileName()));
}

utils::ColorMetaData Scene::getEnvironmentColorMetaData() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_sceneEnvironment->getColorMetaData();
}

// GL objects are released before the file is opened, so they are gone even if opening fails and
// this throws.
void Scene::load(const std::filesystem::path& path, SceneInfo& sceneInfo,
    utils::ProgressListener* progress, int options)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    releaseGL();
    // The frame passes draw nothing of a scene half read.
    const FlagGuard busy(m_busy);
    // Binary mode keeps platforms that translate line ends from altering the bytes and the offsets
    // that block sizes rely on.
    std::ifstream stream(path, std::ios::in | std::ios::binary);
    if (!stream)
        throw ov::ErrorOf<std::runtime_error>("Cannot open " + path.string());
    SceneFile::read(*this, stream, sceneInfo, progress, options);
}

} // namespace MIRAVEL::mview
