// Materials entering the scene through the edit view-model: batches of a
// material request placed at the request's position and assigned to their
// targets, the memory limit that drops the least recently used unworn
// materials, the shared grey "Default" for objects whose material left, and
// materials dropped on objects.
#include "EditViewModelFixture.h"

#include <Libraries/Materials/Descriptor/MaterialOrigin.h>
#include <Libraries/Materials/MaterialLists/MaterialList.h>

#include <miravel/mview/DiffuseMaterial.h>

using namespace ViewModelTesting;
using Libraries::Materials::Descriptor::MaterialSlotDescriptor;
using Libraries::Materials::Descriptor::MemoryOrigin;
using Libraries::Materials::Descriptor::SingleMaterialDescriptor;
using Libraries::Materials::Descriptor::UnsupportedMaterialDescriptor;
using MIRAVEL::mview::Material;

namespace {

// The lists are compared by descriptor pointer, so a reloaded descriptor that is merely equal to
// the scene's own would fail a check. That is how these tests tell which of the two the view-model
// kept.
class SceneMaterialAssignmentTest : public EditViewModelFixture {
protected:
    // Refers to the view-model's current list, so it must be called again after each step instead
    // of being kept for a before and after comparison.
    const MaterialList& listed() const { return m_viewModel->getListedMaterials(); }
};

/// A fresh load of a node the scene holds already: equal to the scene's
/// descriptor, with a renderer material of its own.
std::shared_ptr<SingleMaterialDescriptor> reloadOf(const std::string& file, const std::string& node)
{
    return fileMaterial(file, node);
}

} // namespace

// Fills the scene up to its limit of three, then adds a fourth material: A was used longest ago
// and no object wears it, so it makes room for D.
TEST_F(SceneMaterialAssignmentTest, MemoryLimitDropsTheLeastRecentlyUsedUnwornMaterial)
{
    install({}, {});
    m_viewModel->setMaxNumberOfMaterialsInMemory(3);
    const auto a = fileMaterial("/m/a.lumf", "A");
    const auto b = fileMaterial("/m/b.lumf", "B");
    const auto c = fileMaterial("/m/c.lumf", "C");
    // Three separate requests, each with its only batch at index 0. With no target index they are
    // appended, so the index does not put every one of them in row 0.
    for (const auto& material : { a, b, c })
        deliverMaterials({ material }, 0, materialRequest());
    ASSERT_EQ(listed(), (MaterialList { a, b, c }));
    // Forgets the three deliveries above, so entry 0 below is the one for D.
    m_added.clear();
    QSignalSpy removed(m_viewModel.get(), &ViewModel::materialsRemoved);

    const auto d = fileMaterial("/m/d.lumf", "D");
    deliverMaterials({ d }, 0, materialRequest());
    EXPECT_EQ(listed(), (MaterialList { b, c, d }));
    EXPECT_EQ(m_viewModel->getMaterialDescriptors(), (MaterialList { b, c, d }))
        << "the dropped material leaves the scene's materials";
    // The renderer's collection loses A as well, so the three views of the materials stay in step.
    EXPECT_EQ(
        sceneMaterials(), (std::vector<Material*> { materialOf(b), materialOf(c), materialOf(d) }));
    ASSERT_EQ(m_added.size(), 1u);
    EXPECT_EQ(m_added[0].materials, MaterialList { d });
    EXPECT_FALSE(m_added[0].assignedToObject);
    EXPECT_FALSE(m_added[0].clearPreviousSelection);
    // A delivery that both adds and drops is announced by materialsAdded alone; listeners must not
    // count on materialsRemoved to learn of the dropped one.
    EXPECT_EQ(removed.count(), 0) << "something was added";
}

TEST_F(SceneMaterialAssignmentTest, TrimmedEntriesBeforeTheTargetMoveItForward)
{
    install({}, {});
    m_viewModel->setMaxNumberOfMaterialsInMemory(3);
    const auto a = fileMaterial("/m/a.lumf", "A");
    const auto b = fileMaterial("/m/b.lumf", "B");
    const auto c = fileMaterial("/m/c.lumf", "C");
    for (const auto& material : { a, b, c })
        deliverMaterials({ material }, 0, materialRequest());
    // Touching A and then C leaves B as the one unused for longest, in the middle of the list.
    a->touch();
    c->touch();
    // The least recently used is B, not the first row: dropped from before
    // row 2, it moves D up to row 1.
    const auto d = fileMaterial("/m/d.lumf", "D");
    deliverMaterials({ d }, 0, materialRequest(2));
    // Dropping row 1 turns target 2 into 2 - 1 = 1, in front of C. With the target left at 2, D
    // would have landed behind C.
    EXPECT_EQ(listed(), (MaterialList { a, d, c }));
    EXPECT_EQ(m_viewModel->getMaterialDescriptors(), (MaterialList { a, d, c }));
}

// The limit yields to use: with all three old materials worn, the list grows to four instead of
// taking one from an object. The new material is kept too, although nothing wears it yet.
TEST_F(SceneMaterialAssignmentTest, WornMaterialsAreNeverTrimmed)
{
    const auto a = fileMaterial("/m/a.lumf", "A");
    const auto b = fileMaterial("/m/b.lumf", "B");
    const auto c = fileMaterial("/m/c.lumf", "C");
    ObjectList objects;
    for (const auto& material : { a, b, c }) {
        objects.push_back(objectDescriptor(material->getName()));
        objects.back()->sceneObject->material = material->getMaterialData();
    }
    install(objects, { a, b, c });
    m_viewModel->setMaxNumberOfMaterialsInMemory(3);

    const auto d = fileMaterial("/m/d.lumf", "D");
    deliverMaterials({ d }, 0, materialRequest());
    EXPECT_EQ(listed(), (MaterialList { a, b, c, d }));
    EXPECT_EQ(objects[0]->sceneObject->material.get(), materialOf(a));
    // A default would show up here if an object had been left without its material.
    EXPECT_FALSE(m_scene->getMaterials().findDefault()) << "no object lost its material";
}

// The two orphans are renderer materials that no descriptor stands for. Updating the scene's
// materials takes them out and gives their three objects one shared replacement.
TEST_F(SceneMaterialAssignmentTest, ObjectsOfAMaterialWithoutDescriptorShareOneGreyDefault)
{
    const auto a = fileMaterial("/m/a.lumf", "A");
    ObjectList objects { objectDescriptor(L"O1"), objectDescriptor(L"O2"),
        objectDescriptor(L"O3") };
    const std::shared_ptr<Material> orphan = MIRAVEL::mview::DiffuseMaterial::create();
    const std::shared_ptr<Material> otherOrphan = MIRAVEL::mview::DiffuseMaterial::create();
    objects[0]->sceneObject->material = orphan;
    objects[1]->sceneObject->material = orphan;
    objects[2]->sceneObject->material = otherOrphan;
    install(objects, { a });
    // Added behind the view-model's back after the installation, so the scene's collection holds
    // materials that its descriptors do not know.
    m_scene->addMaterial(orphan);
    m_scene->addMaterial(otherOrphan);

    bool removed = false;
    m_viewModel->updateSceneMaterials(removed);
    EXPECT_TRUE(removed);
    const auto fallback = std::dynamic_pointer_cast<MIRAVEL::mview::DiffuseMaterial>(
        objects[0]->sceneObject->material);
    ASSERT_TRUE(fallback);
    EXPECT_TRUE(fallback->isDefault);
    EXPECT_EQ(fallback->getName(), L"Default");
    EXPECT_EQ(fallback->getAverageAlbedo(), (std::vector<float> { 0.5f, 0.5f, 0.5f }));
    // Compares pointers: O3 wore a different orphan from O1 and O2 and still gets the same
    // default, not one of its own.
    for (const auto& object : objects)
        EXPECT_EQ(object->sceneObject->material, fallback);
    EXPECT_EQ(sceneMaterials(), (std::vector<Material*> { fallback.get(), materialOf(a) }))
        << "the default first, the orphans gone";
    EXPECT_TRUE(m_viewModel->isSceneModified());

    // Reset so that the second answer is the second call's own; that call must find nothing to
    // remove and must leave the default alone.
    removed = false;
    m_viewModel->updateSceneMaterials(removed);
    EXPECT_FALSE(removed);
    EXPECT_EQ(sceneMaterials(), (std::vector<Material*> { fallback.get(), materialOf(a) }))
        << "one default per scene";
}

// Both batches share one request with target index 1, and the second starts where the first ended
// in the request.
TEST_F(SceneMaterialAssignmentTest, BatchesArePlacedFromTheTargetIndexInRequestOrder)
{
    const auto l0 = fileMaterial("/m/l.lumf", "L0");
    const auto l1 = fileMaterial("/m/l.lumf", "L1");
    const auto l2 = fileMaterial("/m/l.lumf", "L2");
    install({}, { l0, l1, l2 });
    const auto x = fileMaterial("/m/n.lumf", "X");
    const auto y = fileMaterial("/m/n.lumf", "Y");
    const auto z = fileMaterial("/m/n.lumf", "Z");
    const auto request = materialRequest(1);
    deliverMaterials({ x, nullptr, y }, 0, request);
    // The null entry counts in the request's index but takes no row: X goes to row 1, Y to row 2,
    // and Z, with index 3, to row 3 and not to 1 + 3 = 4.
    deliverMaterials({ z }, 3, request);
    EXPECT_EQ(listed(), (MaterialList { l0, x, y, z, l1, l2 }));
    EXPECT_EQ(m_viewModel->getMaterialDescriptors(), listed());
    // The renderer's collection has to follow the same order as the list.
    EXPECT_EQ(sceneMaterials(),
        (std::vector<Material*> { materialOf(l0), materialOf(x), materialOf(y), materialOf(z),
            materialOf(l1), materialOf(l2) }));
}

// B is listed at row 1 and is also part of the batch for row 2. With B taken out, the target
// becomes 1, so N goes to row 1, B follows at row 2 and C ends at row 3.
TEST_F(SceneMaterialAssignmentTest, AListedMaterialInTheBatchMovesNextToTheOthers)
{
    const auto a = fileMaterial("/m/a.lumf", "A");
    const auto b = fileMaterial("/m/b.lumf", "B");
    const auto c = fileMaterial("/m/c.lumf", "C");
    install({}, { a, b, c });
    const auto n = fileMaterial("/m/n.lumf", "N");
    deliverMaterials({ n, reloadOf("/m/b.lumf", "B") }, 0, materialRequest(2));
    EXPECT_EQ(listed(), (MaterialList { a, n, b, c }));
    ASSERT_EQ(m_added.size(), 1u);
    EXPECT_EQ(m_added[0].materials, (MaterialList { n, b }))
        << "the scene's descriptor, not the fresh load";
}

// The request names a target object but no target index, so A gets assigned and the rows keep
// their order.
TEST_F(SceneMaterialAssignmentTest, AMaterialTheSceneHoldsIsOnlyAssigned)
{
    const auto a = fileMaterial("/m/a.lumf", "A");
    const auto b = fileMaterial("/m/b.lumf", "B");
    const ObjectList objects { objectDescriptor(L"O1") };
    install(objects, { a, b });
    const auto reload = reloadOf("/m/a.lumf", "A");
    // The assign flag stays false: naming a target object is enough to have the material assigned.
    deliverMaterials({ reload }, 0, materialRequest(std::nullopt, objects[0]->sceneObject.get()));
    EXPECT_EQ(listed(), (MaterialList { a, b }));
    // O1 gets the renderer material the scene already had; the one that came with the reload is
    // put neither on the object nor into the collection.
    EXPECT_EQ(objects[0]->sceneObject->material.get(), materialOf(a));
    EXPECT_EQ(sceneMaterials(), (std::vector<Material*> { materialOf(a), materialOf(b) }));
    ASSERT_EQ(m_added.size(), 1u);
    EXPECT_EQ(m_added[0].materials, MaterialList { a });
    EXPECT_TRUE(m_added[0].assignedToObject);
}

// With the assign flag set and no target object, the materials are dealt out row by row, starting
// over after the last row.
TEST_F(SceneMaterialAssignmentTest, MaterialsWithoutTargetGoRoundTheRows)
{
    const ObjectList objects { objectDescriptor(L"O1"), objectDescriptor(L"O2") };
    install(objects, {});
    const auto m1 = fileMaterial("/m/r.lumf", "M1");
    const auto m2 = fileMaterial("/m/r.lumf", "M2");
    const auto m3 = fileMaterial("/m/r.lumf", "M3");
    deliverMaterials({ m1, m2, m3 }, 0, materialRequest(std::nullopt, nullptr, true));
    // O1, O2, O1: the third replaced the first on O1.
    EXPECT_EQ(objects[0]->sceneObject->material.get(), materialOf(m3));
    EXPECT_EQ(objects[1]->sceneObject->material.get(), materialOf(m2));
    // Three materials over two rows end on O1, so the next one would go to O2.
    EXPECT_EQ(m_viewModel->nextTargetObject(), objects[1]->sceneObject);
    ASSERT_EQ(m_added.size(), 1u);
    EXPECT_TRUE(m_added[0].assignedToObject);
    EXPECT_EQ(listed(), (MaterialList { m1, m2, m3 })) << "the first stays listed, unworn";
}

// Goes through the four outcomes of a drop: a material the scene holds is assigned at once, a slot
// likewise but without being listed, a file material is requested first, and an unsupported one is
// ignored. The counts of m_added and of the requests build up from step to step.
TEST_F(SceneMaterialAssignmentTest, DropsAssignWhatTheSceneHoldsAndRequestMaterialFiles)
{
    const auto a = fileMaterial("/m/a.lumf", "A");
    const auto b = fileMaterial("/m/b.lumf", "B");
    const auto slot = std::make_shared<MaterialSlotDescriptor>();
    slot->setMaterial(MIRAVEL::mview::DiffuseMaterial::create());
    const ObjectList objects { objectDescriptor(L"O1"), objectDescriptor(L"O2") };
    // install adds no renderer material for the slot, so the scene's collection gets the slot's
    // material from the view-model.
    install(objects, { a, b, slot });
    auto* o1 = objects[0]->sceneObject.get();
    auto* o2 = objects[1]->sceneObject.get();
    const auto drop
        = [this](MaterialDescriptorPtr descriptor, MIRAVEL::mview::SceneObject* target) {
              m_viewModel->onMaterialDropped(
                  std::make_shared<MaterialList>(MaterialList { std::move(descriptor) }),
                  std::nullopt, target, false);
          };

    // The dropped descriptor is a reload, but O2 ends up wearing the renderer material of the
    // scene's own B.
    drop(reloadOf("/m/b.lumf", "B"), o2);
    EXPECT_EQ(o2->material.get(), materialOf(b));
    EXPECT_EQ(listed(), (MaterialList { a, b })) << "keeps its place";
    ASSERT_EQ(m_added.size(), 1u);
    EXPECT_EQ(m_added[0].materials, MaterialList { b });
    EXPECT_TRUE(m_added[0].assignedToObject);
    EXPECT_TRUE(m_added[0].clearPreviousSelection);

    drop(slot, o1);
    EXPECT_EQ(o1->material, slot->getMaterial());
    EXPECT_EQ(listed(), (MaterialList { a, b })) << "a slot is never listed";
    EXPECT_TRUE(m_requests.sceneRequests.empty());

    const auto fresh = fileMaterial("/m/new.lumf", "N");
    drop(fresh, o1);
    // The two entries are those for B and the slot; the fresh material has only led to a request.
    EXPECT_EQ(m_added.size(), 2u) << "nothing added before it is loaded";
    ASSERT_EQ(m_requests.sceneRequests.size(), 1u);
    // Kept to be handed back with the delivery below, which is how the loaded material finds its
    // target.
    const auto request = m_requests.sceneRequests[0];
    EXPECT_EQ(request->kind, SceneRequest::Materials);
    ASSERT_TRUE(request->descriptors);
    EXPECT_EQ(*request->descriptors, MaterialList { fresh });
    EXPECT_FALSE(request->targetIndex);
    EXPECT_EQ(request->targetObject, o1);
    EXPECT_FALSE(request->assignToObject);
    // The test plays the loader's part here: the recorded request is answered by hand.
    deliverMaterials({ fresh }, 0, request);
    EXPECT_EQ(listed(), (MaterialList { a, b, fresh }));
    EXPECT_EQ(o1->material.get(), materialOf(fresh));
    // The fresh material goes in after B and ahead of the slot's, which stays in the collection
    // although O1 no longer wears it.
    EXPECT_EQ(sceneMaterials(),
        (std::vector<Material*> {
            materialOf(a), materialOf(b), materialOf(fresh), slot->getMaterial().get() }));

    drop(std::make_shared<UnsupportedMaterialDescriptor>("/m/notes.txt"), o1);
    EXPECT_EQ(m_requests.sceneRequests.size(), 1u) << "another origin is ignored";
    // The third entry is the delivered fresh material; the unsupported one added none.
    EXPECT_EQ(m_added.size(), 3u);
}

// Being held by the scene or having a suitable origin makes a descriptor droppable; its type alone
// does not, as the single descriptor without an origin shows. Null is answered with false.
TEST_F(SceneMaterialAssignmentTest, WhatMayBeDropped)
{
    const auto a = fileMaterial("/m/a.lumf", "A");
    install({}, { a });
    auto inMemory = std::make_shared<SingleMaterialDescriptor>();
    // No renderer material is set, so a material held in memory is accepted by its origin before
    // it is loaded.
    inMemory->setOrigin(std::make_shared<MemoryOrigin>(std::make_shared<std::vector<char>>()));
    const struct {
        const char* what;
        MaterialDescriptorPtr descriptor;
        bool droppable;
    } cases[] = {
        { "held by the scene", reloadOf("/m/a.lumf", "A"), true },
        { "of a material file", fileMaterial("/m/b.lumf", "B"), true },
        { "held in memory", inMemory, true },
        { "unsupported file", std::make_shared<UnsupportedMaterialDescriptor>("/m/x.txt"), false },
        { "no origin", std::make_shared<SingleMaterialDescriptor>(), false },
        { "null", nullptr, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_viewModel->canDropMaterial(c.descriptor), c.droppable) << c.what;
}

// Drops a held and a new material together on a locked scene. The held one is reported and the new
// one requested, but the object, the list and the modified state stay as they were.
TEST_F(SceneMaterialAssignmentTest, DropsOnALockedSceneReportAndRequestButChangeNothing)
{
    const auto a = fileMaterial("/m/a.lumf", "A");
    const ObjectList objects { objectDescriptor(L"O1") };
    install(objects, { a });
    // The lock must come after install, which waits for sceneLoaded: a scene result is held back
    // while the scene is locked.
    m_viewModel->setSceneLocked(true);
    const auto fresh = fileMaterial("/m/new.lumf", "N");
    m_viewModel->onMaterialDropped(
        std::make_shared<MaterialList>(MaterialList { reloadOf("/m/a.lumf", "A"), fresh }), 0,
        objects[0]->sceneObject.get(), false);
    // O1 had no material to begin with and still has none, so the held material was reported
    // without being put on it.
    EXPECT_FALSE(objects[0]->sceneObject->material);
    EXPECT_EQ(listed(), MaterialList { a });
    ASSERT_EQ(m_added.size(), 1u);
    EXPECT_EQ(m_added[0].materials, MaterialList { a });
    ASSERT_EQ(m_requests.sceneRequests.size(), 1u);
    // Only the new material is requested; the held one needs no loading.
    EXPECT_EQ(*m_requests.sceneRequests[0]->descriptors, MaterialList { fresh });
    EXPECT_FALSE(m_viewModel->isSceneModified());
    // The bare object is not given the grey default either while the lock is held.
    EXPECT_FALSE(m_viewModel->getDefaultMaterial());
}
