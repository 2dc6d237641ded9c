#pragma once

#include <ViewerLibrary/ViewModel/Basics/ClosingGate.h>
#include <ViewerLibrary/ViewModel/Basics/RelayGuard.h>
#include <ViewerLibrary/ViewModel/Basics/ToneMappingSettingsModel.h>

#include <ViewerLibrary/Control/Data/SceneConfiguration.h>
#include <ViewerLibrary/Control/Data/SceneStatus.h>
#include <ViewerLibrary/Control/Environments/EnvironmentObjectDescriptor.h>

#include <Libraries/Scenes/Descriptor/SceneDescriptor.h>
#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>

#include <lumf/resource/ColorSpecEnumerations.h>

#include <boost/filesystem/path.hpp>
#include <boost/signals2/connection.hpp>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

class QOpenGLContext;

namespace ov {
class ImageBase;
}
namespace MIRAVEL::mview {
class Material;
class Scene;
class SceneObject;
} // namespace MIRAVEL::mview
namespace Libraries::Materials::Descriptor {
class MaterialDescriptor;
using MaterialDescriptorPtr = std::shared_ptr<MaterialDescriptor>;
using MaterialDescriptorListPtr = std::shared_ptr<std::vector<MaterialDescriptorPtr>>;
} // namespace Libraries::Materials::Descriptor
namespace Libraries::Materials::MaterialLists {
class MaterialList;
}
namespace Libraries::Scenes::ObjectLists {
class SceneObjectList;
class SceneObjectListEntry;
} // namespace Libraries::Scenes::ObjectLists
namespace Libraries::ViewerLibrary::Control {
class ScenesControl;
}

namespace Libraries::ViewerLibrary::ViewModel::Rendering {

class SceneControlRequests;

/// The view-model that owns the scene of the interactive 3D view: the scene
/// as the scene control loaded it, its object and material lists, the
/// rendering options the view reads, and the lock that keeps the scene
/// still while it is saved or prepared on the graphics card. Requests go
/// out through `SceneControlRequests`; the scene control's results arrive
/// on its thread and are re-posted to the GUI thread by slot name. GUI
/// thread, except `waitWhileSceneLocked` and the lock.
class SceneRenderingBaseViewModel : public Basics::ToneMappingSettingsModel {
    Q_OBJECT

public:
    using SceneDataDescriptorPtr = Libraries::Scenes::Descriptor::SceneDataDescriptorPtr;
    using SceneObjectDescriptorPtr = Libraries::Scenes::Descriptor::SceneObjectDescriptorPtr;
    using SceneObjectDescriptorListPtr
        = Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr;
    using MaterialDescriptorPtr = Libraries::Materials::Descriptor::MaterialDescriptorPtr;
    using MaterialDescriptorListPtr = Libraries::Materials::Descriptor::MaterialDescriptorListPtr;
    using SceneObjectListEntryPtr
        = std::shared_ptr<Libraries::Scenes::ObjectLists::SceneObjectListEntry>;
    using Illuminant = lumf::resource::Illuminant;

    /// Neither `scenesControl` nor `requests` is owned; both outlive the
    /// view-model. Without `requests` (a view-model that only shows the
    /// scenes it is given) no request is sent.
    SceneRenderingBaseViewModel(Control::ScenesControl* scenesControl,
        SceneControlRequests* requests, const Control::Data::SceneConfiguration& configuration);
    ~SceneRenderingBaseViewModel() override;

    /// The renderer scene, or null; asks for the owning context first.
    std::shared_ptr<MIRAVEL::mview::Scene> getScene();
    /// Asks for the owning context first.
    SceneDataDescriptorPtr getSceneData();
    /// For views whose context is current already.
    std::shared_ptr<MIRAVEL::mview::Scene> getSceneWithoutContext() const;
    bool hasScene() const;
    const Control::Data::SceneConfiguration& getConfiguration() const { return m_configuration; }

    void openScene(const boost::filesystem::path& path);
    void newScene(const boost::filesystem::path& templatePath, const std::wstring& displayName);
    /// False when the scene is locked or a receiver of
    /// sceneAboutToBeOverwritten aborted.
    bool closeScene();
    void saveScene(const boost::filesystem::path& path);
    /// Also while the scene is locked.
    void saveScreenshot(
        std::shared_ptr<const ov::ImageBase> image, const boost::filesystem::path& path);

    bool isSceneLocked() const;
    /// Emits sceneLockStateChanged; clearing wakes every waiting thread.
    void setSceneLocked(bool locked);
    /// Blocks a control thread until the scene is unlocked or closing has
    /// begun, with a line on standard output before and after the wait.
    void waitWhileSceneLocked();

    /// The first step of closing, before the control threads are joined:
    /// wakes every thread waiting for the unlock or for an answer of the
    /// GUI thread, and from now on the relays that wait or block return
    /// without posting. Not undone.
    void beginClosing();
    bool isClosing() const;

    bool getPointLightMode() const { return m_pointLightMode; }
    void setPointLightMode(bool on);
    bool getPseudoSpectralRendering() const { return m_pseudoSpectralRendering; }
    void setPseudoSpectralRendering(bool on);
    Illuminant getCIEIlluminant() const { return m_cieIlluminant; }
    /// Ignores an unset or unknown illuminant.
    void setCIEIlluminant(const Illuminant& illuminant);
    bool getAntiAliasing() const { return m_antiAliasing; }
    void setAntiAliasing(bool on);
    int getTessellationQuality() const { return m_tessellationQuality; }
    void setTessellationQuality(int quality);
    bool getProtectionMode() const { return m_protectionMode; }
    /// Some object of the scene wears a material drawn as tessellated
    /// patches; false without a scene.
    bool usesTessellation() const;
    /// Emits tessellationEnabled with usesTessellation; nothing without a
    /// scene. The view calls it when a preparation has ended.
    void updateTessellationEnabled();

    bool isSceneModified() const { return m_modified; }
    /// Emits sceneModified only when the scene was clean.
    void setSceneModified();
    void updateInfoLabel();

    /// Every object of the scene, environment and protected ones too, in
    /// scene order.
    const std::vector<SceneObjectDescriptorPtr>& getObjectDescriptors() const
    {
        return m_objectDescriptors;
    }
    /// Every material of the scene but its slots.
    const std::vector<MaterialDescriptorPtr>& getMaterialDescriptors() const
    {
        return m_materialDescriptors;
    }
    /// The materials the user sees, in the order shown.
    const std::vector<MaterialDescriptorPtr>& getListedMaterials() const
    {
        return m_listedMaterials;
    }
    /// The rows the user sees, with their selection.
    Libraries::Scenes::ObjectLists::SceneObjectList& getObjectList() const { return *m_objectList; }
    Libraries::Materials::MaterialLists::MaterialList& getSlotMaterials() const
    {
        return *m_slotMaterials;
    }
    const std::vector<Control::Environments::EnvironmentObjectDescriptorPtr>&
    getEnvironmentObjects() const
    {
        return m_environmentObjects;
    }

    // --- lists and selection (SceneListsAndSelection.cpp) --------------------
    // Objects and descriptors are told apart by identity, never by value.

    /// Not for environment objects, nor in protection mode for protected ones.
    bool isObjectListable(const SceneObjectDescriptorPtr& descriptor) const;
    /// Not for an environment object's material, nor in protection mode for
    /// a material that only protected objects wear.
    bool isMaterialListable(const MaterialDescriptorPtr& descriptor) const;
    /// A loaded material worn by protected objects and by no other.
    bool isProtectedMaterial(const MaterialDescriptorPtr& descriptor) const;
    bool isObjectSelected(const MIRAVEL::mview::SceneObject* object) const;
    /// Also for objects without a row (environment, protected); null when
    /// no descriptor holds the object.
    SceneObjectDescriptorPtr findObjectDescriptor(const MIRAVEL::mview::SceneObject* object) const;
    /// Per entry the listed materials and slots that hold its material; a
    /// material shared by two entries comes twice.
    MaterialDescriptorListPtr getMaterialsOfObjects(
        const std::vector<SceneObjectListEntryPtr>& entries) const;
    /// The descriptors of the rows wearing one of the materials, once per
    /// match; a descriptor not yet loaded matches through the equal listed
    /// ones.
    SceneObjectDescriptorListPtr getEntriesWithMaterials(
        const MaterialDescriptorListPtr& materials) const;

    void updateObjectList();
    /// Slots go to the slot list, the others to the material descriptors;
    /// then the listed materials and the info label follow.
    void setSceneMaterials(const MaterialDescriptorListPtr& materials);
    void rebuildListedMaterials();

    /// Each selection change of the renderer scene mirrors into the rows
    /// and ends with objectsSelectionChanged.
    void clearSelection();
    void selectObject(
        const std::shared_ptr<MIRAVEL::mview::SceneObject>& object, bool select, bool clearFirst);
    void selectObjects(const std::vector<SceneObjectDescriptorPtr>& descriptors);
    void updateListSelectionFromScene();
    /// Nothing while the scene is locked: the view calls
    /// syncSelectionAfterPreparation once it is free again.
    void updateSceneSelectionFromList();
    void syncSelectionAfterPreparation();

Q_SIGNALS:
    void contextRequested();
    void sceneAboutToBeLoaded();
    void sceneLoaded();
    void sceneModified();
    void sceneAboutToBeSaved();
    void sceneSaved();
    void sceneAboutToBeOverwritten(bool& abort);
    void sceneCleared();
    void objectsSelectionChanged();
    void loadStatusChanged(Libraries::ViewerLibrary::Control::Data::SceneStatusPtr status);
    void saveStatusChanged(Libraries::ViewerLibrary::Control::Data::SceneStatusPtr status);
    void sceneLockStateChanged();
    void pointLightModeChanged();
    void pseudoSpectralRenderingChanged();
    void cieIlluminantChanged();
    void antiAliasingChanged();
    void tessellationQualityChanged();
    void tessellationEnabled(bool enabled);
    void protectionModeChanged();
    void infoLabelChanged(const QString& text);

protected:
    Control::ScenesControl* scenesControl() const { return m_scenesControl; }
    /// Closed by beginClosing: the relays that wait for the GUI thread's
    /// answer go through it.
    Basics::ClosingGate& closingGate() const { return *m_closingGate; }
    /// `relay` as a receiver of the scene control's or the monitor's
    /// signals: it never reaches a view-model whose destruction began.
    template <class Relay> auto guardRelay(Relay relay) const
    {
        return m_relayGuard.wrap(std::move(relay));
    }
    /// Begins closing and waits for the relays under way: the first step
    /// of each destructor in the chain, before its members go.
    void stopRelays();
    /// Null when the view-model sends no requests.
    SceneControlRequests* requests() const { return m_requests; }
    std::vector<SceneObjectDescriptorPtr>& objectDescriptors() { return m_objectDescriptors; }
    std::vector<MaterialDescriptorPtr>& materialDescriptors() { return m_materialDescriptors; }
    std::vector<MaterialDescriptorPtr>& listedMaterials() { return m_listedMaterials; }
    using MaterialSet = std::unordered_set<const MIRAVEL::mview::Material*>;
    /// The environment objects' materials, which are never listed.
    bool isEnvironmentMaterial(const MaterialDescriptorPtr& descriptor) const;
    /// The loaded materials that protected objects wear and no other does:
    /// isProtectedMaterial for many descriptors in one walk over the objects.
    MaterialSet collectProtectedMaterials() const;
    /// isMaterialListable with the protected materials collected before.
    bool isMaterialListable(
        const MaterialDescriptorPtr& descriptor, const MaterialSet& protectedMaterials) const;

private Q_SLOTS:
    // The parameter types are spelt as the relays name them: a queued
    // invocation by name finds a slot only when they match exactly.
    void onEnvironmentObjectsLoadedUI(
        Libraries::ViewerLibrary::Control::Environments::EnvironmentObjectDescriptorListPtr list);
    void onSceneDataLoadedUI(Libraries::Scenes::Descriptor::SceneDataDescriptorPtr scene,
        Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr objects,
        Libraries::Materials::Descriptor::MaterialDescriptorListPtr materials);
    void onSceneDataSavedUI(
        Libraries::Scenes::Descriptor::SceneDataDescriptorPtr scene, bool success);
    void onLoadStatusChangedUI(Libraries::ViewerLibrary::Control::Data::SceneStatusPtr status);
    void onSaveStatusChangedUI(Libraries::ViewerLibrary::Control::Data::SceneStatusPtr status);
    /// The object list's selection signal: applied to the renderer scene
    /// only when the list asks for it.
    void onObjectsListSelectionChanged(bool selectObjectsInScene);

private:
    void connectToScenesControl();
    void requestEnvironmentObjectsOnce();
    void runContextCheck();
    void addEnvironmentObjects();
    void takeOutEnvironmentObjects();
    void putBackEnvironmentObjects();

    Control::ScenesControl* m_scenesControl;
    SceneControlRequests* m_requests;
    SceneDataDescriptorPtr m_sceneData;
    QOpenGLContext* m_glContext = nullptr;
    std::vector<Control::Environments::EnvironmentObjectDescriptorPtr> m_environmentObjects;
    bool m_environmentObjectsRequested = false;
    std::vector<SceneObjectDescriptorPtr> m_objectDescriptors;
    std::unique_ptr<Libraries::Scenes::ObjectLists::SceneObjectList> m_objectList;
    std::vector<MaterialDescriptorPtr> m_materialDescriptors;
    std::vector<MaterialDescriptorPtr> m_listedMaterials;
    std::unique_ptr<Libraries::Materials::MaterialLists::MaterialList> m_slotMaterials;
    Control::Data::SceneConfiguration m_configuration;
    bool m_sceneLocked = false;
    /// Guarded by the lock's mutex, so a waiter cannot miss it.
    bool m_closing = false;
    std::unique_ptr<Basics::ClosingGate> m_closingGate;
    Basics::RelayGuard m_relayGuard;
    std::condition_variable m_lockCondition;
    mutable std::mutex m_lockMutex;
    bool m_modified = false;
    bool m_pointLightMode = false;
    bool m_pseudoSpectralRendering = false;
    Illuminant m_cieIlluminant { Illuminant::D65 };
    bool m_antiAliasing = true;
    int m_tessellationQuality = 1;
    bool m_protectionMode = true;
    /// Cut before the members the receivers reach go away.
    std::vector<boost::signals2::scoped_connection> m_connections;
};

/// Registers the five pointer types the relays pass under their names.
/// Safe to call again, from any thread.
void registerSceneViewModelMetaTypes();

} // namespace Libraries::ViewerLibrary::ViewModel::Rendering
