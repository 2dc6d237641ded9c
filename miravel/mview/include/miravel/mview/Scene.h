#pragma once

#include <miravel/mview/Light.h>
#include <miravel/mview/MaterialCollection.h>
#include <miravel/mview/Matrix3.h>
#include <miravel/mview/SceneObjectCollection.h>

#include <ov/color/EigenFwd.h>

#include <Eigen/Core>

#include <array>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace MIRAVEL::utils {
class ProgressListener;
}

namespace MIRAVEL::mview {

class Camera;
class CubeMapTexture;
class GLTexture;
class Material;
class SimpleShaderProgram;
class ScreenAlignedQuad;
struct EnvironmentPicture;
class SceneObject;
class SelectionRendering;
class ShadowMap;
class ShadowMappingTechnique;
struct RenderSettings;

/// The scene a frame draws. So far what the frame calls: the multisample
/// count, the render lists' transparency, the background and the passes
/// over the render lists; subclasses draw their objects. The scene's mutex
/// guards each call of its own.
class Scene {
public:
    /// Pass kinds of drawObjects.
    enum PassKind : int { Opaque = 1, Transparent = 2, TransparentDepth = 4 };
    /// Light counts in the order point, spot, surfel, quad, directional.
    using LightCounts = std::array<std::uint64_t, 5>;
    /// A shadow map's light: kind (0 point .. 4 directional) and index.
    using ShadowMapKey = std::pair<int, std::uint64_t>;

    Scene();
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// Negative: multisampling not configured (a scene never prepared).
    int getNumMultisamples() const;
    /// Stores the count; a change marks the scene for re-preparation.
    void setNumMultisamples(int samples);
    bool needsPreparation() const;

    /// True when the render lists hold transparent entries.
    bool needsTransparencyPass() const;
    bool usesOrderedColoredTransparency() const;

    /// The environment picture drawn behind the scene and lighting it (null
    /// for none); its cube map is made by the next prepareGL.
    void setEnvironmentMap(
        std::shared_ptr<const EnvironmentPicture> picture, const std::wstring& path);
    /// The colour of the brightest directional light, or the environment's
    /// mean colour when there is none (black without either).
    Vec3f getBrightestLightColor(const RenderSettings& settings) const;

    /// Adds an object (drawn with its material).
    void addObject(std::shared_ptr<SceneObject> object);
    /// Adds the material under a name no other material of the scene has;
    /// null and a material already held are ignored.
    void addMaterial(std::shared_ptr<Material> material);
    /// The collections; change them under the scene's mutex only.
    MaterialCollection& getMaterials() { return m_materials; }
    const MaterialCollection& getMaterials() const { return m_materials; }
    SceneObjectCollection& getObjects() { return m_objects; }
    const SceneObjectCollection& getObjects() const { return m_objects; }
    /// Releases the GL objects and removes every object, material and light.
    void clear(bool keepEnvironment);
    /// The strategy of the selection outline, made by prePrepareGL.
    std::shared_ptr<SelectionRendering> getSelectionRendering() const;

    /// Pre-prepares environment, lights, objects and materials and makes
    /// the selection rendering the settings choose; throws on failure.
    /// `progress` may be null.
    virtual void prePrepareGL(
        const RenderSettings& settings, utils::ProgressListener* progress, bool preparationThread);
    /// Builds the scene's GL objects in the current context (every
    /// object's material, the outline material); throws on failure. Clears
    /// the need for preparation.
    virtual void prepareGL(const RenderSettings& settings, utils::ProgressListener* progress,
        bool preparationThread, bool force);
    /// Deletes the scene's GL objects (materials, meshes, the selection
    /// rendering); the scene needs preparation again.
    void releaseGL();

    /// Rebuilds the opaque and transparent render lists.
    virtual void updateRenderLists();
    /// Covers every pixel of the bound target: black without an environment.
    void drawBackground(const Camera& camera);
    /// Draws the entries of `passKind` (bits of PassKind); `texture` is
    /// handed to the materials (the opaque depth in the unordered
    /// transparent pass).
    virtual void drawObjects(const Camera& camera, int passKind, const GLTexture* texture);
    /// Outlines the selected entries.
    virtual void drawSelection(const Camera& camera);

    /// The sizes of the typed light lists.
    LightCounts getLightCounts() const;
    /// The typed light lists, taken under one lock: counts and lights agree
    /// even while another thread adds or removes lights.
    struct LightSnapshot {
        LightCounts counts {};
        std::array<std::vector<std::shared_ptr<const Light>>, 5> lights;
    };
    LightSnapshot getLightSnapshot() const;
    /// Adds the light to the list of its kind.
    void addLight(std::shared_ptr<const Light> light, bool notify = true);
    /// Removes the light from the list of its kind; false when absent.
    bool removeLight(const std::shared_ptr<const Light>& light);
    /// (0, 0, 0) unless exactly three values are stored.
    Vec3f getAmbientRadiance() const;
    /// The bounding box of the objects: minimum and maximum corners.
    std::pair<Vec3f, Vec3f> getBoundingBox() const;
    /// Where the environment was captured: the origin.
    virtual Vec3f getEnvironmentPosition() const { return {}; }
    /// The scene's lines of "#define" for generated fragment programs.
    virtual void getShaderDefines(const RenderSettings& settings, std::ostream& out) const;
    /// The lights that have shadow maps, ordered by kind and index.
    std::set<ShadowMapKey> getShadowMapKeys() const;
    /// The shadow maps of one kind in key order; a map's position is its
    /// shadow index in the generated code. The scene keeps the maps alive.
    std::vector<ShadowMap*> shadowMapsByType(int kind) const;
    /// The shadow mapping of a light kind; null when the kind has none.
    std::shared_ptr<ShadowMappingTechnique> getShadowMappingTechnique(int kind) const;
    /// The spherical-harmonics coefficients of the environment, one list
    /// per colour channel (three when SH lighting is available).
    std::vector<std::vector<float>> getSHChannels() const;
    /// GLSL inserted into every generated fragment program.
    std::string getLightingCode() const;
    /// The GL name of the environment cube map, 0 for none.
    unsigned int getEnvironmentCubeMap() const;
    /// Light colours to render space: the stored light matrix for the
    /// lighting chosen by the settings times the inverse of their colour
    /// matrix.
    Matrix3f getEnvironmentColorMatrix(const RenderSettings& settings) const;
    /// The pseudo-spectral light matrix for the lighting the settings
    /// choose; possibly empty.
    Eigen::MatrixXd getPseudoSpectralLightMatrix(const RenderSettings& settings) const;
    /// The light spectra (one per row) behind that matrix; possibly empty.
    Eigen::MatrixXd getPseudoSpectralLightTable(const RenderSettings& settings) const;
    /// The spectral basis of pseudo-spectral rendering: the wavelengths and
    /// the observer's three colour-matching functions over them (3 x n).
    struct SpectralBasis {
        ov::VectorXf wavelengths;
        Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor> observer;
    };
    SpectralBasis getSpectralBasis() const;

protected:
    /// The environment picture resampled into a GL cube map.
    void makeEnvironmentCubeMap();

    mutable std::recursive_mutex m_mutex;
    int m_numMultisamples = -1;
    bool m_needsPreparation = true;
    bool m_hasTransparentEntries = false;
    bool m_orderedColoredTransparency = false;
    SceneObjectCollection m_objects;
    MaterialCollection m_materials;
    std::shared_ptr<SelectionRendering> m_selection;
    std::shared_ptr<const EnvironmentPicture> m_environment;
    std::unique_ptr<CubeMapTexture> m_environmentTexture;
    std::unique_ptr<SimpleShaderProgram> m_backgroundProgram;
    std::unique_ptr<ScreenAlignedQuad> m_backgroundQuad;
    bool m_drawEnvironmentBackground = false;
    Matrix3f m_backgroundColorMatrix = identityMatrix3f();
    std::array<std::vector<std::shared_ptr<const Light>>, 5> m_lights;
    std::vector<float> m_ambientRadiance;
    Vec3f m_boundingBoxMin {};
    Vec3f m_boundingBoxMax {};
    std::map<ShadowMapKey, std::shared_ptr<ShadowMap>> m_shadowMaps;
    std::array<std::shared_ptr<ShadowMappingTechnique>, 5> m_shadowTechniques;
    std::vector<std::vector<float>> m_shChannels;
    std::string m_lightingCode;
    unsigned int m_environmentCubeMap = 0;
    /// Light-to-XYZ matrices of the point lights and of the environment.
    std::array<Matrix3f, 2> m_lightColorMatrices { identityMatrix3f(), identityMatrix3f() };
    std::array<Eigen::MatrixXd, 2> m_pseudoSpectralLightMatrices;
    std::array<Eigen::MatrixXd, 2> m_pseudoSpectralLightTables;
    SpectralBasis m_spectralBasis;
};

} // namespace MIRAVEL::mview
