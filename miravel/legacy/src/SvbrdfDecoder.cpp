/*
 * Loads a texel map of BRDF parameters, evaluates and samples it, and exports it as textures and
 * shader text. A texel holds the normal, the diffuse and specular colours, the lobe parameters and
 * finally the shadow parameters; setModel derives all offsets from the model, and most methods
 * rely on them. Reading runs from the header through setModel and createMapLevel to the raw
 * floats. Evaluation finds the texel, bends its normal, applies the BRDF model and then the shadow
 * model.
 */
#include <miravel/legacy/SvbrdfDecoder.h>

#include "GlEnums.h"

#include <miravel/legacy/BinaryInput.h>
#include <miravel/legacy/BtfReaderBase.h>
#include <miravel/legacy/ImageSize.h>
#include <miravel/legacy/LegacyShaderCode.h>
#include <miravel/legacy/common/LegacyBrdfModels.h>
#include <miravel/legacy/common/ShadowModels.h>

#include <ov/base/Error.h>
#include <ov/base/PathText.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <locale>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace MIRAVEL::legacy::btfdecode {

namespace {

/// The decoder's errors: std::runtime_error first, of the project's family.
using Failure = ov::ErrorOf<std::runtime_error>;

constexpr float halfPi = 1.5707963267948966f;
// The highest model index that read accepts.
constexpr int noModel = 21;
/// The global colours of one-channel files.
constexpr float globalDiffuse = 0.5f;
// coloursOf multiplies these constants by the texel's single values, and setUniforms hands the
// same constants to the shader.
constexpr float globalSpecular = 1.0f;
// Used only for the defines of the back end 1 shader.
constexpr int numGaussians = 3;
constexpr int numGaussianAngles = 3;
constexpr const char* unsupportedChannels = "given number of color channels not supported yet";

float dotOf3(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

/// Scales to unit length; a zero vector stays as it is.
void normalizeInPlace(float* x)
{
    const float length = std::sqrt(dotOf3(x, x));
    if (length > 0.0f)
        for (int i = 0; i < 3; ++i)
            x[i] /= length;
}

void cross(const float* a, const float* b, float* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

/// A tangent frame around n whose t follows the x axis.
void frameAround(const float* n, float* t, float* b)
{
    // The general case projects the x axis onto the plane across n: for n = (0, 0, 1), t is (1, 0,
    // 0) and b is (0, 1, 0). Close to the x axis that projection vanishes, so a perpendicular
    // vector is built directly: n = (1, 0, 0) gives t = (0, 0, 1). The normal must have unit
    // length.
    if (std::abs(n[0]) > 0.99999f) {
        if (std::abs(n[0]) > std::abs(n[1])) {
            const float length = std::sqrt(n[0] * n[0] + n[2] * n[2]);
            t[0] = -n[2] / length;
            t[1] = 0.0f;
            t[2] = n[0] / length;
        } else {
            const float length = std::sqrt(n[1] * n[1] + n[2] * n[2]);
            t[0] = 0.0f;
            t[1] = n[2] / length;
            t[2] = -n[1] / length;
        }
    } else {
        t[0] = 1.0f - n[0] * n[0];
        t[1] = -n[0] * n[1];
        t[2] = -n[0] * n[2];
        normalizeInPlace(t);
    }
    cross(n, t, b);
    normalizeInPlace(b);
}

// Kind 1 reads the pair as parabolic map coordinates from 0 to 1, where (0.5, 0.5) is (0, 0, 1)
// and (1, 0.5) is (1, 0, 0). Other kinds read it as polar angle and azimuth in radians. Both forms
// yield unit vectors.
void directionOf(const float* pair, int coordinateKind, float* out)
{
    if (coordinateKind == 1) {
        const float s[2] = { 2.0f * (pair[0] - 0.5f), 2.0f * (pair[1] - 0.5f) };
        const float d = s[0] * s[0] + s[1] * s[1];
        out[0] = 2.0f * s[0] / (d + 1.0f);
        out[1] = 2.0f * s[1] / (d + 1.0f);
        out[2] = (1.0f - d) / (d + 1.0f);
    } else {
        out[0] = std::sin(pair[0]) * std::cos(pair[1]);
        out[1] = std::sin(pair[0]) * std::sin(pair[1]);
        out[2] = std::cos(pair[0]);
    }
}

// read and setXml share these defaults, so entries absent from the XML get the same values
// whichever way the text arrives.
common::XmlMetaDataDefaults xmlDefaults()
{
    common::XmlMetaDataDefaults defaults;
    defaults.pixelSizeMM[0] = defaults.pixelSizeMM[1] = 0.05615234375f;
    defaults.phongExponent = 0.0f;
    defaults.renderQuality = 0;
    return defaults;
}

// The size comes from seeking to the end, so the stream must be seekable. An empty stream gives an
// empty string; a stream that did not open fails at the first check.
std::string readWholeStream(std::istream& stream, const char* message)
{
    const auto fail = [&] { throw Failure(message ? message : "Error reading from stream!"); };
    stream.seekg(0, std::ios::end);
    if (!stream)
        fail();
    const std::streamoff size = stream.tellg();
    stream.seekg(0, std::ios::beg);
    // tellg reports failure as -1, which would become a huge size without the lower bound of zero.
    std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(size, 0)), '\0');
    stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!stream)
        fail();
    return bytes;
}

// Code 0 and the codes not listed give null, which means no shadow parameters in the texel and no
// shadow step in evaluation.
std::unique_ptr<SVBRDFShadowModel> createShadowModel(int code, int channels)
{
    switch (code) {
    case 1:
        return std::make_unique<PTMShadowModel>();
    case 2:
        return std::make_unique<CosLobesShadowModel>(2);
    case 3:
        return std::make_unique<ExplicitShadowModelDiffuse>(5);
    case 4:
        return std::make_unique<ExplicitShadowModelColor>(5, channels);
    default:
        return nullptr;
    }
}

} // namespace

svbrdf::svbrdf() = default;
svbrdf::~svbrdf() = default;

// Any standard exception from read becomes false. Members are filled while reading, so after a
// failure the object can already hold the new header or model.
bool svbrdf::load(const std::wstring& path, unsigned, ov::ProgressListener*)
{
    try {
        std::ifstream stream(ov::to_path(path), std::ios::binary);
        // The classic locale keeps the program's global locale from influencing how the file is
        // read.
        stream.imbue(std::locale::classic());
        read(stream);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void svbrdf::read(std::istream& stream)
{
    m_header.readSignatureAndHeader(stream, "!SVBRDFR");
    m_metadata.parse(m_header.xml, xmlDefaults());
    const auto word = common::readValue<std::uint32_t>(stream, "model word");
    // After adding 6, the low 12 bits are the model index, the next 4 the shadow code and the
    // upper 16 the channel count. The word 0x00030FFE becomes 0x00031004: model 4, shadow code 1,
    // 3 channels. The unsigned sum wraps, so 0xFFFFFFFA becomes 0.
    const std::uint32_t w = word + 6u;
    const int modelIndex = int(w & 0xFFFu);
    if (modelIndex > noModel)
        throw Failure("unsupported BRDF model!");
    int shadowCode = int((w >> 12) & 0xFu);
    // Code 8 is an alias of code 1 and is replaced before the models and the shader defines see
    // it.
    if (shadowCode == 8)
        shadowCode = 1;
    int channels = int(w >> 16);
    // A stored count of zero stands for three channels.
    if (channels == 0)
        channels = 3;
    // The colours of a texel are read for one or three channels only: any
    // other count would load and then fail at every evaluation.
    if (channels != 1 && channels != 3)
        throw Failure(unsupportedChannels);
    // Texel lookups wrap modulo the width and the height.
    if (m_header.width == 0 || m_header.height == 0)
        throw Failure("SVBRDF of zero width or height");
    // This must precede the size check and createMapLevel, which need the floats per texel and the
    // level list.
    setModel(modelIndex, shadowCode, channels, 1);
    const std::uint64_t texels = std::uint64_t(m_header.width) * m_header.height;
    // The announced size is checked against the stream before the level is allocated, so a damaged
    // header cannot trigger a huge allocation.
    common::requireBytes(stream, texels, std::uint64_t(m_floatsPerTexel) * 4u, "SVBRDF texels");
    const auto level = createMapLevel(0);
    const std::uint64_t bytes = texels * std::uint64_t(m_floatsPerTexel) * 4u;
    stream.read(reinterpret_cast<char*>(level->getData()), static_cast<std::streamsize>(bytes));
    if (std::uint64_t(stream.gcount()) != bytes)
        throw Failure("SVBRDF texel block shorter than announced: "
            + std::to_string(stream.gcount()) + " of " + std::to_string(bytes) + " bytes");
    // Normals are bent only for files with a shadow code; normalOf leaves them unchanged at zero.
    m_normalExaggeration = shadowCode != 0 ? 0.2f : 0.0f;
}

// Fixes the texel layout: 3 floats for the normal, two colours of the given channel count, the
// lobe parameters, then the shadow parameters. With 3 channels and 4 lobe parameters, the part
// before the shadow has 4 + 6 + 3 = 13 floats.
void svbrdf::setModel(int modelIndex, int shadowCode, int channels, int levels)
{
    if (modelIndex == m_modelIndex && shadowCode == m_shadowCode)
        return;
    m_shadowCode = shadowCode;
    m_modelIndex = modelIndex;
    m_channels = channels;
    // The old levels follow the previous layout, so all are dropped and the new slots stay null
    // until createMapLevel fills them.
    m_levels.assign(std::size_t(std::max(levels, 0)), nullptr);
    m_model = common::createModel(modelIndex);
    m_floatsWithoutShadow = m_model ? m_model->numLobeParameters() + 2 * channels + 3 : 0;
    m_floatsPerTexel = m_floatsWithoutShadow;
    m_shadowModel = createShadowModel(shadowCode, channels);
    if (m_shadowModel)
        m_floatsPerTexel += m_shadowModel->numParameters();
    // Shadow codes 3 and 4 get a texture of their own, so their parameters are left out of the
    // main textures; other shadow parameters stay with the BRDF floats.
    m_explicitShadow = shadowCode == 3 || shadowCode == 4;
    m_mainTextureFloats = m_explicitShadow ? m_floatsWithoutShadow : m_floatsPerTexel;
}

std::shared_ptr<utils::Texture<float>> svbrdf::createMapLevel(int level)
{
    if (level < 0 || std::size_t(level) >= m_levels.size())
        throw Failure("invalid map level");
    // Shadow parameters exist only in level 0; smaller levels end after the lobe parameters.
    const int floats = level == 0 ? m_floatsPerTexel : m_floatsWithoutShadow;
    // The reader overwrites every float: no zero fill of a large level.
    auto image = std::make_shared<utils::Texture<float>>();
    // Each level halves the size and rounds down: a width of 5 gives 2 at level 1. The contents
    // are undefined until the caller writes them.
    image->resizeForOverwrite(
        dimensionsOf(m_header.width >> level, m_header.height >> level, 1, std::uint64_t(floats)));
    m_levels[std::size_t(level)] = image;
    return image;
}

// Switching off also releases the lobes, so switching on again does not bring them back.
void svbrdf::setUsePrefilteredEnvMaps(bool use)
{
    m_usePrefiltered = use;
    if (!use)
        m_prefilteredLobes.clear();
}

// A name without a registered replacement is used as the path itself.
std::string svbrdf::shaderFileName(const std::string& name) const
{
    const auto entry = m_shaderFiles.find(name);
    return entry == m_shaderFiles.end() ? name : entry->second;
}

unsigned svbrdf::height() const
{
    return m_header.height;
}
unsigned svbrdf::width() const
{
    return m_header.width;
}
// With the default pixel size, 1024 texels measure 57.5 mm.
float svbrdf::widthMM() const
{
    return float(width()) * m_metadata.pixelSizeMM[0];
}
float svbrdf::heightMM() const
{
    return float(height()) * m_metadata.pixelSizeMM[1];
}

// There are no factor components to limit in this format, so all three counts are zero.
void svbrdf::renderComponents(int counts[3]) const
{
    counts[0] = counts[1] = counts[2] = 0;
}

// The text is moved into the header first and parsed from there, because the argument is empty or
// unspecified after the move. Texels and model stay as they are.
void svbrdf::setXml(std::string text)
{
    m_header.xml = std::move(text);
    m_metadata.parse(m_header.xml, xmlDefaults());
}

void svbrdf::evaluate(float* colourOut, float* alphaOut, const float* view, const float* light,
    const float* position, bool fast, int coordinateKind) const
{
    float v[3];
    float l[3];
    directionOf(view, coordinateKind, v);
    directionOf(light, coordinateKind, l);
    evaluateDirections(colourOut, alphaOut, v, l, position, fast);
}

// Level 0 must exist, which callers check with hasLevel0. The pointer refers to the level's own
// storage and ends with it.
const float* svbrdf::texelAt(const float* position) const
{
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    BtfReaderBase::texelAt(position, m_header.width, m_header.height, x, y);
    return m_levels.front()->texel(x, y, 0);
}

void svbrdf::normalOf(const float* texel, float* normal) const
{
    std::copy_n(texel, 3, normal);
    if (m_normalExaggeration == 0.0f)
        return;
    // Rounding can push z slightly past 1, where acos would return NaN, hence the clamp.
    const float theta = std::acos(std::clamp(normal[2], -1.0f, 1.0f));
    float phi = std::atan2(normal[1], normal[0]);
    if (phi < 0.0f)
        phi += 2.0f * std::numbers::pi_v<float>;
    // The power keeps 0 and 90 degrees fixed and tilts normals in between further from z: with
    // 0.2, an angle of 45 degrees becomes about 52 because 0.5 to the power 0.8 is 0.574.
    const float bent = std::pow(theta / halfPi, 1.0f - m_normalExaggeration) * halfPi;
    normal[0] = std::cos(phi) * std::sin(bent);
    normal[1] = std::sin(phi) * std::sin(bent);
    normal[2] = std::cos(bent);
}

// The colours follow the normal at float 3. One channel gives floats 3 and 4 as grey factors, so a
// stored 0.4 yields a diffuse 0.2; three channels give floats 3 to 5 and 6 to 8.
svbrdf::TexelColours svbrdf::coloursOf(const float* texel) const
{
    TexelColours colours {};
    if (m_channels == 1) {
        std::fill_n(colours.diffuse, 3, globalDiffuse * texel[3]);
        std::fill_n(colours.specular, 3, globalSpecular * texel[4]);
    } else if (m_channels == 3) {
        std::copy_n(texel + 3, 3, colours.diffuse);
        std::copy_n(texel + 6, 3, colours.specular);
    } else {
        throw Failure(unsupportedChannels);
    }
    return colours;
}

void svbrdf::evaluateDirections(float* colourOut, float* alphaOut, const float* view,
    const float* light, const float* position, bool) const
{
    if (alphaOut)
        *alphaOut = 1.0f;
    colourOut[0] = colourOut[1] = colourOut[2] = 0.0f;
    // Without a model or a first level the result stays black with alpha 1.
    if (!m_model || !hasLevel0())
        return;
    const float* texel = texelAt(position);
    float normal[3];
    normalOf(texel, normal);
    const TexelColours colours = coloursOf(texel);
    // The lobe parameters start behind normal and colours, at float 5 for one channel and float 9
    // for three.
    m_model->evaluateColor(colourOut, normal, colours.diffuse, colours.specular,
        texel + 3 + 2 * m_channels, light, view);
    // The shadow model alters the finished colour in place. It receives the normal as stored in
    // the texel, not the bent one used for the BRDF.
    if (m_shadowModel)
        m_shadowModel->apply(colourOut, m_channels, light, texel + m_floatsWithoutShadow, texel);
}

// Collects what sampleDirection and pdf both need, so that the two work with the same normal, lobe
// width and probabilities. False means that no density can be given.
bool svbrdf::samplingTexel(const float* position, SamplingTexel& sampling) const
{
    if (!m_model || !hasLevel0())
        return false;
    const float* texel = texelAt(position);
    sampling.width = m_model->samplingLobeWidth(texel + 3 + 2 * m_channels);
    normalOf(texel, sampling.normal);
    const TexelColours colours = coloursOf(texel);
    // The channel means weigh the two lobes: 0.3 diffuse and 0.1 specular give probabilities 0.75
    // and 0.25. The negated comparison below also turns away a NaN sum.
    const float md = (colours.diffuse[0] + colours.diffuse[1] + colours.diffuse[2]) / 3.0f;
    const float ms = (colours.specular[0] + colours.specular[1] + colours.specular[2]) / 3.0f;
    // Without diffuse or specular colour there is nothing to sample.
    if (!(md + ms > 0.0f))
        return false;
    sampling.diffuseProbability = md / (md + ms);
    sampling.specularProbability = ms / (md + ms);
    return true;
}

// Draws a direction from a mix of a diffuse and a specular lobe and returns its density. random[0]
// chooses the lobe, random[1] and random[2] place the direction within it.
float svbrdf::sampleDirection(
    const float* random, const float* view, const float* position, float* directionOut) const
{
    SamplingTexel texel;
    if (!samplingTexel(position, texel)) {
        // The direction is still defined when sampling fails; the density of zero tells the caller
        // to discard it.
        directionOut[0] = directionOut[1] = 0.0f;
        directionOut[2] = 1.0f;
        return 0.0f;
    }
    const float* n = texel.normal;
    float t[3];
    float b[3];
    frameAround(n, t, b);
    float specularDensity = 0.0f;
    float cosine = 0.0f;
    if (texel.diffuseProbability > random[0]) {
        // A uniform point on the unit disc is raised to the hemisphere, which makes the density
        // proportional to the cosine: random[1] = 0.25 gives r = 0.5 and a cosine of 0.866.
        const float r = std::sqrt(random[1]);
        const float phi = 2.0f * std::numbers::pi_v<float> * random[2];
        const float c = std::sqrt(std::max(0.0f, 1.0f - r * r));
        for (int i = 0; i < 3; ++i)
            directionOut[i] = t[i] * r * std::cos(phi) + b[i] * r * std::sin(phi) + n[i] * c;
        specularDensity = common::wardPairPdf(texel.width, directionOut, view, n);
        cosine = c;
    } else {
        specularDensity = common::sampleWardLobe(
            texel.width, random[1], random[2], view, directionOut, t, b, n);
        cosine = dotOf3(n, directionOut);
    }
    // Either lobe could have produced this direction, so the density sums both, weighted by their
    // probabilities, whichever was chosen. pdf forms the same sum and has to change together with
    // this one.
    const float diffuseDensity
        = std::abs(cosine) * texel.diffuseProbability / std::numbers::pi_v<float>;
    return diffuseDensity + specularDensity * texel.specularProbability;
}

// Gives the density that sampleDirection assigns to an already known direction, for instance one
// drawn by another strategy.
float svbrdf::pdf(const float* view, const float* direction, const float* position) const
{
    SamplingTexel texel;
    if (!samplingTexel(position, texel))
        return 0.0f;
    const float cosine = std::abs(dotOf3(texel.normal, direction));
    const float diffuseDensity = cosine * texel.diffuseProbability / std::numbers::pi_v<float>;
    return diffuseDensity
        + texel.specularProbability
        * common::wardPairPdf(texel.width, direction, view, texel.normal);
}

// Back end 1 packs all main floats into one array texture, while back end 3 needs one texture per
// four floats: 13 floats take 4 textures. An explicit shadow adds one more.
int svbrdf::numTextures(RenderBackEnd backEnd) const
{
    if (!hasLevel0())
        return 0;
    const int shadow = m_explicitShadow ? 1 : 0;
    if (backEnd == 1)
        return 1 + shadow;
    if (backEnd == 3)
        return (m_mainTextureFloats + 3) / 4 + shadow;
    return 0;
}

void svbrdf::getTexture(
    int index, RenderBackEnd backEnd, DecodedTexture& texture, UniformMap& uniforms)
{
    if (!hasLevel0())
        return;
    // The shadow texture is the last index, matching the extra one counted in numTextures.
    if (m_explicitShadow && m_shadowModel && index == numTextures(backEnd) - 1) {
        shadowTexture(texture, uniforms);
        return;
    }
    if (backEnd == 1 || backEnd == 3)
        mainTexture(backEnd, index, texture);
}

void svbrdf::shadowTexture(DecodedTexture& texture, UniformMap& uniforms) const
{
    const utils::Texture<float>& level = *m_levels.front();
    texture.name = "shadowTex";
    texture.isArray = false;
    texture.minFilter = texture.magFilter = gl::linear;
    texture.wrapS = texture.wrapT = gl::clampToEdge;
    texture.byteImages.clear();
    texture.halfImages.assign(1, {});
    // The size is passed as a uniform because the built shadow image need not have the dimensions
    // of the map.
    uniforms["textureSize"]
        = std::vector<float> { float(level.getWidth()), float(level.getHeight()) };
    // The pointer starts at the first texel's shadow parameters, and the stride of a whole texel
    // leads to those of the next.
    m_shadowModel->buildTexture(int(level.getWidth()), int(level.getHeight()),
        texture.halfImages.front(), level.getData() + m_floatsWithoutShadow, m_floatsPerTexel);
}

// Packs the main floats, followed by any prefiltered lobes, into half-float channels. Back end 1
// gets one layered image of level 0, back end 3 one image per existing level for the four floats
// chosen by index.
void svbrdf::mainTexture(RenderBackEnd backEnd, int index, DecodedTexture& texture) const
{
    texture.minFilter = gl::linearMipmapLinear;
    texture.magFilter = gl::linear;
    texture.wrapS = texture.wrapT = gl::repeat;
    texture.byteImages.clear();
    texture.halfImages.clear();
    const utils::Texture<float>* prefiltered = m_usePrefiltered && !m_prefilteredLobes.empty()
        ? m_prefilteredLobes.front().get()
        : nullptr;
    const std::uint64_t mainFloats = std::uint64_t(m_mainTextureFloats);
    const std::uint64_t floats = mainFloats + (prefiltered ? prefiltered->getChannels() : 0);
    // Float f of texel (x, y): from the map level, then the prefiltered lobes.
    const auto floatOf = [&](const utils::Texture<float>& level, std::uint64_t x, std::uint64_t y,
                             std::uint64_t f) {
        // Smaller levels lack shadow parameters that level 0 may still count among its main
        // floats; those positions read as zero instead of running past the texel.
        if (f < level.getChannels() && f < mainFloats)
            return level.texel(x, y, 0)[f];
        if (prefiltered && f >= mainFloats)
            return prefiltered->texel(x, y, 0)[f - mainFloats];
        return 0.0f;
    };
    if (backEnd == 1) {
        const utils::Texture<float>& level = *m_levels.front();
        texture.name = "svbrdfTex";
        texture.isArray = true;
        // Rounding up gives the last floats a layer of their own: 13 floats take 4 layers. Float 9
        // lands in layer 2, channel 1, and unused channels remain as the image was created.
        const std::uint64_t layers = (floats + 3) / 4;
        utils::Texture<Imath::half> image(
            dimensionsOf(level.getWidth(), level.getHeight(), layers, 4));
        for (std::uint64_t y = 0; y < level.getHeight(); ++y)
            for (std::uint64_t x = 0; x < level.getWidth(); ++x)
                for (std::uint64_t f = 0; f < floats; ++f)
                    image(x, y, f / 4, f % 4) = Imath::half(floatOf(level, x, y, f));
        texture.halfImages.push_back(std::move(image));
        return;
    }
    texture.name = "svbrdfTex" + std::to_string(index);
    texture.isArray = false;
    // Texture index covers four floats from 4 * index: with 10 floats, index 2 starts at 8 and has
    // 2 channels. An index past the end has none and yields no images.
    const std::uint64_t first = 4 * std::uint64_t(std::max(index, 0));
    const std::uint64_t channels = floats > first ? std::min<std::uint64_t>(4, floats - first) : 0;
    for (const auto& level : m_levels) {
        if (!level || channels == 0)
            continue;
        utils::Texture<Imath::half> image(
            dimensionsOf(level->getWidth(), level->getHeight(), 1, channels));
        for (std::uint64_t y = 0; y < level->getHeight(); ++y)
            for (std::uint64_t x = 0; x < level->getWidth(); ++x) {
                float values[4] = {};
                for (std::uint64_t c = 0; c < channels; ++c)
                    values[c] = floatOf(*level, x, y, first + c);
                // Back end 3 does not receive the normalExaggeration uniform, so the normal is
                // bent here already. Only the first three values are replaced; the fourth is the
                // first colour float.
                if (index == 0 && m_normalExaggeration > 0.0f)
                    normalOf(level->texel(x, y, 0), values);
                for (std::uint64_t c = 0; c < channels; ++c)
                    image(x, y, 0, c) = Imath::half(values[c]);
            }
        texture.halfImages.push_back(std::move(image));
    }
}

// The global colours are needed only for one-channel files, where the texel holds mere factors;
// this matches GLOBAL_CHROMA in shaderCode.
void svbrdf::setUniforms(UniformMap& uniforms, RenderBackEnd backEnd)
{
    if (backEnd != 3)
        uniforms["normalExaggeration"] = m_normalExaggeration;
    if (m_channels == 1) {
        uniforms["diffuseColor"] = std::vector<float>(3, globalDiffuse);
        uniforms["specularColor"] = std::vector<float>(3, globalSpecular);
    }
}

std::string svbrdf::shaderCode(RenderBackEnd backEnd)
{
    // The defines carry the model index and shadow code chosen by setModel, so the text has to be
    // fetched again after another model is set.
    std::string defines = "#define MODEL " + std::to_string(m_modelIndex) + "\n#define SHADOWMODEL "
        + std::to_string(m_shadowCode) + "\n#define GLOBAL_CHROMA " + (m_channels == 1 ? "1" : "0")
        + "\n";
    if (backEnd == 1) {
        if (m_usePrefiltered)
            defines += "#define USE_PREFILTERED_ENVMAPS\n";
        defines += "#define NUM_GAUSSIANS " + std::to_string(numGaussians) + "\n";
        defines += "#define NUM_GAUSSIAN_ANGLES " + std::to_string(numGaussianAngles) + "\n";
        return legacyShaderPrelude() + defines + svbrdfShaderBody() + legacyBtfMain();
    }
    if (backEnd == 3) {
        std::string code = "#define NUM_POINT_LIGHTS 1\n#define NUM_DIR_LIGHTS   0\n"
                           "precision highp float;\n"
            + defines;
        // The three files are joined in this order behind the defines, each path passing through
        // shaderFileName. A file that cannot be read throws with its name instead of leaving a gap
        // in the shader.
        for (const char* file : { "common_gles.fsh", "svbrdf_gles.fsh", "btf_main_gles.fsh" }) {
            const std::string message = std::string("Error reading ") + file + "!";
            std::ifstream stream(std::filesystem::path(shaderFileName(file)), std::ios::binary);
            code += readWholeStream(stream, message.c_str());
        }
        return code;
    }
    return {};
}

} // namespace MIRAVEL::legacy::btfdecode
