#pragma once

#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingBaseViewModel.h>

#include <ViewerLibrary/Control/Data/SceneRequest.h>
#include <ViewerLibrary/Control/Messages/LoadObjectMessage.h>

#include <Libraries/Monitoring/FileSystemMonitoringReport.h>

#include <lumf/NodeNames.h>

#include <miravel/mview/Matrix3.h>

#include <array>
#include <optional>

namespace MIRAVEL::mview {
class Material;
class SceneObject;
class TextureMetaData;
} // namespace MIRAVEL::mview

namespace Libraries::ViewerLibrary::ViewModel::Rendering {

/// The scene view-model through which the user changes the scene: user
/// actions become requests of the scene control, and the results come back
/// on the GUI thread into the scene. Material results that meet a locked
/// scene wait in a queue and are applied, in arrival order, once the scene
/// is unlocked; other results wait on the control thread instead.
class SceneRenderingEditViewModel : public SceneRenderingBaseViewModel {
    Q_OBJECT

public:
    using PathListPtr = Control::Data::PathListPtr;
    using SceneRequestPtr = Control::Data::SceneRequestPtr;

    SceneRenderingEditViewModel(Control::ScenesControl* scenesControl,
        SceneControlRequests* requests, const Control::Data::SceneConfiguration& configuration);
    ~SceneRenderingEditViewModel() override;

    virtual bool isEditable() const { return true; }

    /// Material files, sent whatever the scene's state: the caller checks
    /// that the view-model is ready.
    void loadFiles(const PathListPtr& files, std::optional<int> targetIndex,
        MIRAVEL::mview::SceneObject* targetObject, bool assignToObject);
    /// Object files inserted at `row`; ignored without a scene or while
    /// it is locked.
    void loadObjectFiles(const PathListPtr& files, int row, bool skipThumbnails);
    /// An ".hdr" or ".exr" file; ignored without a scene or while it is
    /// locked.
    void loadEnvironmentMap(const boost::filesystem::path& path);

    /// Single object edits. Each is ignored without a scene, while it is
    /// locked or without an object; a change marks the scene modified and
    /// emits objectUpdated with the renderer object.
    void setObjectName(const SceneObjectDescriptorPtr& descriptor, const std::wstring& name);
    /// Each flag through its own setter, then the protected flag and the
    /// renderer name.
    void setObjectOptions(const SceneObjectDescriptorPtr& descriptor, bool flipTexCoords,
        bool doubleSided, bool useMaterialTextureTransform, bool isProtected);
    void setObjectPosition(
        MIRAVEL::mview::SceneObject* object, const std::array<float, 3>& position);
    /// Turns the object about the centre of its bounding box, which keeps
    /// its place in the scene.
    void setObjectRotation(MIRAVEL::mview::SceneObject* object, double x, double y, double z);
    void setObjectScale(MIRAVEL::mview::SceneObject* object, double scale);
    void setObjectTextureRotation(MIRAVEL::mview::SceneObject* object, double radians);
    void setObjectTextureScale(MIRAVEL::mview::SceneObject* object, double scale);
    /// The position, then the rotation, without a pivot correction.
    void setObjectTransform(MIRAVEL::mview::SceneObject* object,
        const std::array<float, 3>& position, const MIRAVEL::mview::Matrix3f& rotation);
    /// The renderer name: the descriptor's, after "#Protected#" when the
    /// descriptor is protected.
    void updateObjectName(const SceneObjectDescriptorPtr& descriptor);
    /// Euler angles x, y, z in degrees; answered also without a scene.
    std::array<double, 3> getRotationAngles(const MIRAVEL::mview::SceneObject* object) const;

    int getDirectionIndicator() const { return m_directionIndicator; }
    /// Emits directionIndicatorChanged.
    void setDirectionIndicator(int indicator);
    const std::array<double, 3>& getRotationAnglesShown() const { return m_rotationAngles; }
    void setRotationAnglesShown(const std::array<double, 3>& angles) { m_rotationAngles = angles; }

    /// The object's visible flag, then its renderer name and the info
    /// label; emits objectVisibilityChanged instead of objectUpdated.
    void setObjectVisibility(const SceneObjectDescriptorPtr& descriptor, bool visible);

    int getMaxNumberOfMaterialsInMemory() const { return m_maxNumberOfMaterialsInMemory; }
    void setMaxNumberOfMaterialsInMemory(int limit) { m_maxNumberOfMaterialsInMemory = limit; }

    // --- materials (SceneMaterialAssignment.cpp) -----------------------------
    // Unless noted, each does nothing without a scene or while it is locked.

    /// Materials dropped on an object or a row, or viewed from a material
    /// list: those the scene holds are placed and assigned at once, those of
    /// material files are requested; the rest are ignored. Checks nothing
    /// itself.
    void onMaterialDropped(const MaterialDescriptorListPtr& descriptors,
        std::optional<int> position, MIRAVEL::mview::SceneObject* targetObject,
        bool assignToObject);
    /// Held by the scene, or a material of a material file or of memory.
    /// Always answers.
    bool canDropMaterial(const MaterialDescriptorPtr& descriptor) const;
    /// Places the descriptor (slots excepted) and assigns it to the target;
    /// returns where it now stands.
    std::optional<int> addMaterialAndAssign(const MaterialDescriptorPtr& descriptor,
        std::optional<int> position, MIRAVEL::mview::SceneObject* target, bool& removed);
    /// Moves or inserts the descriptor into the listed materials at the
    /// position (append when empty); a material the scene holds keeps its
    /// place when no position is given. Returns the index it took, or empty.
    std::optional<int> insertListedMaterial(
        const MaterialDescriptorPtr& descriptor, std::optional<int> position, bool& removed);
    /// The memory limit: drops the least recently used materials that no
    /// object wears until one more fits; returns the position corrected for
    /// the dropped entries before it.
    std::optional<int> trimListedMaterials(std::optional<int> position);
    /// Nothing for a null descriptor or target, or a target outside the
    /// scene (the info label is refreshed all the same).
    void assignMaterialToObject(
        const MaterialDescriptorPtr& descriptor, MIRAVEL::mview::SceneObject* target);
    /// The scene's descriptor equal to the given one: listed (unless
    /// protected), then any material, then a slot; null when none. Always
    /// answers.
    MaterialDescriptorPtr findSceneMaterial(const MaterialDescriptorPtr& descriptor) const;
    /// The row after the one that last received a material, wrapping round;
    /// the first row when there was none; null without rows. Always answers.
    std::shared_ptr<MIRAVEL::mview::SceneObject> nextTargetObject() const;
    /// The scene's grey "Default" material, made when there is none.
    std::shared_ptr<MIRAVEL::mview::Material> getDefaultMaterial();
    std::shared_ptr<MIRAVEL::mview::Material> createDefaultMaterial();
    /// Some object of the scene wears the descriptor's material; false
    /// without a scene.
    bool isMaterialInUse(const MaterialDescriptorPtr& descriptor) const;
    /// The listed order merged into the material descriptors; listable ones
    /// that left the list leave them. Nothing while locked.
    void syncMaterialDescriptors();
    /// The renderer's material collection rebuilt from the descriptors;
    /// objects that lose their material get "Default". Sets `removed` when
    /// a material was dropped.
    void updateSceneMaterials(bool& removed);

    // --- objects (SceneObjectListOperations.cpp) -----------------------------
    // Each does nothing without a scene or while it is locked.

    void removeAllObjects();
    void removeSelectedObjects();
    /// After the user rearranged the rows.
    void applyObjectOrder();
    /// The rows' order merged into the object descriptors; listable ones
    /// without a row leave them.
    void syncObjectDescriptors();
    /// The renderer's object collection rebuilt from the descriptors.
    void updateSceneObjects();

    // --- watching (SceneMaterialWatching.cpp) --------------------------------

    /// Asks the data monitor to watch the folders of the scene's material
    /// files for this view-model.
    void updateMonitoredFolders();

Q_SIGNALS:
    void environmentMapUpdated();
    void objectsAdded();
    void objectsRemoved();
    void objectUpdated(const MIRAVEL::mview::SceneObject* object);
    void objectVisibilityChanged(const MIRAVEL::mview::SceneObject* object);
    void objectQuestionOccurred(
        Libraries::ViewerLibrary::Control::Messages::LoadObjectMessagePtr objectMessage);
    void materialsAdded(Libraries::Materials::Descriptor::MaterialDescriptorListPtr materials,
        bool assignedToObject, bool clearPreviousSelection);
    void materialsRemoved();
    void materialsExternallyModified(
        Libraries::Materials::Descriptor::MaterialDescriptorListPtr modifiedMaterials);
    void materialsUpdated();
    void directionIndicatorChanged();

protected:
    /// One batch of a kind-5 request: the materials that loaded join the
    /// scene and its list.
    void addLoadedMaterials(
        const Libraries::Materials::Descriptor::MaterialDescriptorListPtr& loadedMaterials,
        int loadedMaterialsIndex, const SceneRequestPtr& request);

protected Q_SLOTS:
    /// One batch of loaded objects into the rows at the request's index;
    /// the last batch of the request brings them into the scene.
    virtual void onObjectsLoadedUI(
        Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr loadedObjects, bool continued,
        bool completed, Libraries::ViewerLibrary::Control::Data::SceneRequestPtr loadRequest);

private Q_SLOTS:
    // Spelt as the relays name the types (see the base).
    void onEnvironmentMapLoadedUI(std::shared_ptr<MIRAVEL::mview::TextureMetaData> environmentMap,
        boost::filesystem::path path);
    void onObjectQuestionOccurredUI(
        Libraries::ViewerLibrary::Control::Messages::LoadObjectMessagePtr objectMessage);
    void onMaterialDataLoadedUI(
        Libraries::Materials::Descriptor::MaterialDescriptorListPtr loadedMaterials,
        int loadedMaterialsIndex,
        Libraries::ViewerLibrary::Control::Data::SceneRequestPtr loadRequest);
    /// Acts whether or not the scene is locked.
    void onFileOrDirectoryChangedUI(Libraries::Monitoring::FileSystemMonitoringReportPtr report);
    /// Acts whether or not the scene is locked.
    void onMaterialRenamedUI(Libraries::Materials::Descriptor::MaterialDescriptorPtr material,
        std::wstring newMaterialDisplayName, lumf::LumfNodeName newMaterialNodeName);
    void onSceneLockStateChanged();

private:
    struct PendingMaterialResult {
        SceneRequestPtr request;
        int loadedMaterialsIndex = 0;
        Libraries::Materials::Descriptor::MaterialDescriptorListPtr loadedMaterials;
    };

    void connectRelays();
    void connectMonitorRelays();
    bool isSceneEditable() const { return hasScene() && !isSceneLocked(); }
    /// Marks the scene modified and emits objectUpdated.
    void finishObjectEdit(const MIRAVEL::mview::SceneObject* object);

    int m_maxNumberOfMaterialsInMemory = 100;
    int m_objectInsertIndex = 0;
    std::optional<int> m_materialInsertPosition;
    std::shared_ptr<MIRAVEL::mview::SceneObject> m_lastTargetObject;
    std::vector<PendingMaterialResult> m_pendingMaterialResults;
    int m_directionIndicator = 0;
    std::array<double, 3> m_rotationAngles { 0.0, 0.0, 0.0 };
    /// Cut before this object's members go away.
    std::vector<boost::signals2::scoped_connection> m_connections;
};

/// Registers the type names the edit relays pass. Safe to call again, from
/// any thread.
void registerSceneEditMetaTypes();

} // namespace Libraries::ViewerLibrary::ViewModel::Rendering
