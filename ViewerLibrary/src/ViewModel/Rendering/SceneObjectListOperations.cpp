// The edit view-model's objects: loaded batches put into the rows, rows
// removed or rearranged, and the renderer's object collection rebuilt to
// follow the rows.
#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>

#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>

#include <mutex>
#include <unordered_set>

namespace Libraries::ViewerLibrary::ViewModel::Rendering {

namespace {

using MIRAVEL::mview::SceneObject;
using ObjectSet = std::unordered_set<const SceneObject*>;

} // namespace

// Takes one batch of a load that may come in several. The rows grow with each batch, while the
// renderer's collection is rebuilt once, at the completed one.
void SceneRenderingEditViewModel::onObjectsLoadedUI(
    Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr loadedObjects, bool continued,
    bool completed, SceneRequestPtr loadRequest)
{
    if (!isSceneEditable())
        return;
    // The first batch fixes the insert row, the request's target or else the top. Later batches go
    // on from where the previous one ended.
    if (!continued)
        m_objectInsertIndex
            = loadRequest && loadRequest->targetIndex ? *loadRequest->targetIndex : 0;
    if (loadedObjects)
        for (const auto& descriptor : *loadedObjects)
            if (descriptor && descriptor->sceneObject && !descriptor->sceneObject->material) {
                // Done before the rows are made, so that an object without a material enters the
                // list with the default one.
                descriptor->sceneObject->material = getDefaultMaterial();
                descriptor->sceneObject->notifyMaterialChanged();
            }
    auto& list = getObjectList();
    std::vector<int> rows = list.insertObjects(loadedObjects, m_objectInsertIndex);
    // If the last row filled was 4, the next batch starts at row 5. A batch that added no rows
    // leaves the index alone.
    if (!rows.empty())
        m_objectInsertIndex = rows.back() + 1;
    list.selectObjects(std::move(rows), !continued, false);
    if (completed) {
        updateSceneObjects();
        Q_EMIT objectsAdded();
    }
}

// Empties the rows and lets updateSceneObjects carry that over to the scene. Objects that are not
// listable have no row to lose and stay in the scene.
void SceneRenderingEditViewModel::removeAllObjects()
{
    if (!isSceneEditable())
        return;
    getObjectList().reset();
    updateSceneObjects();
    updateInfoLabel();
    Q_EMIT objectsRemoved();
}

void SceneRenderingEditViewModel::removeSelectedObjects()
{
    if (!isSceneEditable())
        return;
    getObjectList().removeSelectedObjects();
    updateSceneObjects();
    updateInfoLabel();
    Q_EMIT objectsRemoved();
}

void SceneRenderingEditViewModel::applyObjectOrder()
{
    if (!isSceneEditable())
        return;
    updateSceneObjects();
}

// Brings the descriptor list in line with the rows. Example: descriptors A, E, B with E not
// listable, and rows B, A, C, give B, E, A, C: the rows fill the two listable slots in turn, E
// stays second, and C is appended.
void SceneRenderingEditViewModel::syncObjectDescriptors()
{
    if (isSceneLocked())
        return;
    auto& descriptors = objectDescriptors();
    const auto& rows = getObjectList().getEntries();
    ObjectSet inRows;
    for (const auto& row : rows)
        inRows.insert(row->getDescriptor()->sceneObject.get());
    // A missing row means removal just for listable objects; the others never show up in the rows
    // and would be lost without the second test.
    std::erase_if(descriptors, [&](const SceneObjectDescriptorPtr& descriptor) {
        return inRows.count(descriptor->sceneObject.get()) == 0 && isObjectListable(descriptor);
    });
    // The rows' order goes into the listable slots; environment and
    // protected objects keep theirs.
    std::size_t cursor = 0;
    for (const auto& row : rows) {
        while (cursor < descriptors.size() && !isObjectListable(descriptors[cursor]))
            ++cursor;
        if (cursor < descriptors.size()) {
            descriptors[cursor++] = row->getDescriptor();
        } else {
            // Behind the appended ones: they are no slots to fill.
            descriptors.push_back(row->getDescriptor());
            cursor = descriptors.size();
        }
    }
}

void SceneRenderingEditViewModel::updateSceneObjects()
{
    if (!isSceneEditable())
        return;
    syncObjectDescriptors();
    const auto scene = getSceneWithoutContext();
    // Held over the whole rebuild, so that readers taking the same mutex, such as
    // usesTessellation, never meet the half-filled collection.
    const std::lock_guard lock(scene->getMutex());
    auto& collection = scene->getObjects();
    // A copy, since the collection is cleared below. It also keeps removed objects alive until the
    // end and serves for the comparison there.
    const std::vector<std::shared_ptr<SceneObject>> old = collection.getObjects();
    ObjectSet wanted;
    for (const auto& descriptor : getObjectDescriptors())
        wanted.insert(descriptor->sceneObject.get());
    // Emptied first, so that taking each object out of the scene (for the
    // selection and the release of its GL objects) need not search the
    // collection.
    collection.clear();
    ObjectSet oldSet;
    for (const auto& object : old) {
        oldSet.insert(object.get());
        if (wanted.count(object.get()) == 0)
            scene->removeObject(object);
    }
    for (const auto& descriptor : getObjectDescriptors()) {
        const auto& object = descriptor->sceneObject;
        if (!object)
            continue;
        // Objects that were in the scene before just return to the collection, now in descriptor
        // order; new ones go through the scene's own addObject.
        if (oldSet.count(object.get()))
            collection.add(object);
        else
            scene->addObject(object);
    }
    // Compares the pointers in order, so a mere swap of two objects counts as a change, while a
    // rebuild with the same result does not mark the scene modified.
    if (collection.getObjects() != old)
        setSceneModified();
}

} // namespace Libraries::ViewerLibrary::ViewModel::Rendering
