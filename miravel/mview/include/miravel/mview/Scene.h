#pragma once

#include <miravel/mview/Light.h>
#include <miravel/mview/MaterialCollection.h>
#include <miravel/mview/Matrix3.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/SceneObjectCollection.h>

#include <ov/color/EigenFwd.h>

#include <Eigen/Core>

#include <array>
#include <atomic>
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

namespace ov {
class ProgressListener;
}

namespace MIRAVEL::utils {
class ColorMetaData;
class ProgressListener;
} // namespace MIRAVEL::utils

namespace MIRAVEL::mview {

class Camera;
struct CameraRay;
class CubeMapTexture;
class DiffuseMaterial;
struct SceneInfo;
class GLTexture;
class Material;
class SimpleShaderProgram;
struct EnvironmentPicture;
class PrefilteredEnvironmentMaps;
class SceneEnvironment;
struct SceneColorData;
class TextureMetaData;
class TriangleMeshObject;
class SceneObject;
class SelectionRendering;
class ShadowMap;
class ShadowMappingTechnique;
class ShadowProgramBinder;
struct SurfacePoint;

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

    /// The multisample count asked for: 8 until set.
    int getRequestedMultisamples() const;
    /// The count the frames and the material programs use: what the context
    /// of the last preparation supports of the requested count
    /// (getSupportedNumMultisamples). Negative: multisampling not
    /// configured, as in a scene never prepared; frames are then refused.
    int getEffectiveMultisamples() const;
    /// Stores the requested count; a change marks the scene for
    /// re-preparation, which makes it effective.
    void setNumMultisamples(int samples);
    bool needsPreparation() const;

    /// True when the last pre-preparation found a visible object whose
    /// material is volumetric or has transmission.
    bool needsTransparencyPass() const;
    bool usesOrderedColoredTransparency() const;
    /// Bits of hasTransparencyOfKind's flags.
    enum TransparencyKind : int { Transmitting = 1, Volumetric = 2 };
    /// True when a visible object with a material has a material that
    /// answers hasTransmission (with the Transmitting bit) or isVolumetric
    /// (with the Volumetric bit). Takes no lock: the caller holds the
    /// scene's mutex or owns the scene alone.
    bool hasTransparencyOfKind(int flags) const;

    /// Installs the environment picture drawn behind the scene and lighting
    /// it, with its colour metadata (SceneEnvironment::setEnvironmentMap):
    /// the prefiltered maps, the SH projection and the environment lights
    /// of the former one are dropped and made again by the next
    /// preparation. `path` only names it (its caches). Needs the scene's GL
    /// context when a cube map of the former one was uploaded.
    void setEnvironmentMap(const TextureMetaData& environment, const std::filesystem::path& path);
    /// The same for a bare float picture; null for none.
    void setEnvironmentMap(
        std::shared_ptr<const EnvironmentPicture> picture, const std::wstring& path);
    /// The environment with its derived names, mean and colour data.
    const SceneEnvironment& getEnvironment() const { return *m_sceneEnvironment; }
    /// Where the environment-light caches go: "envl_cache" in the working
    /// folder the scene was made in.
    const std::filesystem::path& getLightCacheFolder() const { return m_lightCacheFolder; }
    /// Where the next environment's light caches go; the folder is made
    /// when the first cache is written.
    void setLightCacheFolder(const std::filesystem::path& folder) { m_lightCacheFolder = folder; }
    /// Replaces the environment lights by `lightCount` lights cut from the
    /// environment (none without a picture), the first min(lightCount,
    /// shadowCount) casting shadows; unchanged counts keep them. Read from
    /// and written to the light cache.
    void computeLightsFromEnvironment(
        std::uint64_t lightCount, std::uint64_t shadowCount, ov::ProgressListener* progress);
    /// Records that a material of this preparation needs the prefiltered
    /// environment map of `kind` and computes it (or reads its cache files)
    /// unless the scene holds it. Called from the materials' prePrepareGL.
    void requestPrefilteredEnvironmentMap(int kind, ov::ProgressListener* progress);
    /// Projects every channel of the environment picture (shrunk to 512 x
    /// 256 when larger) onto `levels` bands of spherical harmonics. Throws
    /// "Empty image given to SphericalHarmonics::projectLatLong" without a
    /// picture.
    void projectEnvironmentSH(int levels);
    /// Throws ov::ErrorOf<std::runtime_error> "Prefiltered environment map
    /// <kind> requested, but it was not prepared" when it is not held.
    CubeMapTexture& getPrefilteredEnvironmentMap(int kind) const;
    /// The mean light colour in XYZ: with environment lighting the
    /// environment's mean colour, else the mean over the user's lights
    /// (enabled or not; one without three colour values counts as black),
    /// each through its light kind's camera-to-XYZ matrix.
    Vec3f getMeanLightColor(const RenderSettings& settings) const;
    /// With environment lighting and environment lights: the colour of the
    /// first of those with the largest component sum, through the
    /// environment's camera-to-XYZ matrix, the inverse of the settings'
    /// colour matrix and that matrix again. Otherwise getMeanLightColor.
    Vec3f getBrightestLightColor(const RenderSettings& settings) const;
    /// The tone mapping's white balance for the brightest light
    /// (whiteBalanceMatrix of WhiteBalance.h): its colour adapted to D65 with
    /// `adapt`, divided by its colour sum with `normalize`.
    Matrix3f computeWhiteBalanceMatrix(
        const RenderSettings& settings, bool adapt, bool normalize) const;
    /// Colour data of the environment's and of the point lights' colour
    /// space, as SceneColorData::set: they give the light-to-render-space
    /// matrices, the light spectra and system responses. A new scene has
    /// sRGB (D65) for both. Throw ov::ErrorOf<std::runtime_error> "invalid
    /// env. light color spec" or "invalid point light color spec" without a
    /// valid colour specification (the metadata and spectra then replaced,
    /// the matrices kept).
    void setEnvironmentColorMetaData(const utils::ColorMetaData& metaData);
    void setPointLightColorMetaData(const utils::ColorMetaData& metaData);
    const SceneColorData& getPointLightColorData() const { return *m_pointLightColorData; }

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
    /// The rotation (row-major) and offset that place the whole scene in
    /// the world: identity and zero for a new scene.
    Matrix3f getSceneRotation() const;
    Vec3f getSceneOffset() const;
    void setSceneRotation(const Matrix3f& rotation);
    void setSceneOffset(const Vec3f& offset);
    /// Column-major 4 x 4: the rotation in the upper 3 x 3, the offset in the
    /// last column.
    std::array<float, 16> getSceneTransform() const;
    /// The visible object that the ray (origin and direction in the world
    /// frame) hits nearest within [tMin, tMax], with `hit` filled in the
    /// world frame; null, `hit` untouched, when it hits none.
    std::shared_ptr<SceneObject> pickObject(
        const CameraRay& ray, SurfacePoint& hit, float tMin, float tMax) const;
    /// Releases the GL objects and removes every object, material, the
    /// selection and the environment lights; the user's lights too when
    /// `removeLights` is set.
    void clear(bool removeLights);
    /// The strategy of the selection outline, made by prePrepareGL.
    std::shared_ptr<SelectionRendering> getSelectionRendering() const;

    /// The first phase of preparation: transparency flags, environment
    /// lights, the objects, then their materials (all of the collection
    /// unless `onlyUsedMaterials`), which request their prefiltered maps;
    /// the selection rendering the settings choose and, with objects, the
    /// default material. `progress` may be null. Passes every exception on.
    virtual void prePrepareGL(
        const RenderSettings& settings, utils::ProgressListener* progress, bool onlyUsedMaterials);
    /// The second phase, in the current context: shadow maps, lighting
    /// code, the objects (one that throws is logged and skipped), the
    /// collection's materials (only the used ones with
    /// `onlyUsedMaterials`; the textures of the others released with
    /// `releaseUnusedMaterials`), the outline and default materials and the
    /// requested prefiltered maps; then the settings are kept as the
    /// prepared ones. Throws ov::ErrorOf<std::runtime_error> "Error: The
    /// given scene objects cannot be rendered" before any material when
    /// every object failed, PreparedWithErrors (SceneHelpers.h) "Some scene
    /// objects cannot be rendered" at the end when some did (the need for preparation then
    /// stays). Clears the need for preparation.
    virtual void prepareGL(const RenderSettings& settings, utils::ProgressListener* progress,
        bool releaseUnusedMaterials, bool onlyUsedMaterials);
    /// True while a preparation phase runs or a scene file is read; read
    /// without the scene's lock.
    bool isBusy() const { return m_busy.load(); }
    /// The settings of the last preparation that got through its materials.
    RenderSettings getPreparedSettings() const;
    /// The material of objects without one; made by the first
    /// pre-preparation of a scene with objects.
    std::shared_ptr<DiffuseMaterial> getDefaultMaterial() const;
    bool usesOrderIndependentTransparency() const;
    /// Deletes the scene's GL objects (materials, meshes, the selection
    /// rendering); the scene needs preparation again.
    void releaseGL();

    /// An object of a render list with its sort key; the object collection
    /// keeps it alive.
    struct RenderListEntry {
        float key = 0.0f;
        SceneObject* object = nullptr;
    };
    /// The objects of a frame in drawing order: opaque nearest first,
    /// transparent farthest first; `combined` is both, opaque first.
    struct RenderLists {
        std::vector<RenderListEntry> opaque;
        std::vector<RenderListEntry> transparent;
        std::vector<RenderListEntry> combined;
        std::uint64_t opaqueCount = 0;
        std::uint64_t transparentCount = 0;
        /// Transparent entries whose material has transmission.
        std::uint64_t coloredTransparencyCount = 0;
        /// Transparent entries whose material is volumetric.
        std::uint64_t orderIndependentCount = 0;
    };
    /// Sorts the objects with a material into `lists` by the nearest depth
    /// of their boxes in `camera`'s view; objects wholly nearer than the
    /// near plane or behind the eye are left out.
    static void buildRenderLists(RenderLists& lists, const Scene& scene, const Camera& camera);

    /// Renders the map of every shadow-casting light, when the prepared
    /// settings have shadows. Needs the scene's context.
    virtual void renderShadowMaps();
    /// The shadow passes' drawing: every visible opaque object with a
    /// material (only the marked casters when the prepared settings ask
    /// so), with the binder's program. An empty binder throws
    /// std::bad_function_call.
    void drawObjectsForShadowMap(
        const ShadowProgramBinder& binder, const std::array<float, 2>& resolution);
    /// Covers every pixel of the bound target: black without an environment
    /// (or with it kept out of the background by the prepared settings);
    /// nothing while a file is read or a preparation runs.
    void drawBackground(const Camera& camera);
    /// Draws the entries of `passKind` (bits of PassKind; the opaque pass
    /// rebuilds the render lists); `backFaceDepth` is the depth of the
    /// transparent objects' back faces for volumetric materials (may be
    /// null). Nothing while the scene is busy.
    virtual void drawObjects(const Camera& camera, int passKind, const GLTexture* backFaceDepth);
    /// Outlines the selected objects of the render lists.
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
    /// The inward-facing sphere the background is drawn on; null before the
    /// first complete preparation. Rebuilt by the preparation after a change
    /// of the bounds.
    const TriangleMeshObject* getEnvironmentSphere() const;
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
    /// Releases the GL state and reads the scene file at `path` into this
    /// scene, busy meanwhile; throws "Cannot open <path>" when it cannot be
    /// opened.
    void load(const std::filesystem::path& path, SceneInfo& sceneInfo,
        utils::ProgressListener* progress, int options);
    std::recursive_mutex& getMutex() const { return m_mutex; }

protected:
    /// Ambient occlusion is baked when the settings ask for it and the
    /// scene changed since the last bake.
    bool ambientOcclusionIsDue(const RenderSettings& settings) const
    {
        return settings.ambientOcclusionResolution > 0 && m_ambientOcclusionDirty;
    }
    /// The environment picture resampled into a GL cube map.
    void makeEnvironmentCubeMap();
    /// Makes the colour data of light kind `index` (0 point lights, 1 the
    /// environment) those the queries answer with.
    void useLightColorData(std::size_t index, const SceneColorData& data);
    /// Made on first use, linked by its first draw.
    SimpleShaderProgram& backgroundProgram();
    /// Rebuilds the sphere when the bounds changed, then prepares it.
    void prepareEnvironmentSphere(const RenderSettings& settings);
    /// Little memory left: below a tenth of the physical memory available,
    /// or no 200 MiB to be had. Materials nobody uses then also drop their
    /// host copies.
    virtual bool isMemoryLow() const;

    mutable std::recursive_mutex m_mutex;
    int m_requestedMultisamples = 8;
    int m_effectiveMultisamples = -1;
    bool m_needsPreparation = true;
    bool m_orderedColoredTransparency = false;
    bool m_usesOrderIndependentTransparency = false;
    std::atomic<bool> m_busy { false };
    bool m_glPrepared = false;
    RenderSettings m_preparedSettings;
    std::shared_ptr<DiffuseMaterial> m_defaultMaterial;
    SceneObjectCollection m_objects;
    MaterialCollection m_materials;
    RenderLists m_renderLists;
    std::shared_ptr<SelectionRendering> m_selection;
    std::unique_ptr<SceneEnvironment> m_sceneEnvironment;
    std::unique_ptr<SceneColorData> m_pointLightColorData;
    std::unique_ptr<PrefilteredEnvironmentMaps> m_prefilteredMaps;
    std::filesystem::path m_lightCacheFolder;
    std::wstring m_displayName;
    std::uint32_t m_fileVersion = 5;
    /// The background's cube map of the environment picture.
    std::unique_ptr<CubeMapTexture> m_environmentTexture;
    std::unique_ptr<SimpleShaderProgram> m_backgroundProgram;
    std::unique_ptr<TriangleMeshObject> m_environmentSphere;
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
    Matrix3f m_sceneRotation = identityMatrix3f();
    Vec3f m_sceneOffset {};
    std::map<ShadowMapKey, std::shared_ptr<ShadowMap>> m_shadowMaps;
    std::vector<std::shared_ptr<ShadowMap>> m_shadowMapsToRelease;
    std::array<std::shared_ptr<ShadowMappingTechnique>, 5> m_shadowTechniques;
    std::array<std::string, 5> m_shadowFunctionNames;
    std::vector<std::vector<float>> m_shChannels;
    /// The bands of m_shChannels; -1 when nothing is projected.
    int m_shLevels = -1;
    std::string m_lightingCode;
    unsigned int m_environmentCubeMap = 0;
    /// Light-to-XYZ matrices of the point lights and of the environment.
    std::array<Matrix3f, 2> m_lightColorMatrices { identityMatrix3f(), identityMatrix3f() };
    std::array<Eigen::MatrixXd, 2> m_pseudoSpectralLightMatrices;
    std::array<Eigen::MatrixXd, 2> m_pseudoSpectralLightTables;
    SpectralBasis m_spectralBasis;
};

} // namespace MIRAVEL::mview
