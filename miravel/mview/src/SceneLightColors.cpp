/*
 * Keeps the colour conversion data of the scene's lights and derives summary light colours from
 * it. The per-kind arrays use index 0 for point lights and index 1 for the environment. The
 * setters first update the source object and then copy its matrices and tables into these arrays,
 * which the getters read under the same mutex.
 */
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneColorData.h>
#include <miravel/mview/SceneEnvironment.h>

namespace MIRAVEL::mview {

namespace {

/// Row vector times matrix: out[i] = sum over j of c[j] m[j][i].
Vec3f times(const Vec3f& c, const Matrix3f& m)
{
    Vec3f out {};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            out[i] += c[j] * m[3 * j + i];
    return out;
}

// ov::ColorMatrix multiplies column vectors with the storage of a
// row-major matrix for row vectors: the values carry over unchanged.
Matrix3f forRowVectors(const ov::ColorMatrix& matrix)
{
    Matrix3f result {};
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = matrix.data()[i];
    return result;
}

// A colour that does not have exactly three components counts as black.
Vec3f colorOf(const Light& light)
{
    if (light.color.size() != 3)
        return {};
    return { light.color[0], light.color[1], light.color[2] };
}

} // namespace

// Copies all three items together so that they describe the same metadata. It takes no lock, so
// the caller must hold the mutex.
void Scene::useLightColorData(std::size_t index, const SceneColorData& data)
{
    m_lightColorMatrices[index] = forRowVectors(data.toXYZ);
    m_pseudoSpectralLightMatrices[index] = data.systemResponse;
    m_pseudoSpectralLightTables[index] = data.resampledSpectra;
}

void Scene::setEnvironmentColorMetaData(const utils::ColorMetaData& metaData)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    try {
        m_sceneEnvironment->setColorMetaData(metaData);
    } catch (...) {
        // On failure only the table is copied again from the environment; the two matrices keep
        // their previous values, and the caller still gets the exception.
        m_pseudoSpectralLightTables[1] = m_sceneEnvironment->getResampledSpectra();
        throw;
    }
    useLightColorData(1, m_sceneEnvironment->getColorData());
}

void Scene::setPointLightColorMetaData(const utils::ColorMetaData& metaData)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    try {
        m_pointLightColorData->set(
            metaData, SceneEnvironment::wavelengths(), "invalid point light color spec");
    } catch (...) {
        // Same handling as for the environment: the table follows the source object and the
        // matrices stay.
        m_pseudoSpectralLightTables[0] = m_pointLightColorData->resampledSpectra;
        throw;
    }
    useLightColorData(0, *m_pointLightColorData);
}

// With environment lighting this is the environment's mean colour, otherwise the plain average
// over the light entries, both taken through the matrix of their kind. Two lights converting to
// (1, 1, 1) and (3, 1, 1) give (2, 1, 1). Without entries the result is zero and the division is
// skipped.
Vec3f Scene::getMeanLightColor(const RenderSettings& settings) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (settings.environmentLighting)
        return times(m_sceneEnvironment->getMeanColor(), m_lightColorMatrices[1]);
    Vec3f sum {};
    for (const LightEntry& entry : m_lightEntries) {
        const Vec3f xyz = times(colorOf(*entry.light), m_lightColorMatrices[0]);
        for (std::size_t i = 0; i < 3; ++i)
            sum[i] += xyz[i];
    }
    if (!m_lightEntries.empty())
        for (float& value : sum)
            value /= float(m_lightEntries.size());
    return sum;
}

// Brightness here is the plain sum of the components, taken before any conversion: (0.4, 0.4, 0.4)
// with 1.2 beats (0.9, 0, 0). On a tie the earlier light stays.
Vec3f Scene::getBrightestLightColor(const RenderSettings& settings) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // getMeanLightColor locks again while the lock is held here, which works only because the
    // mutex is recursive.
    if (!settings.environmentLighting || m_environmentLights.empty())
        return getMeanLightColor(settings);
    Vec3f best = colorOf(*m_environmentLights.front().light);
    for (std::size_t i = 1; i < m_environmentLights.size(); ++i) {
        const Vec3f color = colorOf(*m_environmentLights[i].light);
        if (color[0] + color[1] + color[2] > best[0] + best[1] + best[2])
            best = color;
    }
    // The order matters: row vectors are multiplied from the left, so the light-to-render matrix
    // applies first and settings.colorMatrix second.
    return times(times(best, getLightToRenderSpaceMatrix(settings)), settings.colorMatrix);
}

} // namespace MIRAVEL::mview
