#pragma once

#include <miravel/mview/Light.h>
#include <miravel/mview/SceneColorData.h>

#include <miravel/utils/ColorMetaData.h>

#include <ov/color/EigenFwd.h>

#include <Eigen/Core>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace lumf::resource {
class ColorSpec;
}

namespace MIRAVEL::utils {
template <typename T> class Texture;
}

namespace MIRAVEL::mview {

class CubeMapTexture;
class TextureMetaData;

/// The picture that lights a scene, with what is derived from it when it is
/// installed: its mean colour, the cache name under which its light cache
/// and prefiltered maps are stored, and its colour data for the scene's
/// spectral wavelengths. The scene owns one and calls it under its mutex.
class SceneEnvironment {
public:
    using MatrixXdR = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

    /// No picture, mean (1, 1, 1), the colour data of sRGB (D65).
    SceneEnvironment();
    ~SceneEnvironment();
    SceneEnvironment(const SceneEnvironment&) = delete;
    SceneEnvironment& operator=(const SceneEnvironment&) = delete;

    /// The largest magnitude of an installed pixel value: several hundred
    /// times the sun's luminance in cd/m², and small enough that the float
    /// sums over a picture's pixels (and their squares) stay finite.
    static constexpr float kLargestRadiance = 1e12f;

    /// Installs the picture of `environment` (its half picture converted to
    /// float when it has one) and its colour metadata. `path` only names
    /// the environment. NaN and infinite values are installed as 0, finite
    /// values past ±kLargestRadiance as that bound, each kind with a warning
    /// in the log that counts them. Throws ov::ErrorOf<std::invalid_argument> "number
    /// of elements between begin and end do not match Matrix dimension"
    /// for more than three channels (the picture installed, the names
    /// empty) and what setColorMetaData throws.
    void setEnvironmentMap(const TextureMetaData& environment, const std::filesystem::path& path);
    /// Copies the metadata and derives its colour specification, spectra
    /// and matrices at `wavelengths()`. Throws ov::ErrorOf<std::runtime_error>
    /// "invalid env. light color spec" when it gives no valid specification
    /// (the matrices then keep their values).
    void setColorMetaData(const utils::ColorMetaData& metaData);
    /// Drops the picture and the names. Without a current GL context the
    /// cube map's GL name is queued for `releaseQueuedTextures`.
    void reset();
    /// Deletes the queued GL names; needs the context they belong to.
    void releaseQueuedTextures();
    std::size_t queuedTextureCount() const { return m_queuedTextures.size(); }

    /// The spectral sampling of the environment's colour data: 380 nm to
    /// 730 nm in steps of 2 nm.
    static const ov::VectorXf& wavelengths();

    CubeMapTexture& getMap() { return *m_map; }
    const CubeMapTexture& getMap() const { return *m_map; }
    const Vec3f& getMeanColor() const { return m_meanColor; }
    const std::wstring& getFileName() const { return m_fileName; }
    /// The file name, a point and 16 hexadecimal digits of the pixel hash.
    const std::wstring& getCacheName() const { return m_cacheName; }
    const std::wstring& getFolder() const { return m_folder; }
    const utils::ColorMetaData& getColorMetaData() const { return m_colorData.metaData; }
    const boost::shared_ptr<const lumf::resource::ColorSpec>& getColorSpec() const
    {
        return m_colorData.colorSpec;
    }
    const Eigen::MatrixXd& getResampledSpectra() const { return m_colorData.resampledSpectra; }
    const ov::ColorMatrix& getToXYZ() const { return m_colorData.toXYZ; }
    const MatrixXdR& getSpectralTransform() const { return m_colorData.spectralTransform; }
    const MatrixXdR& getSystemResponse() const { return m_colorData.systemResponse; }
    const SceneColorData& getColorData() const { return m_colorData; }

private:
    std::unique_ptr<CubeMapTexture> m_map;
    std::vector<unsigned int> m_queuedTextures;
    Vec3f m_meanColor { 1.0f, 1.0f, 1.0f };
    std::wstring m_fileName;
    std::wstring m_cacheName;
    std::wstring m_folder;
    SceneColorData m_colorData;
};

/// The mean of each channel over the pixels; (m0, m0, m0) for one or two
/// channels, (0, 0, 0) without pixels. Throws for more than three channels.
Vec3f environmentMeanColor(const utils::Texture<float>& picture);
/// The pixel hash of the cache name over the float bit patterns.
std::uint64_t environmentContentHash(const utils::Texture<float>& picture);

} // namespace MIRAVEL::mview
