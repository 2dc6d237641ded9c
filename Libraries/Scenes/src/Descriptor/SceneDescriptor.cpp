#include <Libraries/Scenes/Descriptor/SceneDescriptor.h>

#include <miravel/mview/Scene.h>

namespace Libraries::Scenes::Descriptor {

SceneDescriptor::SceneDescriptor(const SceneDescriptor& other)
    : MonitorableDescriptor(other)
{
    *this = other;
}

SceneDescriptor& SceneDescriptor::operator=(const SceneDescriptor& other)
{
    if (this == &other)
        return *this;
    m_displayName = other.m_displayName;
    m_previewImage = other.m_previewImage;
    m_previewImagePath = other.m_previewImagePath;
    m_origin = other.m_origin ? other.m_origin->clone() : nullptr;
    m_syncParameters = other.m_syncParameters
        ? std::make_shared<SceneSyncParameters>(*other.m_syncParameters)
        : nullptr;
    return *this;
}

SceneDescriptor::~SceneDescriptor() = default;

SceneDescriptorPtr SceneDescriptor::clone() const
{
    // Deliberately the base part only: a scene data descriptor's clone
    // carries no scene and no camera.
    return std::make_shared<SceneDescriptor>(*this);
}

SceneDataDescriptor::SceneDataDescriptor() = default;

SceneDataDescriptor::~SceneDataDescriptor()
{
    if (!m_scene)
        return;
    try {
        m_scene->clear(false);
    } catch (...) {
        // A destructor must not throw; the scene goes anyway.
    }
}

} // namespace Libraries::Scenes::Descriptor
