/*
 * Drives the materials page as a user would, with key presses and clicks on a shown window, over a
 * view model with its own control and a fake scene. Input goes to widgets the fixture finds by
 * type or caption. Outcomes are read from those widgets, from the view model's path and property
 * tree, and from the stored settings. The tests cover the path field and its delay, the browse
 * dialog, the choice of the current material and the hiding of its properties.
 */
#include "FakeSceneActions.h"
#include "SideBarTestTools.h"

#include <Libraries/Materials/MaterialLists/MaterialList.h>
#include <Libraries/Materials/MetaData/LumfDefinitions.h>
#include <Libraries/View/Widgets/ElideTextField.h>
#include <Libraries/View/Widgets/IncompressiblePushButton.h>
#include <Viewer/Control/Materials/MaterialsControl.h>
#include <Viewer/View/Materials/MaterialsView.h>
#include <Viewer/ViewModel/Materials/MaterialsViewModel.h>
#include <Viewer/ViewModel/Materials/PropertiesViewModel.h>

#include <TestTools.h>
#include <lumf/metadata/MetaDataDocument.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {

using namespace SideBarTest;
using namespace Libraries::Materials::MetaData;
using Libraries::View::Widgets::ElideTextField;
using Libraries::View::Widgets::IncompressiblePushButton;
using Vistrel::Viewer::View::Materials::MaterialsView;
using Vistrel::Viewer::ViewModel::Materials::MaterialsViewModel;

// The definition looks for the property "Name" in the node "Meta", which is exactly where
// materialWithDocument() stores it; the two must change together or the property tree finds no
// entry.
LumfMetaDataDefinitionsPtr nameDefinitions()
{
    auto definitions = std::make_shared<LumfMetaDataDefinitions>();
    auto name = std::make_shared<LumfStringDefinition>();
    name->setId(L"Name");
    name->setDisplayName(L"Name");
    name->setLumfProperty(L"Name");
    name->setLumfNode({ "Meta" });
    definitions->getRootGroup()->addProperty(name);
    return definitions;
}

// The name is stored twice, in the descriptor and in the document's "Meta" node, so that the
// property tree has a value to find besides the name of the material itself.
MaterialDescriptorPtr materialWithDocument(const std::wstring& name)
{
    auto document = std::make_shared<lumf::LumfDocument>("Root", "com.orvane.Material");
    document->root->createChild("Meta", "com.orvane.MetaData", true, nullptr)
        ->setValue(L"Name", name, 3, false);
    auto descriptor = std::make_shared<SingleMaterialDescriptor>();
    descriptor->setName(name);
    descriptor->setDocument(document);
    return descriptor;
}

class MaterialsViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the page is built, since a folder stored by an earlier test would
        // otherwise take the place of the default one.
        QSettings().remove("Materials/Path");
        m_page = std::make_unique<MaterialsView>(&m_viewModel, &m_scene);
        // Both fields are found as QLineEdit, and the dynamic cast tells them apart. The first one
        // that is not an elide field is kept as the path field; later ones are ignored.
        for (auto* field : m_page->findChildren<QLineEdit*>()) {
            // The elide field has no meta-object of its own.
            if (auto* nameField = dynamic_cast<ElideTextField*>(field))
                m_nameField = nameField;
            else if (!m_pathField)
                m_pathField = field;
        }
        for (auto* button : m_page->findChildren<QPushButton*>())
            if (button->text() == "Properties")
                m_propertiesButton = button;
            else if (button->text() == "Browse...")
                m_browseButton = button;
        // The tests use these pointers unchecked. A fatal failure in SetUp keeps the test body
        // from running, so a changed caption shows up here and not as a crash.
        ASSERT_TRUE(m_nameField && m_pathField && m_propertiesButton && m_browseButton);
        // Connected after the page is built, so the list holds only path changes from then on. One
        // entry stands for one folder made current.
        QObject::connect(&m_viewModel, &MaterialsViewModel::currentPathChanged,
            [this](const std::filesystem::path& path) { m_listedPaths.push_back(path); });
        m_page->resize(400, 800);
        m_page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    }
    void TearDown() override
    {
        // The listing is cancelled first, then the page goes while the view model and scene it was
        // given still exist, and the control stops last.
        m_viewModel.abort();
        m_page.reset();
        m_control.stop();
    }

    Libraries::Materials::MaterialLists::MaterialList& list()
    {
        return *m_viewModel.getMaterialList();
    }
    Libraries::Materials::PropertyTree::LumfPropertyTree& tree()
    {
        return m_viewModel.getPropertiesViewModel()->getPropertyTree();
    }
    void select(const std::vector<int>& rows)
    {
        list().setSelectedMaterials(rows);
        // Runs any update the page has posted to itself, so that callers can check its widgets
        // straight away.
        QCoreApplication::processEvents();
    }
    void type(const QString& text)
    {
        m_pathField->setFocus();
        // Selecting everything makes the first key replace the old text; the keys then arrive one
        // by one, so the text changes once per character.
        m_pathField->selectAll();
        QTest::keyClicks(m_pathField, text);
    }

    Vistrel::Viewer::Control::Materials::MaterialsControl m_control;
    MaterialsViewModel m_viewModel { &m_control };
    FakeSceneActions m_scene;
    std::unique_ptr<MaterialsView> m_page;
    QLineEdit* m_pathField = nullptr;
    ElideTextField* m_nameField = nullptr;
    QPushButton* m_propertiesButton = nullptr;
    QPushButton* m_browseButton = nullptr;
    std::vector<std::filesystem::path> m_listedPaths;
};

TEST_F(MaterialsViewTest, AFreshInstallationListsTheDocumentsFolder)
{
    const QString documents = QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(m_pathField->text(), documents);
    // Showing the page fills the field but makes no folder current. That waits for
    // applyInitialPath(), which also stores the path in the settings.
    EXPECT_TRUE(m_listedPaths.empty());
    m_page->applyInitialPath();
    EXPECT_EQ(m_viewModel.getCurrentPath(), std::filesystem::path(documents.toStdString()));
    EXPECT_EQ(QSettings().value("Materials/Path").toString(), documents);
}

TEST_F(MaterialsViewTest, ATypedFolderIsListedOnceASecondAfterTheLastKeyAsTyped)
{
    MIRAVEL::utils::test::ScratchFolder folder;
    std::filesystem::create_directory(folder / "a");
    std::filesystem::create_directory(folder / "b");
    const QString typed = QString::fromStdString((folder / "a").string() + "/");
    type(typed);
    // Brackets the delay of one second: nothing may be listed 750 ms after the last key, and one
    // folder must be at 750 + 550 = 1300 ms. A single entry also shows that none of the partly
    // typed paths was listed.
    runFor(750);
    EXPECT_TRUE(m_listedPaths.empty());
    runFor(550);
    EXPECT_EQ(m_listedPaths, std::vector<std::filesystem::path> { folder / "a" });
    // The field keeps what was typed; the setting stores it.
    EXPECT_EQ(m_pathField->text(), typed);
    EXPECT_EQ(QSettings().value("Materials/Path").toString(), typed);

    type(QString::fromStdString((folder / "b").string()));
    // Return lists the folder without waiting. The count must still be two after 1300 ms, so the
    // delay begun by typing must not list the folder a second time.
    QTest::keyClick(m_pathField, Qt::Key_Return);
    EXPECT_EQ(m_listedPaths.size(), 2u);
    EXPECT_EQ(m_viewModel.getCurrentPath(), folder / "b");
    runFor(1300);
    EXPECT_EQ(m_listedPaths.size(), 2u);

    // A folder set elsewhere is shown in the field.
    m_viewModel.navigateUp();
    EXPECT_EQ(m_pathField->text(), QString::fromStdString(folder.path().string()));
}

TEST_F(MaterialsViewTest, CancellingTheBrowseDialogChangesNothing)
{
    const QString before = m_pathField->text();
    bool closed = false;
    QTimer closer;
    // The click below does not return while the modal dialog is open, so the dialog has to be
    // closed from a timer started beforehand. The timer repeats because the dialog may not be up
    // yet at the first tick.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = QApplication::activeModalWidget()) {
            dialog->close();
            closed = true;
        }
    });
    closer.start(100);
    QTest::mouseClick(m_browseButton, Qt::LeftButton);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(m_listedPaths.empty());
    EXPECT_EQ(m_pathField->text(), before);
}

TEST_F(MaterialsViewTest, TheCurrentMaterialIsTheListsSingleSelectionElseTheSceneObjectsOne)
{
    const auto a = materialWithDocument(L"alpha");
    const auto b = materialWithDocument(L"beta");
    deliverMaterials(&m_viewModel, listOf({ a, b }), false);
    const auto worn = materialWithDocument(L"worn");

    // List rows are alpha = 0 and beta = 1; "worn" is never delivered to the list and can only
    // come from the scene. Anything but exactly one selected row falls back to the scene, which in
    // turn counts only with exactly one material.
    const struct {
        const char* what;
        std::vector<int> listSelection;
        std::vector<MaterialDescriptorPtr> sceneSelection;
        QString shown;
    } cases[] = {
        { "one in the list", { 1 }, {}, "beta" },
        { "one in the list wins over the scene", { 0 }, { worn }, "alpha" },
        { "none in the list, one object", {}, { worn }, "worn" },
        { "two in the list, one object", { 0, 1 }, { worn }, "worn" },
        { "none anywhere", {}, {}, "" },
        { "objects with two materials", {}, { worn, a }, "" },
    };
    for (const auto& c : cases) {
        // Set before the list selection changes, so that the scene's materials are in place when
        // the page works out the current one.
        m_scene.selectedObjectsMaterials = c.sceneSelection;
        select(c.listSelection);
        EXPECT_EQ(m_nameField->text(), c.shown) << c.what;
    }
}

TEST_F(MaterialsViewTest, HiddenPropertiesAreLeftAloneUntilTheButtonShowsThem)
{
    tree().setMetaDataDefinitions(nameDefinitions());
    deliverMaterials(&m_viewModel,
        listOf({ materialWithDocument(L"alpha"), materialWithDocument(L"beta") }), false);

    select({ 0 });
    EXPECT_EQ(m_nameField->text(), "alpha");
    // While the properties are hidden the name follows the selection, but the tree is not filled.
    EXPECT_EQ(tree().getRoot(), nullptr);

    QTest::mouseClick(m_propertiesButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_NE(tree().getRoot(), nullptr);
    EXPECT_NE(tree().findEntry(L"Name"), nullptr);

    // Two selected rows and no scene object leave no current material, so the visible tree is
    // emptied; one row fills it again.
    select({ 0, 1 });
    EXPECT_EQ(tree().getRoot(), nullptr);
    select({ 1 });
    EXPECT_NE(tree().getRoot(), nullptr);

    QTest::mouseClick(m_propertiesButton, Qt::LeftButton);
    select({ 0 });
    EXPECT_EQ(m_nameField->text(), "alpha");
}

} // namespace
