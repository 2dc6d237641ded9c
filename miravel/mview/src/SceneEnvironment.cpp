#include <miravel/mview/CubeMapTexture.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/SceneEnvironment.h>

#include "NonFiniteValues.h"
#include "OffscreenContext.h"

#include <miravel/utils/Logger.h>

#include <lumf/resource/ColorSpec.h>

#include <ov/base/Error.h>
#include <ov/base/PathText.h>
#include <ov/color/SpectrumResampler.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace MIRAVEL::mview {

namespace {

/// The Gaussian angle (degrees) of the environment's finest cube-map level.
constexpr float kEnvironmentBaseAngle = 0.125f;

utils::ColorMetaData sRGBD65()
{
    utils::ColorMetaData metaData;
    metaData.colorSpace = lumf::resource::TrichromaticSpace::sRGB_D65();
    return metaData;
}

std::wstring cacheNameOf(const std::wstring& fileName, std::uint64_t hash)
{
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return fileName + L"." + std::wstring(digits, digits + 16);
}

/// True for NaN, infinite and finite values past the radiance bound.
bool isOutsideRadianceBound(float value)
{
    return !(std::abs(value) <= SceneEnvironment::kLargestRadiance);
}

/// Clamps the finite values past the radiance bound to it, keeping their
/// signs; returns how many there were.
std::uint64_t clampToRadianceBound(utils::Texture<float>& picture)
{
    constexpr float bound = SceneEnvironment::kLargestRadiance;
    std::uint64_t clamped = 0;
    float* values = picture.getData();
    for (std::uint64_t i = 0; i < picture.getElementCount(); ++i)
        if (std::abs(values[i]) > bound) {
            values[i] = std::copysign(bound, values[i]);
            ++clamped;
        }
    return clamped;
}

} // namespace

Vec3f environmentMeanColor(const utils::Texture<float>& picture)
{
    const std::uint64_t channels = picture.getChannels();
    if (channels > 3)
        throw ov::ErrorOf<std::invalid_argument>(
            "number of elements between begin and end do not match Matrix dimension");
    std::vector<double> sums(channels, 0.0);
    const std::uint64_t pixels = picture.getWidth() * picture.getHeight() * picture.getDepth();
    if (picture.getElementCount() == 0 || pixels == 0)
        return { 0.0f, 0.0f, 0.0f };
    const float* value = picture.getData();
    for (std::uint64_t i = 0; i < pixels; ++i)
        for (std::uint64_t c = 0; c < channels; ++c)
            sums[c] += *value++;
    for (double& sum : sums)
        sum /= double(pixels);
    if (channels == 3)
        return { float(sums[0]), float(sums[1]), float(sums[2]) };
    return { float(sums[0]), float(sums[0]), float(sums[0]) };
}

std::uint64_t environmentContentHash(const utils::Texture<float>& picture)
{
    std::uint64_t hash = 0;
    const float* values = picture.getData();
    for (std::uint64_t i = 0; i < picture.getElementCount(); ++i) {
        std::uint32_t word = 0;
        std::memcpy(&word, values + i, sizeof word);
        hash ^= std::uint64_t(word) + 0x9e3779b9u + (hash << 6) + (hash >> 2);
    }
    return hash;
}

SceneEnvironment::SceneEnvironment()
    : m_map(std::make_unique<CubeMapTexture>(kEnvironmentBaseAngle))
{
    setColorMetaData(sRGBD65());
}

SceneEnvironment::~SceneEnvironment() = default;

const ov::VectorXf& SceneEnvironment::wavelengths()
{
    static const ov::VectorXf values = ov::VectorXf::LinSpaced(176, 380.0f, 730.0f);
    return values;
}

void SceneEnvironment::reset()
{
    if (m_map->getId() != 0 && !OffscreenContext::currentContextIdentity()) {
        // Deleting the name needs its context: keep it for the next time
        // the scene has it current, and let the texture object forget it.
        m_queuedTextures.push_back(m_map->getId());
        m_map = std::make_unique<CubeMapTexture>(kEnvironmentBaseAngle);
    }
    m_map->release();
    m_fileName.clear();
    m_cacheName.clear();
    m_folder.clear();
}

void SceneEnvironment::releaseQueuedTextures()
{
    if (!m_queuedTextures.empty())
        glDeleteTextures(GLsizei(m_queuedTextures.size()), m_queuedTextures.data());
    m_queuedTextures.clear();
}

void SceneEnvironment::setEnvironmentMap(
    const TextureMetaData& environment, const std::filesystem::path& path)
{
    reset();
    utils::Texture<float> converted;
    if (environment.halfImage.getElementCount() != 0)
        converted = utils::Texture<float>(environment.halfImage.convertToFloat(0));
    const utils::Texture<float>& given
        = converted.getElementCount() != 0 ? converted : environment.floatImage;
    // One NaN or infinite value would make the mean colour, the lights and
    // all else derived from the picture non-finite: such values count as 0.
    // Finite values can overflow the float sums of the lights (the summed
    // area table, the centroids, the squared deviations) as well: past the
    // radiance bound they are clamped to it, which keeps those sums finite
    // for any picture that fits in memory.
    const float* values = given.getData();
    std::uint64_t nonFinite = 0;
    std::uint64_t clamped = 0;
    if (std::none_of(values, values + given.getElementCount(), isOutsideRadianceBound)) {
        m_map->setLatLong(given);
    } else {
        utils::Texture<float> bounded = given;
        nonFinite = detail::zeroNonFiniteValues(bounded.getData(), bounded.getElementCount());
        clamped = clampToRadianceBound(bounded);
        m_map->setLatLong(bounded);
    }
    const utils::Texture<float>& picture = m_map->getLatLong();
    m_meanColor = environmentMeanColor(picture);
    m_fileName = ov::path_to_wstring(path.filename());
    m_cacheName = cacheNameOf(m_fileName, environmentContentHash(picture));
    m_folder = ov::path_to_wstring(path.parent_path());
    const std::wstring shownName = ov::without_carried_bytes(m_fileName);
    if (nonFinite != 0) {
        MIRAVEL_LOG(utils::getGlobalLogger(), base::logging::Severity::warning)
            << L"Environment picture " << shownName << L": " << nonFinite
            << L" non-finite pixel values (NaN or infinite) counted as 0";
    }
    if (clamped != 0) {
        MIRAVEL_LOG(utils::getGlobalLogger(), base::logging::Severity::warning)
            << L"Environment picture " << shownName << L": " << clamped << L" pixel values beyond "
            << kLargestRadiance << L" in magnitude clamped to it";
    }
    setColorMetaData(environment);
}

void SceneEnvironment::setColorMetaData(const utils::ColorMetaData& metaData)
{
    m_colorData.set(metaData, wavelengths(), "invalid env. light color spec");
}

} // namespace MIRAVEL::mview
