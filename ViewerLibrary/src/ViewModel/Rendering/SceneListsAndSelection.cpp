// The base view-model's object and material lists as the widgets show them,
// and the selection that the renderer scene and the object list share.
#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingBaseViewModel.h>

#include "RendererMaterial.h"

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>
#include <Libraries/Materials/MaterialLists/MaterialList.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>

#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>

#include <mutex>
#include <unordered_set>

namespace Libraries::ViewerLibrary::ViewModel::Rendering {

namespace {

using Libraries::Materials::Descriptor::MaterialDescriptorPtr;
using Libraries::Materials::Descriptor::SingleMaterialDescriptor;
using Libraries::Scenes::ObjectLists::SceneObjectListEntryPtr;
using MIRAVEL::mview::Material;
using MIRAVEL::mview::SceneObject;

// The entry and its descriptor must exist; an entry without a scene object, or an object without a
// material, gives null.
const Material* materialOfEntry(const SceneObjectListEntryPtr& entry)
{
    const auto& object = entry->getDescriptor()->sceneObject;
    return object ? object->material.get() : nullptr;
}

/// The renderer scene's selection taken once, so that a walk over many rows
/// asks the scene's set only one time.
std::unordered_set<const SceneObject*> selectionOf(const MIRAVEL::mview::Scene& scene)
{
    std::unordered_set<const SceneObject*> selected;
    for (const auto& object : scene.getSelectedObjects())
        selected.insert(object.get());
    return selected;
}

} // namespace

// --- filters -----------------------------------------------------------------

bool SceneRenderingBaseViewModel::isObjectListable(const SceneObjectDescriptorPtr& descriptor) const
{
    // The environment's own objects stay out of the list in either mode; protected ones are hidden
    // only in protection mode.
    for (const auto& environmentObject : m_environmentObjects)
        if (environmentObject.get() == descriptor.get())
            return false;
    return !(m_protectionMode && descriptor && descriptor->isProtected);
}

bool SceneRenderingBaseViewModel::isEnvironmentMaterial(
    const MaterialDescriptorPtr& descriptor) const
{
    // Compares the descriptor pointers, not their contents: an equal descriptor of another
    // instance does not count as the environment's.
    for (const auto& environmentObject : m_environmentObjects)
        if (environmentObject->materialDescriptor == descriptor)
            return true;
    return false;
}

bool SceneRenderingBaseViewModel::isMaterialListable(const MaterialDescriptorPtr& descriptor) const
{
    if (isEnvironmentMaterial(descriptor))
        return false;
    return !(m_protectionMode && isProtectedMaterial(descriptor));
}

bool SceneRenderingBaseViewModel::isMaterialListable(
    const MaterialDescriptorPtr& descriptor, const MaterialSet& protectedMaterials) const
{
    if (isEnvironmentMaterial(descriptor))
        return false;
    // Gives the same answer as the overload without a set, but looks the material up instead of
    // walking the objects. The set has to be collected again once objects change their materials.
    const Material* material = loadedMaterialOf(descriptor);
    return !(m_protectionMode && material && protectedMaterials.count(material) > 0);
}

// Gathers the loaded or slot materials worn by protected objects and by no other. If a protected
// object wears A and B and an unprotected one wears A, the result is B alone.
SceneRenderingBaseViewModel::MaterialSet
SceneRenderingBaseViewModel::collectProtectedMaterials() const
{
    MaterialSet wornByProtected;
    MaterialSet wornByOthers;
    if (!hasScene())
        return wornByProtected;
    for (const auto& object : m_objectDescriptors)
        if (object->sceneObject && object->sceneObject->material)
            (object->isProtected ? wornByProtected : wornByOthers)
                .insert(object->sceneObject->material.get());
    // One unprotected wearer is enough to make a material visible, so this has to wait until the
    // walk over the objects is complete.
    for (const Material* material : wornByOthers)
        wornByProtected.erase(material);
    return wornByProtected;
}

bool SceneRenderingBaseViewModel::isProtectedMaterial(const MaterialDescriptorPtr& descriptor) const
{
    if (!hasScene())
        return false;
    // Slots and materials not yet loaded give null here and so never count as protected.
    const Material* material = loadedMaterialOf(descriptor);
    if (!material)
        return false;
    // Stays false when no object wears the material: an unworn material is not protected.
    bool wornByProtected = false;
    for (const auto& object : m_objectDescriptors) {
        if (!object->sceneObject || object->sceneObject->material.get() != material)
            continue;
        // A single unprotected wearer settles the answer, whatever the remaining objects wear.
        if (!object->isProtected)
            return false;
        wornByProtected = true;
    }
    return wornByProtected;
}

bool SceneRenderingBaseViewModel::isObjectSelected(const MIRAVEL::mview::SceneObject* object) const
{
    const auto scene = getSceneWithoutContext();
    return scene && object && selectionOf(*scene).count(object) > 0;
}

SceneRenderingBaseViewModel::SceneObjectDescriptorPtr
SceneRenderingBaseViewModel::findObjectDescriptor(const MIRAVEL::mview::SceneObject* object) const
{
    // Without this check a null object would match the first descriptor that has no scene object.
    if (!object)
        return nullptr;
    for (const auto& descriptor : m_objectDescriptors)
        if (descriptor->sceneObject.get() == object)
            return descriptor;
    return nullptr;
}

SceneRenderingBaseViewModel::MaterialDescriptorListPtr
SceneRenderingBaseViewModel::getMaterialsOfObjects(
    const std::vector<SceneObjectListEntryPtr>& entries) const
{
    // The result follows the order of the entries and is not made unique: two entries wearing the
    // same material add its descriptor twice.
    auto materials = std::make_shared<std::vector<MaterialDescriptorPtr>>();
    for (const auto& entry : entries) {
        const Material* material = entry ? materialOfEntry(entry) : nullptr;
        if (!material)
            continue;
        // Only listed materials and slots are searched, so a material hidden from the list by the
        // filters is not returned through its own descriptor.
        for (const auto& listed : m_listedMaterials)
            if (loadedMaterialOf(listed) == material)
                materials->push_back(listed);
        for (const auto& slotEntry : m_slotMaterials->getMaterials())
            if (slotMaterialOf(slotEntry->getDescriptor()) == material)
                materials->push_back(slotEntry->getDescriptor());
    }
    return materials;
}

SceneRenderingBaseViewModel::SceneObjectDescriptorListPtr
SceneRenderingBaseViewModel::getEntriesWithMaterials(
    const MaterialDescriptorListPtr& materials) const
{
    auto descriptors = std::make_shared<Libraries::Scenes::Descriptor::SceneObjectDescriptorList>();
    if (!materials)
        return descriptors;
    for (const auto& entry : m_objectList->getEntries()) {
        const Material* worn = materialOfEntry(entry);
        // An object without a material must be skipped: the null would compare equal to the null
        // that loadedMaterialOf and slotMaterialOf return for other kinds.
        if (!worn)
            continue;
        for (const auto& given : *materials) {
            if (!given)
                continue;
            // Loaded materials and slots are matched by the renderer material they hold. An entry
            // is added once for each given descriptor that matches, so equal inputs repeat it.
            if (loadedMaterialOf(given) == worn || slotMaterialOf(given) == worn)
                descriptors->push_back(entry->getDescriptor());
            const bool unloadedSingle = dynamic_cast<const SingleMaterialDescriptor*>(given.get())
                && !loadedMaterialOf(given);
            if (!unloadedSingle)
                continue;
            // A descriptor from a browser is not loaded: its loaded twins in
            // the scene stand for it.
            for (const auto& listed : m_listedMaterials)
                if (given->equals(listed.get()) && loadedMaterialOf(listed) == worn)
                    descriptors->push_back(entry->getDescriptor());
        }
    }
    return descriptors;
}

// --- list building -----------------------------------------------------------

void SceneRenderingBaseViewModel::updateObjectList()
{
    if (!m_sceneData) {
        m_objectList->clear();
        return;
    }
    m_objectList->clearSelection();
    m_objectList->clear();
    auto rows = std::make_shared<Libraries::Scenes::Descriptor::SceneObjectDescriptorList>();
    // Filtered descriptors get no row, so a row number in the list is not an index into
    // m_objectDescriptors.
    for (const auto& descriptor : m_objectDescriptors)
        if (isObjectListable(descriptor))
            rows->push_back(descriptor);
    m_objectList->insertObjects(rows, 0);
}

void SceneRenderingBaseViewModel::setSceneMaterials(const MaterialDescriptorListPtr& materials)
{
    // Both stores are emptied first, so a null list or a missing scene leaves no materials behind.
    m_materialDescriptors.clear();
    m_slotMaterials->clear();
    if (m_sceneData && materials) {
        for (const auto& descriptor : *materials) {
            if (descriptor
                && descriptor->getTypeCode()
                    == Libraries::Materials::Descriptor::MaterialDescriptor::MaterialSlot)
                m_slotMaterials->addMaterial(descriptor, false, false);
            else
                m_materialDescriptors.push_back(descriptor);
        }
    }
    // Has to follow the split above, since the listed materials are filtered from
    // m_materialDescriptors.
    rebuildListedMaterials();
    updateInfoLabel();
}

void SceneRenderingBaseViewModel::rebuildListedMaterials()
{
    // The listed materials are derived data: they keep the order of m_materialDescriptors and lose
    // whatever the filter hides.
    m_listedMaterials.clear();
    if (!hasScene())
        return;
    // One walk over the objects instead of one per material.
    const MaterialSet protectedMaterials = collectProtectedMaterials();
    for (const auto& descriptor : m_materialDescriptors) {
        if (!isMaterialListable(descriptor, protectedMaterials))
            continue;
        m_listedMaterials.push_back(descriptor);
    }
}

// --- selection ---------------------------------------------------------------

void SceneRenderingBaseViewModel::clearSelection()
{
    const auto scene = getSceneWithoutContext();
    if (!scene)
        return;
    // The scene is changed first because the list copies its selection from there; listeners hear
    // of it once both agree.
    scene->clearSelection();
    updateListSelectionFromScene();
    Q_EMIT objectsSelectionChanged();
}

void SceneRenderingBaseViewModel::selectObject(
    const std::shared_ptr<MIRAVEL::mview::SceneObject>& object, bool select, bool clearFirst)
{
    const auto scene = getSceneWithoutContext();
    if (!scene)
        return;
    // Without clearFirst the change adds to or takes from the current selection.
    if (clearFirst)
        scene->clearSelection();
    if (select)
        scene->selectObject(object);
    else
        scene->deselectObject(object);
    updateListSelectionFromScene();
    Q_EMIT objectsSelectionChanged();
}

void SceneRenderingBaseViewModel::selectObjects(
    const std::vector<SceneObjectDescriptorPtr>& descriptors)
{
    const auto scene = getSceneWithoutContext();
    if (!scene)
        return;
    {
        // One lock spans the clearing and the selecting, so other holders of the scene's mutex
        // never meet a half-built selection. It is released before the list and the signal's
        // listeners run.
        const std::lock_guard lock(scene->getMutex());
        scene->clearSelection();
        for (const auto& descriptor : descriptors)
            if (descriptor)
                scene->selectObject(descriptor->sceneObject);
    }
    updateListSelectionFromScene();
    Q_EMIT objectsSelectionChanged();
}

// Brings the rows in line with the scene and touches the list only when they differ. That
// comparison ends the round trip in which a list change updates the scene and a scene change
// updates the list.
void SceneRenderingBaseViewModel::updateListSelectionFromScene()
{
    const auto scene = getSceneWithoutContext();
    if (!scene || m_objectList->getEntries().empty())
        return;
    const auto inScene = selectionOf(*scene);
    const std::unordered_set<SceneObjectListEntryPtr> inList(
        m_objectList->getSelectedEntries().begin(), m_objectList->getSelectedEntries().end());
    // Holds the full wanted selection, not the difference: with rows 1 and 3 selected in the scene
    // and only 3 in the list, it becomes {1, 3}.
    std::vector<int> rows;
    bool changed = false;
    const auto& entries = m_objectList->getEntries();
    for (std::size_t row = 0; row < entries.size(); ++row) {
        const bool selected = inScene.count(entries[row]->getDescriptor()->sceneObject.get()) > 0;
        if (selected)
            rows.push_back(static_cast<int>(row));
        // Keeps looping after the first difference, because the remaining selected rows still have
        // to be collected.
        changed = changed || selected != (inList.count(entries[row]) > 0);
    }
    // The list's answer comes back through onObjectsListSelectionChanged,
    // where it finds the scene already agreeing.
    if (changed)
        m_objectList->selectObjects(std::move(rows), true, true);
}

// The opposite direction: applies the list's selection to the scene, object by object. Scene
// objects without a row are not visited and keep their selection.
void SceneRenderingBaseViewModel::updateSceneSelectionFromList()
{
    const auto scene = getSceneWithoutContext();
    // A locked scene is left alone, and the list then runs ahead of it until a later call compares
    // the two again.
    if (!scene || isSceneLocked() || m_objectList->getEntries().empty())
        return;
    const auto inScene = selectionOf(*scene);
    const std::unordered_set<SceneObjectListEntryPtr> inList(
        m_objectList->getSelectedEntries().begin(), m_objectList->getSelectedEntries().end());
    bool changed = false;
    for (const auto& entry : m_objectList->getEntries()) {
        const auto& object = entry->getDescriptor()->sceneObject;
        const bool selected = inScene.count(object.get()) > 0;
        const bool wanted = inList.count(entry) > 0;
        // With A and B selected in the scene and B and C in the list, A is deselected, C selected
        // and B left alone, followed by one signal.
        if (selected && !wanted)
            scene->deselectObject(object);
        else if (wanted && !selected)
            scene->selectObject(object);
        changed = changed || selected != wanted;
    }
    if (changed)
        Q_EMIT objectsSelectionChanged();
}

void SceneRenderingBaseViewModel::syncSelectionAfterPreparation()
{
    // Whole selections are compared, not single events replayed, so list changes skipped during a
    // lock are caught up here once the lock is off.
    updateSceneSelectionFromList();
}

void SceneRenderingBaseViewModel::onObjectsListSelectionChanged(bool selectObjectsInScene)
{
    // A false flag means the list's change is not to reach the scene.
    if (selectObjectsInScene)
        updateSceneSelectionFromList();
}

} // namespace Libraries::ViewerLibrary::ViewModel::Rendering
