/*
 * Adds car-paint shading to the legacy material. For image-based lighting it tabulates the paint's
 * reflection as spherical harmonics coefficients over view elevation, on the CPU, and uploads the
 * table as a texture. prepareGL builds and uploads the table, getFragmentShaderSource writes its
 * size into the shader, and activate binds it. Much of the work needs a car-paint decoder, and the
 * paths that cannot do without one throw.
 */
#include <miravel/mview/CarpaintMaterial.h>

#include <miravel/legacy/CarPaintReader.h>
#include <miravel/legacy/DecoderHandle.h>

#include <ov/base/Error.h>

#include <GL/glew.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace MIRAVEL::mview {

namespace {

using CarPaintDecoder = legacy::btfdecode::DecoderT<legacy::btfdecode::cpa>;

/// The car-paint decoder behind `handle`; null for none or another kind.
CarPaintDecoder* carPaintDecoder(const std::shared_ptr<legacy::btfdecode::DecoderHandle>& handle)
{
    return handle ? dynamic_cast<CarPaintDecoder*>(&handle->decoder()) : nullptr;
}

CarPaintDecoder& requiredCarPaintDecoder(
    const std::shared_ptr<legacy::btfdecode::DecoderHandle>& handle)
{
    CarPaintDecoder* decoder = carPaintDecoder(handle);
    if (!decoder)
        throw ov::ErrorOf<std::runtime_error>("No carpaint decoder in carpaint material class");
    return *decoder;
}

} // namespace

CarpaintMaterial::CarpaintMaterial()
{
    // Registers the table with the material's texture set; the pointer refers to a member, so it
    // is valid only as long as this object.
    m_textures.insert(&m_shTableTexture);
}

CarpaintMaterial::~CarpaintMaterial()
{
    m_shTableTexture.releaseGL();
}

void CarpaintMaterial::load(const std::wstring& path)
{
    // The car-paint decoder prepares the paint's model while it reads the
    // file: nothing is left to set up here.
    LegacyMaterial::load(path);
}

std::shared_ptr<Material> CarpaintMaterial::clone() const
{
    // The table's values are copied but not its GL texture, so the copy uploads its own in
    // prepareGL.
    auto copy = std::make_shared<CarpaintMaterial>();
    copyLegacyTo(*copy);
    copy->m_shTable = m_shTable;
    copy->m_shTableLevels = m_shTableLevels;
    return copy;
}

void CarpaintMaterial::evaluate(float* colorOut, float* alphaOut,
    const std::array<float, 3>& viewDirection, const std::array<float, 3>& lightDirection,
    const std::array<float, 2>& texCoord, int flags) const
{
    const CarPaintDecoder* decoder = carPaintDecoder(getDecoder());
    // Bit 0 of flags asks for the base BRDF alone. That path ignores texCoord and reports an
    // opaque surface; without the bit or a car-paint decoder the legacy evaluation answers.
    if ((flags & 1) == 0 || !decoder) {
        LegacyMaterial::evaluate(
            colorOut, alphaOut, viewDirection, lightDirection, texCoord, flags);
        return;
    }
    if (alphaOut)
        *alphaOut = 1.0f;
    decoder->reader().evaluateBaseBrdf(
        colorOut, viewDirection.data(), lightDirection.data(), nullptr);
}

bool CarpaintMaterial::updateSHTable(int levels)
{
    // Returns true only if the table was rebuilt; zero or negative levels keep the present one.
    if (levels <= 0 || levels == m_shTableLevels)
        return false;
    // prepareGL uploads only while the texture has no GL name, so the old texture has to go for
    // the new table to reach the GPU.
    m_shTableTexture.releaseGL();
    const int channels = requiredCarPaintDecoder(getDecoder()).reader().channels();
    m_shTable = utils::Texture<float>();
    // One coefficient per band and order: 4 levels make 16.
    const auto coefficientCount = std::uint64_t(levels) * std::uint64_t(levels);
    for (int i = 0; i < kViewElevations; ++i) {
        // Elevations run from the normal, at i = 0, towards the horizon without reaching it. The
        // view stays in the xz plane, so the table has no azimuth axis.
        const float theta = float(i) / float(kViewElevations) * 1.5707964f;
        const std::array<float, 3> view { std::sin(theta), 0.0f, std::cos(theta) };
        std::vector<std::vector<float>> coefficients;
        projectToSphericalHarmonics(levels, view, coefficients, 256, 256, channels);
        // Allocated on the first elevation: width is the elevation, height the coefficient, and
        // the color channels are those of the reader.
        if (m_shTable.getElementCount() == 0)
            m_shTable = utils::Texture<float>(
                kViewElevations, coefficientCount, 1, std::uint64_t(channels));
        for (std::uint64_t j = 0; j < coefficientCount; ++j)
            for (int k = 0; k < channels; ++k)
                m_shTable(std::uint64_t(i), j, 0, std::uint64_t(k))
                    = coefficients[std::size_t(k)][j];
    }
    m_shTableLevels = levels;
    return true;
}

void CarpaintMaterial::prepareGL(const RenderSettings& settings, Scene& scene)
{
    if (settings.shLevels > 0) {
        // The table has to exist before the shader source is requested, because its width becomes
        // NUM_SH_THETAS.
        updateSHTable(settings.shLevels);
        if (m_shTableTexture.getId() == 0 && m_shTable.getElementCount() != 0) {
            m_shTableTexture.setMinFilter(GL_LINEAR);
            m_shTableTexture.setMagFilter(GL_LINEAR);
            m_shTableTexture.setImageFloat(GL_TEXTURE_2D, m_shTable, true);
        }
    }
    LegacyMaterial::prepareGL(settings, scene);
}

void CarpaintMaterial::activate(
    const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit)
{
    if (getDecoder())
        getDecoder()->setUniforms(m_uniformProperties, 1);
    LegacyMaterial::activate(object, scene, camera, textureUnit);
    // Throws if the decoder is missing or of another kind, after the legacy activation has already
    // run.
    requiredCarPaintDecoder(getDecoder());
    if (m_lastSettings.shLevels >= 1) {
        getMainProgram().setTexture("brdf_SH_coeffs", GL_TEXTURE_2D,
            GL_TEXTURE0 + unsigned(textureUnit), m_shTableTexture.getId(), 0);
        // The unit counter is shared with whoever binds next, so it advances only when the table
        // took a unit.
        ++textureUnit;
    }
}

void CarpaintMaterial::unprepareGL()
{
    LegacyMaterial::unprepareGL();
    // The legacy texture list may have dropped the table from the texture
    // set: its GL name goes here.
    m_shTableTexture.releaseGL();
}

std::string CarpaintMaterial::getFragmentShaderSource(const RenderSettings& settings, Scene* scene)
{
    const CarPaintDecoder& decoder = requiredCarPaintDecoder(getDecoder());
    // Lobe count and foreshortening are compiled into the shader as defines placed ahead of the
    // legacy source, so a paint that differs in them needs a new program.
    const auto& paint = decoder.reader().paint();
    std::string defines = "#define NUM_LOBES " + std::to_string(paint.m_brdf.lobeCount) + "\n";
    if (paint.m_flakes.m_foreshortening)
        defines += "#define AREA_FORESHORTENING\n";
    defines += "#define NUM_SH_THETAS " + std::to_string(m_shTable.getWidth()) + "\n";
    return defines + LegacyMaterial::getFragmentShaderSource(settings, scene);
}

} // namespace MIRAVEL::mview
