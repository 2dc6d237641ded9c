// Objects entering the scene in batches at a requested row, rows removed or
// rearranged by the user, and the renderer's object collection following
// the rows while environment and protected objects keep their places.
#include "EditViewModelFixture.h"

#include <ViewerLibrary/Control/Environments/EnvironmentObjectDescriptor.h>

#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>

#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/Material.h>

#include <functional>

using namespace ViewModelTesting;
using Libraries::ViewerLibrary::Control::Environments::EnvironmentObjectDescriptor;
using Libraries::ViewerLibrary::Control::Environments::EnvironmentObjectDescriptorPtr;
using MIRAVEL::mview::SceneObject;

namespace {

class SceneObjectListOperationsTest : public EditViewModelFixture {
protected:
    // The rows the user sees, in order. Protected and environment objects have no row, so this can
    // be shorter than getObjectDescriptors.
    std::vector<ObjectDescriptorPtr> rowDescriptors() const
    {
        std::vector<ObjectDescriptorPtr> descriptors;
        for (const auto& entry : m_viewModel->getObjectList().getEntries())
            descriptors.push_back(entry->getDescriptor());
        return descriptors;
    }
    // The renderer's own collection in its order, as bare pointers, so a comparison checks
    // identity and order together.
    std::vector<SceneObject*> sceneObjects() const
    {
        std::vector<SceneObject*> objects;
        for (const auto& object : m_scene->getObjects().getObjects())
            objects.push_back(object.get());
        return objects;
    }
    // Turns expected descriptors into the form sceneObjects returns, so both sides can be compared
    // directly.
    static std::vector<SceneObject*> objectsOf(const std::vector<ObjectDescriptorPtr>& descriptors)
    {
        std::vector<SceneObject*> objects;
        for (const auto& descriptor : descriptors)
            objects.push_back(descriptor->sceneObject.get());
        return objects;
    }
    // Delivers one batch as the loading thread would. A load in several batches starts with
    // continued false and ends with completed true, and all its batches share the same request.
    void deliverObjects(const ObjectList& batch, bool continued, bool completed,
        const std::shared_ptr<SceneRequest>& request)
    {
        EmittingThread([&] {
            m_control.objectsLoaded()(
                std::make_shared<ObjectList>(batch), continued, completed, request);
        });
        // The batch is queued for the GUI thread and reaches the view-model only here.
        QCoreApplication::processEvents();
    }
    std::shared_ptr<SceneRequest> objectRequest(int row)
    {
        // No paths are given, since the objects are delivered by hand and no file is read.
        auto request = std::make_shared<SceneRequest>(
            SceneRequest::ObjectFiles, Libraries::ViewerLibrary::Control::Data::PathListPtr());
        // The row at which the batch is to be inserted, counted in rows and not in scene
        // positions.
        request->targetIndex = row;
        return request;
    }
    // Returns the descriptor so that a test can look for this very object in the scene afterwards.
    EnvironmentObjectDescriptorPtr deliverEnvironmentObject()
    {
        auto environment = std::make_shared<EnvironmentObjectDescriptor>();
        environment->name = L"Floor";
        environment->sceneObject = box(0.0f, -5.0f, 0.0f);
        auto list = std::make_shared<std::vector<EnvironmentObjectDescriptorPtr>>(
            std::vector<EnvironmentObjectDescriptorPtr> { environment });
        EmittingThread([&] { m_control.environmentObjectsLoaded()(list); });
        QCoreApplication::processEvents();
        return environment;
    }
};

Libraries::Scenes::Descriptor::SceneObjectDescriptorList named(
    const std::vector<std::wstring>& names)
{
    Libraries::Scenes::Descriptor::SceneObjectDescriptorList objects;
    for (const auto& name : names)
        objects.push_back(objectDescriptor(name));
    return objects;
}

/// A diffuse material that claims the given transparency kinds.
class TransparencyDouble : public MIRAVEL::mview::DiffuseMaterial {
public:
    TransparencyDouble(bool transmission, bool volumetric)
        : m_transmission(transmission)
        , m_volumetric(volumetric)
    {
    }
    // The answers come from the constructor, so a test can pick one kind of transparency without
    // setting up a real material of that kind.
    bool hasTransmission() const override { return m_transmission; }
    bool isVolumetric() const override { return m_volumetric; }

private:
    bool m_transmission;
    bool m_volumetric;
};

/// A loaded material of `file` holding a transparency double.
std::shared_ptr<Libraries::Materials::Descriptor::SingleMaterialDescriptor> transparencyMaterial(
    const std::string& file, bool transmission, bool volumetric)
{
    auto descriptor = fileMaterial(file, "M");
    // Swaps the material behind the descriptor and leaves its file origin as it was.
    descriptor->setMaterialData(std::make_shared<TransparencyDouble>(transmission, volumetric));
    return descriptor;
}

} // namespace

TEST_F(SceneObjectListOperationsTest, InfoLabelWarnsWhileAVolumetricMaterialIsShown)
{
    const QString warning = QStringLiteral(
        "Volumetric materials contained in this scene are rendered in limited quality.");
    const auto fogMaterial = transparencyMaterial("/m/fog.lumf", false, true);
    // The glass transmits light but is not volumetric, so it must not bring up the warning by
    // itself.
    const auto glassMaterial = transparencyMaterial("/m/glass.lumf", true, false);
    const ObjectList objects = named({ L"Fog", L"Glass", L"Plain" });
    // Object and descriptor share one material instance, so the scene sees the double and not a
    // copy.
    objects[0]->sceneObject->material = fogMaterial->getMaterialData();
    objects[1]->sceneObject->material = glassMaterial->getMaterialData();
    // Created before install, because the first warning is expected from the installation itself.
    QSignalSpy label(m_viewModel.get(), &ViewModel::infoLabelChanged);
    const auto lastLabel = [&] {
        // The placeholder tells a label that was never announced from one that was announced as
        // cleared.
        return label.isEmpty() ? QStringLiteral("(none)") : label.last().at(0).toString();
    };

    install(objects, { fogMaterial, glassMaterial });
    EXPECT_EQ(lastLabel(), warning) << "a shown volumetric object";

    m_viewModel->setObjectVisibility(objects[0], false);
    EXPECT_EQ(lastLabel(), QString()) << "hidden; a transmitting one does not count";
    m_viewModel->setObjectVisibility(objects[0], true);
    EXPECT_EQ(lastLabel(), warning) << "shown again";

    m_viewModel->selectObject(objects[0]->sceneObject, true, true);
    m_viewModel->removeSelectedObjects();
    // Makes sure that only the fog object is gone before its missing warning is given any meaning.
    ASSERT_EQ(sceneObjects(), objectsOf({ objects[1], objects[2] }));
    EXPECT_EQ(lastLabel(), QString()) << "removed";
}

TEST_F(SceneObjectListOperationsTest, BatchesGoInAtTheTargetRowInOrderAndShareOneDefault)
{
    const auto worn = fileMaterial("/m/a.lumf", "A");
    const ObjectList old = named({ L"R0", L"R1", L"R2", L"R3", L"R4" });
    // The old objects already wear a material, so the default may go only to the new ones.
    for (const auto& object : old)
        object->sceneObject->material = worn->getMaterialData();
    install(old, { worn });
    QSignalSpy added(m_viewModel.get(), &ViewModel::objectsAdded);
    const ObjectList first = named({ L"N0", L"N1", L"N2" });
    const ObjectList second = named({ L"N3", L"N4", L"N5" });
    // Row 0 puts the new objects before all old ones, where appending them by mistake would show.
    const auto request = objectRequest(0);

    deliverObjects(first, false, false, request);
    EXPECT_EQ(added.count(), 0);
    // The first batch is held back: neither the scene nor the listeners learn of it until the load
    // is completed.
    EXPECT_EQ(sceneObjects(), objectsOf(old)) << "the scene waits for the last batch";
    // The continued batch goes behind the first one and not to row 0 again, which would put N3 to
    // N5 before N0.
    deliverObjects(second, true, true, request);
    EXPECT_EQ(added.count(), 1);

    // The expected order is N0 to N5, then R0 to R4, eleven in all. Rows, descriptors and renderer
    // objects must agree on it.
    std::vector<ObjectDescriptorPtr> expected(first.begin(), first.end());
    expected.insert(expected.end(), second.begin(), second.end());
    expected.insert(expected.end(), old.begin(), old.end());
    EXPECT_EQ(rowDescriptors(), expected);
    EXPECT_EQ(m_viewModel->getObjectDescriptors(), expected);
    EXPECT_EQ(sceneObjects(), objectsOf(expected));
    EXPECT_TRUE(m_viewModel->isSceneModified());

    // Taken from the first new object and compared by pointer with the others, so six equal but
    // separate defaults would fail.
    const auto fallback = first[0]->sceneObject->material;
    ASSERT_TRUE(fallback);
    EXPECT_TRUE(fallback->isDefault);
    for (const auto& object : expected)
        EXPECT_EQ(object->sceneObject->material,
            object->name[0] == L'N' ? fallback : worn->getMaterialData());
    const auto& materials = m_scene->getMaterials().getMaterials();
    // The shared default must also enter the scene's material collection once and not once per
    // object or batch.
    EXPECT_EQ(std::count_if(materials.begin(), materials.end(),
                  [](const auto& material) { return material->isDefault; }),
        1);
    EXPECT_TRUE(m_scene->getSelectedObjects().empty()) << "the rows are selected, not the scene";
}

TEST_F(SceneObjectListOperationsTest, RemovingAllKeepsProtectedAndEnvironmentObjects)
{
    // Delivered before the objects are installed, yet expected behind them in the descriptors.
    const auto environment = deliverEnvironmentObject();
    const ObjectDescriptorPtr guarded = objectDescriptor(L"Lamp", true);
    const ObjectList objects { objectDescriptor(L"O1"), guarded, objectDescriptor(L"O2") };
    install(objects, {});
    QSignalSpy removed(m_viewModel.get(), &ViewModel::objectsRemoved);

    m_viewModel->removeAllObjects();
    // No rows are left even though the lamp remains in the scene, because a protected object has
    // no row.
    EXPECT_TRUE(rowDescriptors().empty());
    EXPECT_EQ(m_viewModel->getObjectDescriptors(),
        (std::vector<ObjectDescriptorPtr> { guarded, environment }));
    EXPECT_EQ(sceneObjects(), objectsOf({ guarded, environment }));
    // O1 and O2 leave together under one signal.
    EXPECT_EQ(removed.count(), 1);
    EXPECT_TRUE(m_viewModel->isSceneModified());
}

TEST_F(SceneObjectListOperationsTest, RemovingSelectedRowsTakesTheirObjectsOutOfTheScene)
{
    const ObjectDescriptorPtr guarded = objectDescriptor(L"Lamp", true);
    const ObjectList objects
        = { objectDescriptor(L"O1"), guarded, objectDescriptor(L"O2"), objectDescriptor(L"O3") };
    install(objects, {});
    m_viewModel->selectObject(objects[0]->sceneObject, true, true);
    // The last argument is false here, and the assertion below shows that O1 stays selected
    // alongside O3.
    m_viewModel->selectObject(objects[3]->sceneObject, true, false);
    ASSERT_EQ(m_viewModel->getObjectList().getSelectedEntries().size(), 2u);

    m_viewModel->removeSelectedObjects();
    // The lamp sits between O1 and O2 without a row, so O3 is row 2 but scene position 3. Taking
    // row numbers for scene positions would remove the wrong object.
    EXPECT_EQ(rowDescriptors(), std::vector<ObjectDescriptorPtr> { objects[2] });
    EXPECT_EQ(sceneObjects(), objectsOf({ guarded, objects[2] }));
    EXPECT_TRUE(m_scene->getSelectedObjects().empty()) << "removed objects leave the selection";
}

TEST_F(SceneObjectListOperationsTest, RearrangedRowsReorderTheSceneAroundProtectedObjects)
{
    const ObjectDescriptorPtr guarded = objectDescriptor(L"Lamp", true);
    const ObjectList objects
        = { objectDescriptor(L"A"), guarded, objectDescriptor(L"B"), objectDescriptor(L"C") };
    install(objects, {});
    QSignalSpy modified(m_viewModel.get(), &ViewModel::sceneModified);
    auto& list = m_viewModel->getObjectList();
    // Stands in for the user's dragging: the rows are emptied and filled again in the order C, A,
    // B. The scene does not follow until applyObjectOrder is called.
    list.reset();
    list.insertObjects(
        std::make_shared<ObjectList>(ObjectList { objects[3], objects[0], objects[2] }), 0);

    m_viewModel->applyObjectOrder();
    // The scene was A, Lamp, B, C. The lamp keeps position 1, and the rows C, A, B fill the
    // remaining positions 0, 2 and 3 in turn.
    const std::vector<ObjectDescriptorPtr> expected { objects[3], guarded, objects[0], objects[2] };
    EXPECT_EQ(m_viewModel->getObjectDescriptors(), expected);
    EXPECT_EQ(sceneObjects(), objectsOf(expected));
    // Applying the same rows again must change nothing. A reordering that worked relative to the
    // current order would shuffle the objects here.
    m_viewModel->applyObjectOrder();
    EXPECT_EQ(sceneObjects(), objectsOf(expected));
    EXPECT_EQ(modified.count(), 1);
}

TEST_F(SceneObjectListOperationsTest, ObjectOperationsWaitForTheUnlockedScene)
{
    const ObjectList objects = named({ L"O1", L"O2" });
    install(objects, {});
    // Selects a row, so that removeSelectedObjects would have something to remove if the lock did
    // not hold.
    m_viewModel->getObjectList().setSelectedObjects({ 0 }, false);
    const ObjectList loaded = named({ L"N" });
    const std::function<void()> operations[] = {
        [&] {
            // Calls the slot directly, without the relay and its queue, so it has finished when
            // the call returns. The slot is found by these type names, so they must match the
            // spelling in its declaration. Each run makes a new list and request, so the operation
            // can be repeated.
            QMetaObject::invokeMethod(m_viewModel.get(), "onObjectsLoadedUI", Qt::DirectConnection,
                QArgument<Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr>(
                    "Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr",
                    std::make_shared<ObjectList>(loaded)),
                Q_ARG(bool, false), Q_ARG(bool, true),
                QArgument<Libraries::ViewerLibrary::Control::Data::SceneRequestPtr>(
                    "Libraries::ViewerLibrary::Control::Data::SceneRequestPtr", objectRequest(0)));
        },
        [&] { m_viewModel->removeSelectedObjects(); },
        [&] { m_viewModel->removeAllObjects(); },
        [&] { m_viewModel->applyObjectOrder(); },
    };
    QSignalSpy added(m_viewModel.get(), &ViewModel::objectsAdded);
    QSignalSpy removed(m_viewModel.get(), &ViewModel::objectsRemoved);
    // Set after the installation and the selection, which need the scene unlocked.
    m_viewModel->setSceneLocked(true);
    for (const auto& operation : operations)
        operation();
    EXPECT_EQ(rowDescriptors(), (std::vector<ObjectDescriptorPtr>(objects.begin(), objects.end())));
    EXPECT_EQ(sceneObjects(), objectsOf({ objects[0], objects[1] }));
    // The refusal comes before any preparation, so a rejected object is left as it was loaded.
    EXPECT_FALSE(loaded[0]->sceneObject->material) << "not even the default given";
    EXPECT_EQ(added.count() + removed.count(), 0);

    m_viewModel->setSceneLocked(false);
    // The refused delivery is not kept for later: after unlocking it has to be made again, and a
    // single objectsAdded shows that no earlier one was replayed.
    operations[0]();
    EXPECT_EQ(sceneObjects(), objectsOf({ loaded[0], objects[0], objects[1] }));
    EXPECT_EQ(added.count(), 1);
}
