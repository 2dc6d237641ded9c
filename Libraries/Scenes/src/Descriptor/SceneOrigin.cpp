/*
 * Compares and copies the origins of scenes; equality is handed to the virtual isSameOrigin, so
 * the kind of origin decides.
 */
#include <Libraries/Scenes/Descriptor/SceneOrigin.h>

#include <miravel/utils/Paths.h>

namespace Libraries::Scenes::Descriptor {

bool SceneOrigin::equals(const SceneOriginPtr& other) const
{
    return isSameOrigin(other.get());
}

FileSceneOrigin::FileSceneOrigin(
    const boost::filesystem::path& path, const boost::posix_time::ptime& lastWriteTime)
    : SceneOrigin(File)
    , m_path(path)
    , m_lastWriteTime(lastWriteTime)
{
}

SceneOriginPtr FileSceneOrigin::clone() const
{
    return std::make_shared<FileSceneOrigin>(*this);
}

bool FileSceneOrigin::isSameOrigin(const SceneOrigin* other) const
{
    if (!other || other->getTypeCode() != getTypeCode())
        return false;
    const auto* file = dynamic_cast<const FileSceneOrigin*>(other);
    // Only the paths count, ignoring case. The write time stays out of it, so a file saved again
    // keeps the same origin.
    return file
        && MIRAVEL::utils::isSamePathIgnoringCase(
            std::filesystem::path(m_path.native()), std::filesystem::path(file->m_path.native()));
}

} // namespace Libraries::Scenes::Descriptor
