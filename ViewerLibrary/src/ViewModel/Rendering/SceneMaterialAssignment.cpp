// The edit view-model's materials: placing loaded and dropped materials in
// the listed materials, assigning them to objects, the memory limit, the
// shared "Default" material and the renderer's material collection rebuilt
// from the descriptors.
#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <ViewerLibrary/ViewModel/Rendering/SceneControlRequests.h>

#include "RendererMaterial.h"

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>
#include <Libraries/Materials/MaterialLists/MaterialList.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>

#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>

#include <algorithm>
#include <mutex>

namespace Libraries::ViewerLibrary::ViewModel::Rendering {

namespace {

using Control::Data::SceneRequest;
using Libraries::Materials::Descriptor::MaterialDescriptor;
using Libraries::Materials::Descriptor::MaterialDescriptorListPtr;
using Libraries::Materials::Descriptor::MaterialDescriptorPtr;
using Libraries::Materials::Descriptor::MaterialOrigin;
using MIRAVEL::mview::Material;
using MIRAVEL::mview::SceneObject;
using MaterialPtr = std::shared_ptr<Material>;

// Needs a non-null descriptor; the callers check that first.
bool isSlot(const MaterialDescriptorPtr& descriptor)
{
    return descriptor->getTypeCode() == MaterialDescriptor::MaterialSlot;
}

// Collects raw pointers for identity lookups; they own nothing, so the set is meant for use while
// the scene's objects keep their materials.
std::unordered_set<const Material*> materialsWornIn(const MIRAVEL::mview::Scene& scene)
{
    std::unordered_set<const Material*> worn;
    for (const auto& object : scene.getObjects().getObjects())
        if (object->material)
            worn.insert(object->material.get());
    return worn;
}

} // namespace

// --- arrivals ----------------------------------------------------------------

void SceneRenderingEditViewModel::addLoadedMaterials(
    const MaterialDescriptorListPtr& loadedMaterials, int loadedMaterialsIndex,
    const SceneRequestPtr& request)
{
    if (!isSceneEditable() || !request)
        return;
    // The first batch takes the position from the request, and later ones continue from the
    // member. This comes before the null check so that an empty first batch still replaces the
    // position left by an earlier request.
    if (loadedMaterialsIndex == 0)
        m_materialInsertPosition = request->targetIndex;
    if (!loadedMaterials)
        return;
    auto added = std::make_shared<std::vector<MaterialDescriptorPtr>>();
    bool removed = false;
    for (const MaterialDescriptorPtr& entry : *loadedMaterials) {
        // A material that failed to load is a null entry.
        if (!entry)
            continue;
        // The scene's equal descriptor wins over the fresh load.
        MaterialDescriptorPtr material = findSceneMaterial(entry);
        if (!material)
            material = entry;
        SceneObject* target = request->targetObject;
        // Asked anew for each material: a successful assignment moves m_lastTargetObject on, so
        // several materials spread over consecutive rows.
        if (!target && request->assignToObject)
            target = nextTargetObject().get();
        const auto placed
            = addMaterialAndAssign(material, m_materialInsertPosition, target, removed);
        added->push_back(material);
        // The next material goes behind this one: starting at 2, three new materials land at 2, 3
        // and 4 if nothing is trimmed. The returned index already allows for entries removed
        // before it.
        if (placed)
            m_materialInsertPosition = *placed + 1;
    }
    // The assignments may have changed which materials only protected objects wear, so the filter
    // has to run again before listeners look at the list.
    if (getProtectionMode() && !added->empty())
        rebuildListedMaterials();
    if (!added->empty()) {
        updateMonitoredFolders();
        Q_EMIT materialsAdded(added, request->targetObject || request->assignToObject, false);
    } else if (removed) {
        Q_EMIT materialsRemoved();
    }
}

void SceneRenderingEditViewModel::onMaterialDropped(const MaterialDescriptorListPtr& descriptors,
    std::optional<int> position, SceneObject* targetObject, bool assignToObject)
{
    if (!descriptors)
        return;
    auto added = std::make_shared<std::vector<MaterialDescriptorPtr>>();
    auto toLoad = std::make_shared<std::vector<MaterialDescriptorPtr>>();
    bool removed = false;
    // Materials the scene already has are placed at once, while file materials it lacks are
    // collected for one load request. Other descriptors are skipped.
    for (const MaterialDescriptorPtr& descriptor : *descriptors) {
        if (!descriptor)
            continue;
        // A fresh local for each descriptor, so one round-robin choice does not become the fixed
        // target of the next.
        SceneObject* target = targetObject;
        if (!target && assignToObject)
            target = nextTargetObject().get();
        if (const MaterialDescriptorPtr existing = findSceneMaterial(descriptor)) {
            const auto placed = addMaterialAndAssign(existing, position, target, removed);
            added->push_back(existing);
            if (placed)
                position = *placed + 1;
        } else if (descriptor->hasOriginType(MaterialOrigin::LumfFileMaterial)) {
            toLoad->push_back(descriptor);
        }
    }
    if (getProtectionMode() && !added->empty())
        rebuildListedMaterials();
    if (!toLoad->empty()) {
        // The request takes the drop's own target: its results choose
        // round-robin targets themselves when they arrive.
        auto request = std::make_shared<SceneRequest>(SceneRequest::Materials, toLoad);
        // The position has moved past the materials placed above: if one known material was put at
        // 1, the loaded ones start at 2.
        request->targetIndex = position;
        request->targetObject = targetObject;
        request->assignToObject = assignToObject;
        if (requests())
            requests()->loadMaterialData(request);
    }
    if (!added->empty()) {
        updateMonitoredFolders();
        Q_EMIT materialsAdded(added, targetObject || assignToObject, true);
    } else if (removed) {
        Q_EMIT materialsRemoved();
    }
}

bool SceneRenderingEditViewModel::canDropMaterial(const MaterialDescriptorPtr& descriptor) const
{
    if (!descriptor)
        return false;
    return findSceneMaterial(descriptor)
        || descriptor->hasOriginType(MaterialOrigin::LumfFileMaterial)
        || descriptor->hasOriginType(MaterialOrigin::Memory);
}

// --- placing -----------------------------------------------------------------

std::optional<int> SceneRenderingEditViewModel::addMaterialAndAssign(
    const MaterialDescriptorPtr& descriptor, std::optional<int> position, SceneObject* target,
    bool& removed)
{
    if (!isSceneEditable() || !descriptor)
        return std::nullopt;
    // Slots have their own list and are only assigned, so their position passes through unchanged.
    // Others are inserted before the assignment, which puts a loaded material into the scene's
    // collection before an object wears it.
    if (!isSlot(descriptor))
        position = insertListedMaterial(descriptor, position, removed);
    assignMaterialToObject(descriptor, target);
    return position;
}

std::optional<int> SceneRenderingEditViewModel::insertListedMaterial(
    const MaterialDescriptorPtr& descriptor, std::optional<int> position, bool& removed)
{
    if (!isSceneEditable() || !descriptor)
        return position;
    auto& listed = listedMaterials();
    if (const MaterialDescriptorPtr existing = findSceneMaterial(descriptor)) {
        // A known material without a requested position stays where it is; only its use time is
        // renewed, which protects it longer from the trim.
        if (!position) {
            existing->touch();
            return std::nullopt;
        }
        const auto found = std::find(listed.begin(), listed.end(), existing);
        if (found != listed.end()) {
            // Taking out an earlier entry shifts the rest down by one. Moving B to 3 in A B C D
            // erases index 1 and lowers the position to 2, which gives A C B D.
            if (found - listed.begin() < *position)
                --*position;
            listed.erase(found);
        }
    }
    // Makes room before the insertion, so that the new material cannot be chosen for removal
    // itself. The count below must be read after it.
    position = trimListedMaterials(position);
    const int count = static_cast<int>(listed.size());
    // A position outside the list is clamped to its ends, and a missing one appends.
    const int index = position ? std::clamp(*position, 0, count) : count;
    listed.insert(listed.begin() + index, descriptor);
    descriptor->touch();
    setSceneModified();
    // Comes last, because the renderer's collection is derived from the finished list.
    updateSceneMaterials(removed);
    return index;
}

// Makes room for one more material by dropping the least recently used ones that no object wears,
// and returns the position corrected for the removals. Worn materials are kept even if the list
// then exceeds the limit.
std::optional<int> SceneRenderingEditViewModel::trimListedMaterials(std::optional<int> position)
{
    if (!isSceneEditable())
        return position;
    auto& listed = listedMaterials();
    // A negative limit counts as 0; without the max, the cast would turn it into a huge one.
    const auto limit = static_cast<std::size_t>(std::max(m_maxNumberOfMaterialsInMemory, 0));
    if (listed.size() < limit)
        return position;
    const auto worn = materialsWornIn(*getSceneWithoutContext());
    const auto inUse = [&worn](const MaterialDescriptorPtr& descriptor) {
        const Material* material = rendererMaterialOf(descriptor).get();
        return material && worn.count(material) > 0;
    };
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (!inUse(listed[i]))
            candidates.push_back(i);
    // Oldest use first; the stable sort lets equal times keep their list order.
    std::stable_sort(candidates.begin(), candidates.end(), [&listed](std::size_t a, std::size_t b) {
        return listed[a]->getLastUseTime() < listed[b]->getLastUseTime();
    });
    // The extra 1 is the place for the coming insertion: with 5 listed and a limit of 4, two leave
    // and three stay. Fewer leave if there are not enough unworn ones.
    candidates.resize(std::min(listed.size() - limit + 1, candidates.size()));
    // Comparing original indexes with the original position gives what
    // removing them one by one, each against the position so far, gives.
    std::vector<bool> drop(listed.size(), false);
    // Counts the drops in front of the position: with position 3 and indexes 0 and 4 dropped, only
    // 0 counts and the position becomes 2.
    int below = 0;
    for (const std::size_t index : candidates) {
        drop[index] = true;
        if (position && static_cast<int>(index) < *position)
            ++below;
    }
    // Moves the survivors forward in order; the resize then cuts off the leftover tail.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (!drop[i])
            listed[kept++] = std::move(listed[i]);
    listed.resize(kept);
    if (position)
        *position -= below;
    return position;
}

void SceneRenderingEditViewModel::assignMaterialToObject(
    const MaterialDescriptorPtr& descriptor, SceneObject* target)
{
    if (!isSceneEditable() || !descriptor || !target)
        return;
    const auto scene = getSceneWithoutContext();
    const MaterialPtr material = rendererMaterialOf(descriptor);
    // A descriptor whose renderer material is not loaded yet changes no object and does not
    // advance the round robin.
    if (material) {
        const std::lock_guard lock(scene->getMutex());
        const auto& objects = scene->getObjects().getObjects();
        // The target is a bare pointer that may have outlived its object, so it is only compared
        // until the scene's own list confirms it.
        const auto found = std::find_if(objects.begin(), objects.end(),
            [target](const auto& object) { return object.get() == target; });
        if (found != objects.end()) {
            const std::shared_ptr<SceneObject>& object = *found;
            // Assigning the material an object already wears neither notifies nor marks the scene
            // as modified.
            if (object->material != material) {
                object->material = material;
                object->notifyMaterialChanged();
                if (!isSlot(descriptor))
                    descriptor->touch();
                setSceneModified();
            }
            // Set even when the material was the same, so that nextTargetObject moves on to the
            // following row.
            m_lastTargetObject = object;
        }
    }
    updateInfoLabel();
}

// --- queries -----------------------------------------------------------------

MaterialDescriptorPtr SceneRenderingEditViewModel::findSceneMaterial(
    const MaterialDescriptorPtr& descriptor) const
{
    if (!descriptor)
        return nullptr;
    // The search order decides between equal descriptors: listed ones that are not protected, then
    // the scene's other descriptors, then the slots.
    for (const auto& listed : getListedMaterials())
        if (listed->equals(descriptor.get()) && !isProtectedMaterial(listed))
            return listed;
    for (const auto& material : getMaterialDescriptors())
        if (material && material->equals(descriptor.get()))
            return material;
    for (const auto& slot : getSlotMaterials().getMaterials())
        if (slot->getDescriptor() && slot->getDescriptor()->equals(descriptor.get()))
            return slot->getDescriptor();
    return nullptr;
}

std::shared_ptr<SceneObject> SceneRenderingEditViewModel::nextTargetObject() const
{
    const auto& rows = getObjectList().getEntries();
    if (rows.empty())
        return nullptr;
    // The search stops before the last row, so the last row, or an object no longer listed, leads
    // back to the first. With rows A, B and C, B is followed by C and C by A.
    if (m_lastTargetObject)
        for (std::size_t i = 0; i + 1 < rows.size(); ++i)
            if (rows[i]->getDescriptor()->sceneObject == m_lastTargetObject)
                return rows[i + 1]->getDescriptor()->sceneObject;
    return rows.front()->getDescriptor()->sceneObject;
}

bool SceneRenderingEditViewModel::isMaterialInUse(const MaterialDescriptorPtr& descriptor) const
{
    const auto scene = getSceneWithoutContext();
    // Usage is judged by the shared renderer material, so a descriptor without one is reported as
    // not in use.
    const MaterialPtr material = rendererMaterialOf(descriptor);
    if (!scene || !material)
        return false;
    const auto& objects = scene->getObjects().getObjects();
    return std::any_of(objects.begin(), objects.end(),
        [&material](const auto& object) { return object->material == material; });
}

// --- the default material ----------------------------------------------------

std::shared_ptr<Material> SceneRenderingEditViewModel::getDefaultMaterial()
{
    if (!isSceneEditable())
        return nullptr;
    // Reuses the scene's default so that objects losing their materials share one replacement.
    if (MaterialPtr existing = getSceneWithoutContext()->getMaterials().findDefault())
        return existing;
    return createDefaultMaterial();
}

std::shared_ptr<Material> SceneRenderingEditViewModel::createDefaultMaterial()
{
    if (!isSceneEditable())
        return nullptr;
    auto material = MIRAVEL::mview::DiffuseMaterial::create();
    material->setName(L"Default");
    // This flag, not the name, keeps updateSceneMaterials from dropping the material, which has no
    // descriptor to vouch for it.
    material->isDefault = true;
    material->setAlbedo(0.5f, 0.5f, 0.5f);
    getSceneWithoutContext()->addMaterial(material);
    setSceneModified();
    return material;
}

// --- the renderer's collection -----------------------------------------------

void SceneRenderingEditViewModel::syncMaterialDescriptors()
{
    if (isSceneLocked())
        return;
    auto& descriptors = materialDescriptors();
    // Taken once before the descriptors change, so the removal and the slot filling below judge by
    // the same set.
    const MaterialSet protectedMaterials = collectProtectedMaterials();
    std::vector<MaterialDescriptorPtr> listedLoaded;
    MaterialSet listedSet;
    for (const auto& listed : getListedMaterials())
        if (const Material* material = loadedMaterialOf(listed)) {
            listedLoaded.push_back(listed);
            listedSet.insert(material);
        }
    // The materials the trim took out of the list leave the scene's.
    std::erase_if(descriptors, [&](const MaterialDescriptorPtr& descriptor) {
        // Being absent from the list means removal only for a loaded material that could be
        // listed; hidden ones are absent because of the filter and must stay.
        const Material* material = loadedMaterialOf(descriptor);
        return material && listedSet.count(material) == 0
            && isMaterialListable(descriptor, protectedMaterials);
    });
    // The listed order goes into the listable slots; the others (the
    // environment's and the protected materials) keep theirs.
    std::size_t cursor = 0;
    // With descriptors E A B C, E being the environment's, and the list C A, B has been erased
    // above and E C A results: E is skipped, and the listed order fills the rest.
    for (const auto& listed : listedLoaded) {
        while (cursor < descriptors.size()
            && !isMaterialListable(descriptors[cursor], protectedMaterials))
            ++cursor;
        if (cursor < descriptors.size()) {
            descriptors[cursor++] = listed;
        } else {
            // Behind the appended ones: they are no slots to fill.
            descriptors.push_back(listed);
            cursor = descriptors.size();
        }
    }
}

void SceneRenderingEditViewModel::updateSceneMaterials(bool& removed)
{
    if (!isSceneEditable())
        return;
    // The wanted materials below are read from the descriptors, so these must match the list
    // first.
    syncMaterialDescriptors();
    const auto scene = getSceneWithoutContext();
    const std::lock_guard lock(scene->getMutex());
    auto& collection = scene->getMaterials();
    // A copy, since the collection is changed and cleared below while the old content is still
    // needed for comparison.
    const std::vector<MaterialPtr> old = collection.getMaterials();

    // The order here becomes the collection's order: loaded descriptors first, then slots.
    std::vector<MaterialPtr> wanted;
    for (const auto& descriptor : getMaterialDescriptors())
        if (loadedMaterialOf(descriptor))
            wanted.push_back(rendererMaterialOf(descriptor));
    for (const auto& slot : getSlotMaterials().getMaterials())
        if (MaterialPtr material = rendererMaterialOf(slot->getDescriptor()))
            wanted.push_back(std::move(material));
    const MaterialSet wantedSet = [&wanted] {
        MaterialSet set;
        for (const auto& material : wanted)
            set.insert(material.get());
        return set;
    }();

    // Looked up in the old content because the default has no place among the descriptors and
    // would otherwise be lost when the collection is cleared.
    MaterialPtr defaultMaterial;
    for (const auto& material : old)
        if (material->isDefault) {
            defaultMaterial = material;
            break;
        }
    MaterialSet dropped;
    // Whatever no descriptor or slot wants any more goes, except a default material.
    for (const auto& material : old)
        if (!material->isDefault && wantedSet.count(material.get()) == 0)
            dropped.insert(material.get());
    // Wearers are switched to the default material before the dropped ones are removed, so no
    // object is left with a material the scene has given up.
    if (!dropped.empty()) {
        for (const auto& object : scene->getObjects().getObjects()) {
            if (!object->material || dropped.count(object->material.get()) == 0)
                continue;
            // Fetched only when some object really needs it, so a scene without such wearers gets
            // no needless default material.
            if (!defaultMaterial)
                defaultMaterial = getDefaultMaterial();
            object->material = defaultMaterial;
            object->notifyMaterialChanged();
        }
        for (const auto& material : old)
            if (dropped.count(material.get()))
                scene->removeMaterial(material);
    }

    const MaterialSet oldSet = [&old] {
        MaterialSet set;
        for (const auto& material : old)
            set.insert(material.get());
        return set;
    }();
    // Rebuilding from empty puts the collection in the wanted order, with the default in front.
    collection.clear();
    if (defaultMaterial)
        collection.add(defaultMaterial);
    for (const auto& material : wanted) {
        // Materials the scene held before are just put back; only new ones go through the scene's
        // addMaterial.
        if (oldSet.count(material.get()))
            collection.add(material);
        else
            scene->addMaterial(material);
    }
    // Compares pointers in order, so a mere reordering also marks the scene as modified.
    if (collection.getMaterials() != old)
        setSceneModified();
    if (!dropped.empty()) {
        // Only ever set, never reset, so a caller that passes one flag through several insertions
        // learns whether any of them removed something.
        removed = true;
        updateInfoLabel();
    }
}

} // namespace Libraries::ViewerLibrary::ViewModel::Rendering
