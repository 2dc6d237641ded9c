/*
 * Keeps the state that materials have in common: name, physical size, texture offset, colour
 * metadata and the matrices derived from it. Setting the metadata replaces the camera matrix and
 * empties three caches, which their getters fill again on demand. Changes of name, content and
 * size are passed on to the registered listeners. The GL hooks do nothing here. Reflection is
 * sampled through evaluate, whose values are projected to spherical harmonics.
 */
#include <miravel/mview/GLTexture.h>
#include <miravel/mview/Material.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/SphericalHarmonics.h>

#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/TrichromaticSpace.h>

#include <ov/color/SpectrumResampler.h>
#include <ov/image/Image.h>

#include <cmath>

namespace MIRAVEL::mview {

namespace {

// ov::ColorMatrix multiplies column vectors with the same storage as a
// row-major matrix for row vectors, so the values carry over unchanged.
Matrix3f forRowVectors(const ov::ColorMatrix& matrix)
{
    Matrix3f result {};
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = matrix.data()[i];
    return result;
}

} // namespace

// Until setColorMetaData is called, colours count as sRGB with the equal-energy white.
Material::Material()
    : m_cameraToXYZ(forRowVectors(lumf::resource::TrichromaticSpace::sRGB_EqualEnergy().rgbToXyz))
{
}

Material::~Material() = default;

void Material::setName(const std::wstring& name)
{
    // An unchanged name sends no notification, so listeners can rely on the old and new name being
    // different.
    if (name == m_name)
        return;
    const std::wstring oldName = m_name;
    m_name = name;
    for (MaterialListener* listener : m_listeners)
        listener->nameChanged(*this, oldName);
}

// Scales positions by the physical size and adds the offset, scaled alike. With size (50, 20),
// offset (5, 5) and a preview that is not bottom-up, x = 50 gives 50 / 50 + 5 / 50 = 1.1 and y =
// 20 gives -20 / 20 + 5 / 20 = -0.75. Both sizes must be non-zero.
Matrix3f Material::getTextureTransform() const
{
    const std::array<float, 2> size = getPhysicalSize();
    Matrix3f transform = identityMatrix3f();
    transform[0] = 1.0f / size[0];
    transform[4] = isPreviewBottomUp() ? 1.0f / size[1] : -1.0f / size[1];
    transform[2] = m_textureOffset[0] / size[0];
    transform[5] = m_textureOffset[1] / size[1];
    return transform;
}

void Material::setColorMetaData(const utils::ColorMetaData& metaData, int dataType)
{
    m_colorMetaData = metaData;
    m_colorDataType = dataType;
    m_cameraToXYZ = forRowVectors(m_colorMetaData.getMatrixCameraToXYZ(dataType));
    // The getters recompute only when their cache has size 0, so values from the old metadata
    // would live on without these resets.
    m_spectralTransformCache.resize(0, 0);
    m_systemResponseCache.resize(0, 0);
    m_resampledSpectraCache.resize(0, 0);
}

Matrix3f Material::getColorTransform(const RenderSettings& settings) const
{
    // For row vectors the left factor applies first: camera values to XYZ, then the inverse of the
    // matrix in the settings. A singular settings matrix has an all-zero inverse here, which turns
    // every colour to 0.
    return multiply(m_cameraToXYZ, inverse(settings.colorMatrix));
}

// The first call after setColorMetaData fills the cache, and later calls return it without looking
// at their argument. Callers therefore have to stay with the same wavelengths until the metadata
// is set again.
const Material::MatrixXfR& Material::getSpectralTransform(const ov::VectorXf& wavelengths)
{
    if (m_spectralTransformCache.size() == 0)
        m_spectralTransformCache
            = m_colorMetaData.getSpectralTransform(wavelengths, m_colorDataType).cast<float>();
    return m_spectralTransformCache;
}

const Material::MatrixXdR& Material::getSystemResponse(const ov::VectorXf& wavelengths)
{
    if (m_systemResponseCache.size() == 0)
        m_systemResponseCache = m_colorMetaData.getSystemResponse(wavelengths, m_colorDataType);
    return m_systemResponseCache;
}

const Material::MatrixXdR& Material::getResampledSpectra(const ov::VectorXf& wavelengths)
{
    // Without material spectra the cache stays empty and the caller gets a matrix of size 0.
    if (m_resampledSpectraCache.size() == 0 && m_colorMetaData.materialSpectra.values.size() > 0)
        m_resampledSpectraCache
            = ov::resampled(m_colorMetaData.materialSpectra, wavelengths).values.cast<double>();
    return m_resampledSpectraCache;
}

// The colour caches are copied along with the metadata they derive from, so they still match it in
// the target. Textures and listeners are not shared: the lists of the target are emptied. The name
// is assigned directly, without a nameChanged call.
void Material::copyPropertiesTo(Material& target) const
{
    target.m_name = m_name;
    target.isDefault = isDefault;
    target.m_physicalSize = m_physicalSize;
    target.m_textureOffset = m_textureOffset;
    target.m_colorMetaData = m_colorMetaData;
    target.m_colorDataType = m_colorDataType;
    target.m_cameraToXYZ = m_cameraToXYZ;
    target.m_spectralTransformCache = m_spectralTransformCache;
    target.m_systemResponseCache = m_systemResponseCache;
    target.m_resampledSpectraCache = m_resampledSpectraCache;
    target.colorScale = colorScale;
    target.m_textures.clear();
    target.m_listeners.clear();
    target.needsPreparation = false;
}

void Material::releaseTextures(bool freeHostCopies)
{
    for (GLTexture* texture : m_textures) {
        if (freeHostCopies)
            texture->release();
        else
            texture->releaseGL();
    }
}

void Material::notifyChanged()
{
    for (MaterialListener* listener : m_listeners)
        listener->materialChanged(*this);
}

void Material::notifyPhysicalSizeChanged()
{
    for (MaterialListener* listener : m_listeners)
        listener->physicalSizeChanged(*this);
}

void Material::prePrepareGL(const RenderSettings&, Scene&)
{
}
void Material::prepareGL(const RenderSettings&, Scene&)
{
}
void Material::activate(const SceneObject*, Scene&, const Camera&, int&)
{
}
void Material::deactivate()
{
}
void Material::unprepareGL()
{
}

boost::shared_ptr<const lumf::resource::ColorSpec> Material::getColorSpace() const
{
    return m_colorMetaData.getColorSpace(Reflectance, true, "custom");
}

// Returns 0 without a colour space. The preview takes the larger of this and the channel count of
// the space as the room for evaluate.
std::uint64_t Material::getEvaluatedChannelCount() const
{
    const boost::shared_ptr<const lumf::resource::ColorSpec> space = getColorSpace();
    return space ? std::uint64_t(space->getNumChannels()) : 0;
}

// Samples the light directions at the centres of a grid, theta by row and phi by column, for one
// fixed view direction. Each channel of the picture is then projected into its own coefficient
// list.
void Material::projectToSphericalHarmonics(int bands, const std::array<float, 3>& viewDirection,
    std::vector<std::vector<float>>& coefficients, int thetaSteps, int phiSteps, int channels) const
{
    constexpr float kPi = 3.1415927f;
    ov::Image<float> picture(
        std::uint64_t(phiSteps), std::uint64_t(thetaSteps), 1, std::uint64_t(channels));
    for (int i = 0; i < thetaSteps; ++i) {
        const float theta = (float(i) + 0.5f) / float(thetaSteps) * kPi;
        // Light from below the surface contributes nothing. With 4 theta steps the rows lie at
        // 22.5, 67.5, 112.5 and 157.5 degrees, and the last two are skipped.
        if (std::cos(theta) < 0.0f)
            continue; // the picture starts zero
        for (int j = 0; j < phiSteps; ++j) {
            const float phi = 2.0f * (float(j) + 0.5f) / float(phiSteps) * kPi;
            const std::array<float, 3> light { std::sin(theta) * std::cos(phi),
                std::sin(theta) * std::sin(phi), std::cos(theta) };
            // The pointer to channel 0 is where evaluate starts writing, so the channel count
            // passed in must cover all the values the material writes.
            evaluate(&picture(std::uint64_t(j), std::uint64_t(i), 0, 0), nullptr, viewDirection,
                light, { 0.0f, 0.0f }, 1);
        }
    }
    const SphericalHarmonics<float> harmonics(bands, 0);
    coefficients.resize(std::size_t(channels));
    for (int k = 0; k < channels; ++k)
        harmonics.projectLatLong(coefficients[std::size_t(k)], picture, k);
}

} // namespace MIRAVEL::mview
