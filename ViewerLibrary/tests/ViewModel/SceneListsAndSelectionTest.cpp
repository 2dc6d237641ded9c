// The lists the widgets show beside the renderer scene: environment objects
// and, in protection mode, protected objects and the materials only they
// wear stay out of them; the queries between rows and materials; the
// selection mirrored between the renderer scene and the object list.
#include "EditViewModelFixture.h"

#include <ViewerLibrary/Control/Environments/EnvironmentObjectDescriptor.h>

#include <Libraries/Materials/MaterialLists/MaterialList.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>

#include <miravel/mview/DiffuseMaterial.h>

using namespace ViewModelTesting;
using Libraries::Materials::Descriptor::MaterialSlotDescriptor;
using Libraries::Materials::Descriptor::SingleMaterialDescriptor;
using Libraries::Scenes::ObjectLists::SceneObjectListEntryPtr;
using Libraries::ViewerLibrary::Control::Environments::EnvironmentObjectDescriptor;
using Libraries::ViewerLibrary::Control::Environments::EnvironmentObjectDescriptorPtr;
using MIRAVEL::mview::SceneObject;

namespace {

/// The same node as a material browser holds it: not loaded.
std::shared_ptr<SingleMaterialDescriptor> unloadedTwin(const SingleMaterialDescriptor& loaded)
{
    auto twin = std::make_shared<SingleMaterialDescriptor>();
    // The cloned origin is what ties the twin to the loaded descriptor; it gets no renderer
    // material, so a lookup by renderer material alone could not find it.
    twin->setOrigin(loaded.getOrigin()->clone());
    return twin;
}

/// O1 and the protected P wear M1, the protected P2 wears M2, O2 wears the
/// slot S, nothing wears M3; the environment object E wears EM.
class SceneListsAndSelectionTest : public EditViewModelFixture {
protected:
    // The environment arrives first, then the objects get their materials, then the scene is
    // installed. By the time the lists are built it is settled who wears what, which decides
    // whether a material is listed.
    void SetUp() override
    {
        // Creates the view-model that the signals below are meant for.
        EditViewModelFixture::SetUp();
        m_environment = std::make_shared<EnvironmentObjectDescriptor>();
        m_environment->name = L"Floor";
        m_environment->sceneObject = box(0.0f, -5.0f, 0.0f);
        m_environment->materialDescriptor = m_environmentMaterial;
        m_environment->sceneObject->material = m_environmentMaterial->getMaterialData();
        auto environment = std::make_shared<std::vector<EnvironmentObjectDescriptorPtr>>(
            std::vector<EnvironmentObjectDescriptorPtr> { m_environment });
        EmittingThread([&] { m_control.environmentObjectsLoaded()(environment); });
        // Lets the view-model take in the environment objects before the scene follows.
        QCoreApplication::processEvents();

        // The slot needs its material before O2 can wear it below.
        m_slot->setMaterial(MIRAVEL::mview::DiffuseMaterial::create());
        m_o1->sceneObject->material = m_m1->getMaterialData();
        m_p->sceneObject->material = m_m1->getMaterialData();
        m_p2->sceneObject->material = m_m2->getMaterialData();
        m_o2->sceneObject->material = m_slot->getMaterial();
        install({ m_o1, m_p, m_o2, m_p2 }, { m_m1, m_m2, m_m3, m_slot });
        // Made only after the installation, so the counts in the tests start at zero.
        m_selectionChanges
            = std::make_unique<QSignalSpy>(m_viewModel.get(), &ViewModel::objectsSelectionChanged);
    }

    const std::vector<SceneObjectListEntryPtr>& rows() const
    {
        return m_viewModel->getObjectList().getEntries();
    }
    // Follows the order of the rows, not the order in which they were selected.
    std::vector<ObjectDescriptorPtr> selectedRows() const
    {
        std::vector<ObjectDescriptorPtr> selected;
        for (const auto& entry : m_viewModel->getObjectList().getSelectedEntries())
            selected.push_back(entry->getDescriptor());
        return selected;
    }
    // The renderer's side of the selection, which can hold objects that have no row.
    std::vector<std::shared_ptr<SceneObject>> selectedInScene() const
    {
        return m_scene->getSelectedObjects();
    }

    // M1 and M2 come from the same file, so only the node name tells them apart.
    std::shared_ptr<SingleMaterialDescriptor> m_m1 = fileMaterial("/m/a.lumf", "M1");
    std::shared_ptr<SingleMaterialDescriptor> m_m2 = fileMaterial("/m/a.lumf", "M2");
    std::shared_ptr<SingleMaterialDescriptor> m_m3 = fileMaterial("/m/b.lumf", "M3");
    std::shared_ptr<SingleMaterialDescriptor> m_environmentMaterial
        = fileMaterial("/m/env.lumf", "EM");
    std::shared_ptr<MaterialSlotDescriptor> m_slot = std::make_shared<MaterialSlotDescriptor>();
    ObjectDescriptorPtr m_o1 = objectDescriptor(L"O1");
    // The second argument marks the object as protected.
    ObjectDescriptorPtr m_p = objectDescriptor(L"P", true);
    ObjectDescriptorPtr m_o2 = objectDescriptor(L"O2");
    ObjectDescriptorPtr m_p2 = objectDescriptor(L"P2", true);
    EnvironmentObjectDescriptorPtr m_environment;
    std::unique_ptr<QSignalSpy> m_selectionChanges;
};

} // namespace

// Compares the filtered lists with the full ones: five objects give two rows, because P, P2 and E
// are left out.
TEST_F(SceneListsAndSelectionTest, EnvironmentAndProtectedItemsStayOutOfTheLists)
{
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(rows()[0]->getDescriptor(), m_o1);
    EXPECT_EQ(rows()[1]->getDescriptor(), m_o2);
    // The full set keeps the scene's order and puts the environment object last.
    EXPECT_EQ(m_viewModel->getObjectDescriptors(),
        (std::vector<ObjectDescriptorPtr> { m_o1, m_p, m_o2, m_p2, m_environment }));

    EXPECT_EQ(m_viewModel->getListedMaterials(), (MaterialList { m_m1, m_m3 }))
        << "M2 is worn by protected objects only, EM by the environment";
    // Protected and environment materials are included here, but the slot is in neither list.
    EXPECT_EQ(m_viewModel->getMaterialDescriptors(),
        (MaterialList { m_m1, m_m2, m_m3, m_environmentMaterial }));
    // Protected and listable are separate answers: EM is not protected and still may not be
    // listed, while M1 stays listable because the unprotected O1 wears it beside P.
    const struct {
        const char* what;
        MaterialDescriptorPtr material;
        bool isProtected;
        bool listable;
    } materials[] = {
        { "worn by protected and unprotected", m_m1, false, true },
        { "worn by protected only", m_m2, true, false },
        { "worn by none", m_m3, false, true },
        { "the environment's", m_environmentMaterial, false, false },
        { "not loaded", unloadedTwin(*m_m1), false, true },
    };
    for (const auto& m : materials) {
        EXPECT_EQ(m_viewModel->isProtectedMaterial(m.material), m.isProtected) << m.what;
        EXPECT_EQ(m_viewModel->isMaterialListable(m.material), m.listable) << m.what;
    }

    EXPECT_EQ(m_viewModel->findObjectDescriptor(m_environment->sceneObject.get()),
        ObjectDescriptorPtr(m_environment))
        << "found although it has no row";
    EXPECT_EQ(m_viewModel->findObjectDescriptor(m_p->sceneObject.get()), m_p);
    EXPECT_EQ(m_viewModel->findObjectDescriptor(nullptr), nullptr);
    // The temporary box lives until the end of the statement, so the pointer is valid during the
    // call but belongs to no known object.
    EXPECT_EQ(m_viewModel->findObjectDescriptor(box().get()), nullptr);
}

TEST_F(SceneListsAndSelectionTest, RowsAndMaterialsAnswerForEachOther)
{
    const auto o1Row = rows()[0];
    const auto o2Row = rows()[1];
    // One material per given row, in the given order and with repeats: asking for O1 twice returns
    // M1 twice.
    EXPECT_EQ(*m_viewModel->getMaterialsOfObjects({ o1Row, o2Row, o1Row }),
        (MaterialList { m_m1, m_slot, m_m1 }));

    const auto unloaded = unloadedTwin(*m_m1);
    // P wears M1 as well but never appears in a result, since only rows are searched. In the last
    // case the result follows the rows, not the materials: each of the two M1 adds O1 once, and O2
    // comes last although the slot was given first.
    const struct {
        const char* what;
        MaterialList materials;
        std::vector<ObjectDescriptorPtr> rows;
    } cases[] = {
        { "loaded", { m_m1 }, { m_o1 } },
        { "not loaded, through its listed twin", { unloaded }, { m_o1 } },
        { "a slot", { m_slot }, { m_o2 } },
        { "worn by none", { m_m3 }, {} },
        { "one match each", { m_slot, m_m1, m_m1 }, { m_o1, m_o1, m_o2 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            *m_viewModel->getEntriesWithMaterials(std::make_shared<MaterialList>(c.materials)),
            c.rows)
            << c.what;

    // Feeds the answer of one query straight into the selection: the slot leads to O2, which is
    // then selected in the scene and in the rows with a single signal.
    m_viewModel->selectObjects(*m_viewModel->getEntriesWithMaterials(
        std::make_shared<MaterialList>(MaterialList { m_slot })));
    EXPECT_EQ(selectedInScene(), std::vector<std::shared_ptr<SceneObject>> { m_o2->sceneObject });
    EXPECT_EQ(selectedRows(), std::vector<ObjectDescriptorPtr> { m_o2 });
    EXPECT_EQ(m_selectionChanges->count(), 1);
}

// In selectObject the second argument selects or deselects and the third clears the rest of the
// selection first. The count is checked again at the end: five calls that change something give
// five signals, even where one call both drops an object and picks another.
TEST_F(SceneListsAndSelectionTest, SceneSelectionReachesTheRowsWithOneSignalEach)
{
    m_viewModel->selectObject(m_o2->sceneObject, true, true);
    EXPECT_EQ(selectedRows(), std::vector<ObjectDescriptorPtr> { m_o2 });
    EXPECT_EQ(m_selectionChanges->count(), 1)
        << "the list's signal coming back changes nothing and emits nothing";

    // Without clearing, O1 joins O2, and the rows report O1 first although it was chosen last.
    m_viewModel->selectObject(m_o1->sceneObject, true, false);
    EXPECT_EQ(selectedRows(), (std::vector<ObjectDescriptorPtr> { m_o1, m_o2 }));
    m_viewModel->selectObject(m_o2->sceneObject, false, false);
    EXPECT_EQ(selectedRows(), std::vector<ObjectDescriptorPtr> { m_o1 });
    EXPECT_TRUE(m_viewModel->isObjectSelected(m_o1->sceneObject.get()));
    EXPECT_FALSE(m_viewModel->isObjectSelected(m_o2->sceneObject.get()));

    // A protected object has no row: selected in the scene, listed nowhere.
    m_viewModel->selectObject(m_p->sceneObject, true, true);
    // O1's row is deselected as well, because the call cleared the previous selection; P itself
    // has no row to select.
    EXPECT_TRUE(selectedRows().empty());
    EXPECT_EQ(selectedInScene(), std::vector<std::shared_ptr<SceneObject>> { m_p->sceneObject });

    m_viewModel->clearSelection();
    EXPECT_TRUE(selectedInScene().empty());
    EXPECT_EQ(m_selectionChanges->count(), 5);
}

// The second argument of setSelectedObjects says whether the scene is to follow. While the scene
// is locked it cannot, so the rows run ahead until syncSelectionAfterPreparation carries their
// state over.
TEST_F(SceneListsAndSelectionTest, RowsSelectedWhileLockedReachTheSceneAfterPreparation)
{
    auto& list = m_viewModel->getObjectList();
    list.setSelectedObjects({ 0 }, false);
    EXPECT_TRUE(selectedInScene().empty()) << "the list did not ask for the scene";

    // Locked only now that the scene is installed, because a scene result waits for as long as the
    // lock is held.
    m_viewModel->setSceneLocked(true);
    // Replaces the selection of row 0, so O2 is the only object left to carry over.
    list.setSelectedObjects({ 1 }, true);
    EXPECT_TRUE(selectedInScene().empty());
    m_viewModel->setSceneLocked(false);
    // Unlocking alone carries nothing over; the explicit sync below is needed.
    EXPECT_TRUE(selectedInScene().empty());
    EXPECT_EQ(m_selectionChanges->count(), 0);

    m_viewModel->syncSelectionAfterPreparation();
    EXPECT_EQ(selectedInScene(), std::vector<std::shared_ptr<SceneObject>> { m_o2->sceneObject });
    EXPECT_EQ(m_selectionChanges->count(), 1);
    // With both sides equal the sync is silent, so it may be called repeatedly.
    m_viewModel->syncSelectionAfterPreparation();
    EXPECT_EQ(m_selectionChanges->count(), 1) << "nothing left to change";

    // With no lock held the scene follows at once, without a sync.
    list.setSelectedObjects({ 0 }, true);
    EXPECT_EQ(selectedInScene(), std::vector<std::shared_ptr<SceneObject>> { m_o1->sceneObject });
    EXPECT_EQ(m_selectionChanges->count(), 2);
}

TEST_F(SceneListsAndSelectionTest, ClosingEmptiesEveryList)
{
    // Gives the closing a selection to empty, so the check on the selected entries means
    // something.
    m_viewModel->selectObject(m_o1->sceneObject, true, true);
    ASSERT_TRUE(m_viewModel->closeScene());
    EXPECT_EQ(m_viewModel->getObjectList().getObjectCount(), 0);
    EXPECT_TRUE(m_viewModel->getObjectList().getSelectedEntries().empty());
    EXPECT_TRUE(m_viewModel->getListedMaterials().empty());
    // EM leaves this list too, although the environment object that wears it stays.
    EXPECT_TRUE(m_viewModel->getMaterialDescriptors().empty());
    EXPECT_EQ(m_viewModel->getSlotMaterials().getMaterialCount(), 0);
    EXPECT_EQ(m_viewModel->getEnvironmentObjects().size(), 1u) << "they belong to every scene";
}
