#pragma once

#include <miravel/mview/Light.h>
#include <miravel/mview/MaterialCollection.h>
#include <miravel/mview/Matrix3.h>
#include <miravel/mview/SceneObjectCollection.h>

#include <ov/color/EigenFwd.h>

#include <Eigen/Core>

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace MIRAVEL::utils {
class ColorMetaData;
class ProgressListener;
} // namespace MIRAVEL::utils

namespace MIRAVEL::mview {

class Camera;
class CubeMapTexture;
struct SceneInfo;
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
    /// The kinds of the typed light lists; None marks a disabled light.
    enum LightType : int { Point = 0, Spot = 1, Surfel = 2, Quad = 3, Directional = 4, None = 5 };
    /// Where an enabled light sits: its type list and its position there.
    struct LightHandle {
        int type = None;
        std::int64_t index = 0;
        auto operator<=>(const LightHandle&) const = default;
    };
    /// A light the user added (or one taken from the environment), enabled
    /// or not.
    struct LightEntry {
        LightHandle handle;
        std::shared_ptr<const Light> light;
    };
    /// Corners (minimum, maximum).
    using Bounds = std::array<Vec3f, 2>;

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
    /// Releases the GL objects and removes every object, material, the
    /// selection and the environment lights; the user's lights too when
    /// `removeLights` is set.
    void clear(bool removeLights);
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
    LightCounts getNumLightsPerType() const;
    /// The typed light lists, taken under one lock: counts and lights agree
    /// even while another thread adds or removes lights.
    struct LightSnapshot {
        LightCounts counts {};
        std::array<std::vector<std::shared_ptr<const Light>>, 5> lights;
    };
    LightSnapshot getLightSnapshot() const;

    /// The one change of the typed lists. Enabling a disabled handle appends
    /// the light to the list of its type (a light of no known type stays
    /// disabled) and points the handle there. Disabling an enabled handle
    /// erases the light from its list, moves the later lights' handles (of
    /// the user's and the environment's entries) and shadow maps down by
    /// one, queues its own map for release and marks the handle None.
    /// Anything else leaves all as it is. Callers hold the scene mutex.
    void setLight(LightHandle& handle, const std::shared_ptr<const Light>& light, bool enable);
    /// Appends an entry for the light, enabled or not; returns its position
    /// among the user's lights. The scene needs preparation.
    std::uint64_t addLight(std::shared_ptr<const Light> light, bool enable = true);
    /// Throws std::out_of_range "invalid vector subscript" for a position
    /// not below getNumLights().
    void setLightEnabled(std::uint64_t position, bool enable);
    /// Puts `light` into the entry at `position` (and, when enabled, into
    /// its typed list). Throws std::out_of_range "invalid vector subscript"
    /// for a position out of range and std::runtime_error "Overwriting light
    /// with object of wrong type" for an enabled entry and a light of
    /// another type (the entry then holds the new light, the typed list the
    /// old one). A light that stops casting shadows loses its map; one that
    /// starts casting while shadows are on needs preparation.
    void replaceLight(std::uint64_t position, std::shared_ptr<const Light> light);
    /// The enabled light of `handle`; the handle must be valid.
    std::shared_ptr<const Light> getLight(const LightHandle& handle) const;
    /// The light and handle of the user's entry `position`, which must be
    /// below getNumLights().
    std::shared_ptr<const Light> getLightAt(std::uint64_t position) const;
    LightHandle getLightHandleAt(std::uint64_t position) const;
    std::uint64_t getNumLights() const;
    /// Removes the user's entry holding `light` (disabling it first); false
    /// when no entry holds it.
    bool removeLight(const std::shared_ptr<const Light>& light);
    /// Disables and drops every user light with its shadow map; directional
    /// maps stay while environment lights cast shadows.
    void removeAllLights();
    /// Replaces the lights taken from the environment: the former ones are
    /// removed, the new ones enabled in order as directional lights; the
    /// first `shadowCount` of them cast shadows.
    void setEnvironmentLights(
        const std::vector<std::shared_ptr<const Light>>& lights, std::uint64_t shadowCount);
    /// Disables and drops the environment lights, with their shadow maps
    /// when they cast shadows.
    void removeEnvironmentLights();
    std::vector<LightEntry> getEnvironmentLights() const;
    std::uint64_t getEnvironmentShadowLightCount() const;
    /// (0, 0, 0) unless exactly three values are stored.
    Vec3f getAmbientRadiance() const;
    /// The bounding box of the objects: minimum and maximum corners.
    std::pair<Vec3f, Vec3f> getBoundingBox() const;
    /// The boxes of the shadow-casting objects and of the objects with the
    /// bounds flag.
    Bounds getShadowCasterBounds() const;
    Bounds getFlaggedBounds() const;
    /// Radius of the sphere the environment is drawn on: ten times the
    /// farther corner of the objects' box from the origin, 5000 without
    /// objects.
    float getEnvironmentSphereRadius() const;
    /// Recomputes the three boxes from the objects' boxes in world space;
    /// without objects they are [-1, 1] on every axis.
    void updateBounds();

    /// Selection: the objects' selected flags follow.
    void selectObject(const std::shared_ptr<SceneObject>& object);
    void deselectObject(const std::shared_ptr<SceneObject>& object);
    void clearSelection();
    std::vector<std::shared_ptr<SceneObject>> getSelectedObjects() const;
    /// Takes the object out of the scene and the selection; its GL objects
    /// are released by the next preparation or releaseGL.
    void removeObject(const std::shared_ptr<SceneObject>& object);
    /// Takes the material out of the collection; released as above.
    void removeMaterial(const std::shared_ptr<Material>& material);
    /// Releases the removed objects and materials; `messages` (may be null)
    /// hears of each. Needs the scene's context.
    void releaseRemovedItems(std::ostream* messages);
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
    /// Makes the point, spot and directional techniques with maps of
    /// `mapSize`, unless they exist (releaseGL drops them). GL thread.
    void createShadowTechniques(int mapSize);
    /// Makes a map for every enabled light that casts shadows and has a
    /// technique, when the settings have shadows; the former maps go. GL
    /// thread.
    void assignShadowMaps(const RenderSettings& settings);
    /// The lighting code of the generated programs: the basics, with
    /// shadows each technique's lookup for its maps, the shadow weighting
    /// and the per-light calculations.
    void assembleLightingCode(const RenderSettings& settings);
    /// The lookup function of a light type's technique; empty without.
    std::string getShadowFunctionName(int type) const;
    /// Moves the map of exactly this light, if any, to the release queue.
    void releaseLightShadowMap(const LightHandle& handle);
    /// Moves every map of the type to the release queue.
    void releaseShadowMapsOfType(int type);
    /// Maps waiting for the next preparation or releaseGL to delete them.
    std::uint64_t getNumShadowMapsToRelease() const;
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
    Matrix3f getLightToRenderSpaceMatrix(const RenderSettings& settings) const;
    /// The system response of the lights' colour space for the lighting
    /// the settings choose (the pseudo-spectral light matrix); possibly
    /// empty.
    Eigen::MatrixXd getLightSystemResponse(const RenderSettings& settings) const;
    /// The light spectra (one per row) behind that matrix; possibly empty.
    Eigen::MatrixXd getLightSpectra(const RenderSettings& settings) const;
    /// The spectral basis of pseudo-spectral rendering: the wavelengths and
    /// the observer's three colour-matching functions over them (3 x n).
    struct SpectralBasis {
        ov::VectorXf wavelengths;
        Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor> observer;
    };
    SpectralBasis getSpectralBasis() const;

    // --- what scene files hold beyond objects and materials (SceneFileState.cpp)
    std::wstring getDisplayName() const;
    void setDisplayName(const std::wstring& name);
    /// The version the last read file had, and the one the writer writes.
    std::uint32_t getFileVersion() const;
    void setFileVersion(std::uint32_t version);
    /// Version 5, the one a new scene has.
    void resetFileVersion();
    std::shared_ptr<const EnvironmentPicture> getEnvironmentPicture() const;
    std::wstring getEnvironmentPath() const;
    /// sRGB with a D65 white until set.
    utils::ColorMetaData getEnvironmentColorMetaData() const;
    void setEnvironmentColorMetaData(const utils::ColorMetaData& metaData);
    /// Releases the GL state and reads the scene file at `path` into this
    /// scene; throws "Cannot open <path>" when it cannot be opened.
    void load(const std::filesystem::path& path, SceneInfo& sceneInfo,
        utils::ProgressListener* progress, int options);
    std::recursive_mutex& getMutex() const { return m_mutex; }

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
    std::wstring m_environmentPath;
    std::shared_ptr<const utils::ColorMetaData> m_environmentColorMetaData;
    std::wstring m_displayName;
    std::uint32_t m_fileVersion = 5;
    std::unique_ptr<CubeMapTexture> m_environmentTexture;
    std::unique_ptr<SimpleShaderProgram> m_backgroundProgram;
    std::unique_ptr<ScreenAlignedQuad> m_backgroundQuad;
    bool m_drawEnvironmentBackground = false;
    Matrix3f m_backgroundColorMatrix = identityMatrix3f();
    std::array<std::vector<std::shared_ptr<const Light>>, 5> m_lights;
    std::vector<LightEntry> m_lightEntries;
    std::vector<LightEntry> m_environmentLights;
    std::uint64_t m_environmentShadowLightCount = 0;
    std::set<std::shared_ptr<SceneObject>, std::owner_less<>> m_selectedObjects;
    std::set<std::shared_ptr<SceneObject>, std::owner_less<>> m_removedObjects;
    std::set<std::shared_ptr<Material>, std::owner_less<>> m_removedMaterials;
    bool m_ambientOcclusionDirty = true;
    bool m_shadowsPrepared = false;
    std::vector<float> m_ambientRadiance;
    Vec3f m_boundingBoxMin {};
    Vec3f m_boundingBoxMax {};
    Bounds m_shadowCasterBounds {};
    Bounds m_flaggedBounds { { { 3.4028235e38f, 3.4028235e38f, 3.4028235e38f },
        { -3.4028235e38f, -3.4028235e38f, -3.4028235e38f } } };
    float m_environmentSphereRadius = 5000.0f;
    bool m_environmentSphereDirty = true;
    std::map<ShadowMapKey, std::shared_ptr<ShadowMap>> m_shadowMaps;
    std::vector<std::shared_ptr<ShadowMap>> m_shadowMapsToRelease;
    std::array<std::shared_ptr<ShadowMappingTechnique>, 5> m_shadowTechniques;
    std::array<std::string, 5> m_shadowFunctionNames;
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
