#pragma once

#include <miravel/mview/Matrix3.h>

#include <miravel/utils/ColorMetaData.h>

#include <Eigen/Core>

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace lumf::resource {
class ColorSpec;
class PreviewImage;
} // namespace lumf::resource

namespace MIRAVEL::utils {
class ProgressListener;
}

namespace MIRAVEL::mview {

class Camera;
class GLTexture;
class Material;
class Scene;
class SceneObject;
struct RenderSettings;

/// Observer of a material; never registered by the renderer itself.
class MaterialListener {
public:
    virtual ~MaterialListener() = default;
    virtual void materialChanged(Material& material) = 0;
    virtual void nameChanged(Material& material, const std::wstring& oldName) = 0;
    virtual void physicalSizeChanged(Material& material) = 0;
};

/// The base of every renderer material: name, physical size and texture
/// offset in millimetres, the colour metadata of its data with the derived
/// camera-to-XYZ matrix and three spectral caches (filled on first use, not
/// keyed by the wavelengths), the GL textures it owns and its listeners;
/// and the GL life cycle (prepare, activate around each draw, deactivate,
/// unprepare) on the GL thread. No lock of its own: used under the scene's
/// mutex or by one thread.
class Material {
public:
    /// Data types of the colour metadata.
    enum ColorDataType : int { Reflectance = 0, Emission = 1 };
    using MatrixXfR = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    using MatrixXdR = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

    Material();
    virtual ~Material();
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    virtual std::wstring getName() const { return m_name; }
    /// Stores the name and tells the listeners; the current name notifies
    /// nobody.
    void setName(const std::wstring& name);
    /// A new material of the same class with the same properties (see
    /// copyPropertiesTo), no listeners and no registered textures.
    virtual std::shared_ptr<Material> clone() const = 0;

    /// Width and height in millimetres.
    virtual std::array<float, 2> getPhysicalSize() const { return m_physicalSize; }
    void setPhysicalSize(const std::array<float, 2>& size) { m_physicalSize = size; }
    std::array<float, 2> getTextureOffset() const { return m_textureOffset; }
    void setTextureOffset(const std::array<float, 2>& offset) { m_textureOffset = offset; }
    virtual bool isPreviewBottomUp() const { return false; }

    virtual bool isTransparent() const { return false; }
    virtual bool hasAlpha() const { return false; }
    virtual bool hasTransmission() const { return false; }
    virtual bool isVolumetric() const { return false; }
    virtual bool isOpaque() const { return !isTransparent(); }
    virtual bool hasDisplacement() const { return false; }
    virtual float getDisplacementScale() const { return 0.0f; }
    /// Adds "#define DISPLACEMENT_MOD_NORMALS" to the displaced stages.
    virtual bool displacementModifiesNormals() const { return true; }

    /// Millimetres on the material to texture coordinates (row-major):
    /// 1/width and 1/height (negated unless bottom-up) on the diagonal, the
    /// offsets over the size in the last column.
    Matrix3f getTextureTransform() const;

    /// Copies the metadata, derives cameraToXYZ for the data type and
    /// empties the three caches.
    void setColorMetaData(const utils::ColorMetaData& metaData, int dataType);
    const utils::ColorMetaData& getColorMetaData() const { return m_colorMetaData; }
    int getColorDataType() const { return m_colorDataType; }
    /// Camera values to XYZ (row vectors).
    const Matrix3f& getCameraToXYZ() const { return m_cameraToXYZ; }

    /// Material colours to render space (row vectors): cameraToXYZ times
    /// the inverse of the settings' colour matrix; zero when that matrix is
    /// singular.
    virtual Matrix3f getColorTransform(const RenderSettings& settings) const;
    virtual const MatrixXfR& getSpectralTransform(const ov::VectorXf& wavelengths);
    virtual const MatrixXdR& getSystemResponse(const ov::VectorXf& wavelengths);
    /// The metadata's material spectra resampled to the wavelengths (one
    /// spectrum per row).
    virtual const MatrixXdR& getResampledSpectra(const ov::VectorXf& wavelengths);
    /// The colour specification of the material's values: the metadata's
    /// for reflectance, named "custom" when the metadata names none.
    virtual boost::shared_ptr<const lumf::resource::ColorSpec> getColorSpace() const;

    /// The CPU value: one value per channel of getColorSpace into
    /// `colorOut`, the coverage into `alphaOut` unless null. Directions are
    /// unit vectors in the tangent frame (+z along the normal); bit 0 of
    /// `flags` asks for the spatially uniform answer where there is one.
    virtual void evaluate(float* colorOut, float* alphaOut,
        const std::array<float, 3>& viewDirection, const std::array<float, 3>& lightDirection,
        const std::array<float, 2>& texCoord, int flags) const = 0;
    /// How many values evaluate writes into `colorOut`: the channels of
    /// getColorSpace, unless the material's own data holds another count
    /// (a picture with an alpha channel, values read from a scene file).
    virtual std::uint64_t getEvaluatedChannelCount() const;
    /// Projects evaluate (flags 1, texture coordinate (0, 0)) for one view
    /// direction over light directions onto `bands` bands of spherical
    /// harmonics: `channels` lists of bands^2 coefficients. The lower
    /// hemisphere counts as zero.
    void projectToSphericalHarmonics(int bands, const std::array<float, 3>& viewDirection,
        std::vector<std::vector<float>>& coefficients, int thetaSteps, int phiSteps,
        int channels) const;

    /// Copies the base properties (name, default flag, size, offset,
    /// colour data with its caches, colour scale) into `target`, which ends
    /// with no textures, no listeners and no pending preparation.
    void copyPropertiesTo(Material& target) const;

    /// The scene file's material base block (MaterialBlock.cpp); classes
    /// append their own block after it. `skipData` and `options` are for
    /// those class blocks.
    virtual void write(std::ostream& stream, utils::ProgressListener* progress);
    virtual void read(
        std::istream& stream, utils::ProgressListener* progress, bool skipData, int options);

    /// The GL textures the material owns (registered by subclasses).
    const std::set<GLTexture*>& getTextures() const { return m_textures; }
    /// Releases every texture's GL name, with its host copy when asked.
    void releaseTextures(bool freeHostCopies);

    void addListener(MaterialListener* listener) { m_listeners.push_back(listener); }
    const std::vector<MaterialListener*>& getListeners() const { return m_listeners; }
    void notifyChanged();
    void notifyPhysicalSizeChanged();

    virtual void prePrepareGL(const RenderSettings& settings, Scene& scene);
    virtual void prepareGL(const RenderSettings& settings, Scene& scene);
    /// Sets the program up for drawing `object`; `textureUnit` is the next
    /// free texture unit (in/out).
    virtual void activate(
        const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit);
    virtual void deactivate();
    virtual void unprepareGL();

    /// Marks the scene's default material.
    bool isDefault = false;

    /// A preview picture of `widthPixel` x `heightPixel` showing
    /// `widthMm` x `heightMm` of the surface from straight above, lit by a
    /// lamp at height 1 over its middle: one evaluate per pixel, rows from
    /// the top unless isPreviewBottomUp (MaterialPreview.cpp). Null without
    /// a colour specification; evaluate's exceptions pass through.
    virtual std::shared_ptr<lumf::resource::PreviewImage> computePreviewImage(
        int widthPixel, int heightPixel, double widthMm, double heightMm);

    /// Multiplies the material colour in the shader ("v3_tweak_color").
    std::array<float, 3> colorScale { 1.0f, 1.0f, 1.0f };
    /// Set when the material must be prepared again (and its shader code
    /// regenerated); cleared by prepareGL.
    bool needsPreparation = false;

protected:
    /// The cache behind getSpectralTransform, for subclasses whose spectral
    /// transform comes from elsewhere than the colour metadata.
    MatrixXfR& spectralTransformCache() { return m_spectralTransformCache; }

    /// Subclasses register the textures they own.
    std::set<GLTexture*> m_textures;

private:
    std::wstring m_name;
    std::array<float, 2> m_physicalSize { 100.0f, 100.0f };
    std::array<float, 2> m_textureOffset { 0.0f, 0.0f };
    utils::ColorMetaData m_colorMetaData;
    int m_colorDataType = Reflectance;
    Matrix3f m_cameraToXYZ;
    MatrixXfR m_spectralTransformCache;
    MatrixXdR m_systemResponseCache;
    MatrixXdR m_resampledSpectraCache;
    std::vector<MaterialListener*> m_listeners;
};

} // namespace MIRAVEL::mview
