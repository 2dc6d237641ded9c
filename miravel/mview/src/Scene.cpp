#include <miravel/mview/Scene.h>

#include <GL/glew.h>

namespace MIRAVEL::mview {

Scene::~Scene() = default;

int Scene::getNumMultisamples() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_numMultisamples;
}

void Scene::setNumMultisamples(int samples)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (samples != m_numMultisamples)
        m_needsPreparation = true;
    m_numMultisamples = samples;
}

bool Scene::needsPreparation() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_needsPreparation;
}

bool Scene::needsTransparencyPass() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_hasTransparentEntries;
}

bool Scene::usesOrderedColoredTransparency() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_orderedColoredTransparency;
}

void Scene::prePrepareGL(const RenderSettings&, utils::ProgressListener*, bool)
{
}

void Scene::prepareGL(const RenderSettings&, utils::ProgressListener*, bool, bool)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_needsPreparation = false;
}

void Scene::releaseGL()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_needsPreparation = true;
}

void Scene::updateRenderLists()
{
}

void Scene::drawBackground(const Camera&)
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void Scene::drawObjects(const Camera&, int, const GLTexture*)
{
}

void Scene::drawSelection(const Camera&)
{
}

} // namespace MIRAVEL::mview
