#pragma once

#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingBaseViewModel.h>

#include <ViewerLibrary/Control/Data/SceneRequest.h>
#include <ViewerLibrary/Control/Messages/LoadObjectMessage.h>

#include <miravel/mview/Matrix3.h>

#include <array>
#include <optional>

namespace MIRAVEL::mview {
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

    int getMaxNumberOfMaterialsInMemory() const { return m_maxNumberOfMaterialsInMemory; }
    void setMaxNumberOfMaterialsInMemory(int limit) { m_maxNumberOfMaterialsInMemory = limit; }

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
    /// Loaded objects are not yet placed into the scene: the result is
    /// dropped.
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
    void onSceneLockStateChanged();

private:
    struct PendingMaterialResult {
        SceneRequestPtr request;
        int loadedMaterialsIndex = 0;
        Libraries::Materials::Descriptor::MaterialDescriptorListPtr loadedMaterials;
    };

    void connectRelays();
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
