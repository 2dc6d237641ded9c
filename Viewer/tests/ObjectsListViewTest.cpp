/*
 * Tests the objects page through its shown window: its layout, the counter text, the context menu,
 * loading by double click and refreshing the folder. Batches go straight into the view model's
 * slot, and the page is then read as a user sees it. Context menus are answered by a probe that
 * runs from the event loop, and load requests end in the fake scene, which records them.
 */
#include "FakeSceneActions.h"
#include "MenuProbe.h"
#include "SideBarTestTools.h"

#include <Libraries/Scenes/ObjectListViews/SceneObjectListView.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>
#include <Viewer/Control/Objects/ObjectsControl.h>
#include <Viewer/View/Lists/ListToolBar.h>
#include <Viewer/View/Objects/ObjectsListView.h>
#include <Viewer/View/Objects/ObjectsView.h>
#include <Viewer/ViewModel/Objects/ObjectsViewModel.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <QSettings>
#include <QTest>

namespace {

using namespace SideBarTest;
using Libraries::Scenes::Descriptor::SceneObjectDescriptor;
using Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr;
using Vistrel::Viewer::View::Objects::ObjectsListView;
using Vistrel::Viewer::View::Objects::ObjectsView;
using Vistrel::Viewer::ViewModel::Objects::ObjectsViewModel;
using Shown = std::vector<std::string>;

// The files need not exist: a descriptor takes only the path and the name without extension, so
// "box.obj" becomes "box".
SceneObjectDescriptorListPtr objectFiles(const std::vector<std::string>& files)
{
    auto list = std::make_shared<Libraries::Scenes::Descriptor::SceneObjectDescriptorList>();
    for (const auto& file : files) {
        auto descriptor = std::make_shared<SceneObjectDescriptor>();
        descriptor->filePath = "/objects/" + file;
        descriptor->name = std::filesystem::path(file).stem().wstring();
        list->push_back(descriptor);
    }
    return list;
}

class ObjectsListViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_page.resize(400, 700);
        m_page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_page));
    }
    void TearDown() override { m_control.stop(); }

    void deliver(const SceneObjectDescriptorListPtr& list, bool continued)
    {
        QMetaObject::invokeMethod(&m_viewModel, "onObjectsLoadedUI", Qt::DirectConnection,
            QArgument<SceneObjectDescriptorListPtr>(
                "Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr", list),
            Q_ARG(bool, continued));
    }

    Shown contextMenu(QString choice = {})
    {
        // The probe must exist before the right click, because its timer answers the menu while
        // the click is still waiting for it. Once the click returns the menu has closed and the
        // list of shown entries is complete.
        MenuProbe probe(std::move(choice));
        rightClick(view().listWidget()->viewport(), QPoint(20, 100));
        return probe.shown;
    }

    ObjectsListView& view() { return *m_page.listView(); }

    Vistrel::Viewer::Control::Objects::ObjectsControl m_control;
    ObjectsViewModel m_viewModel { &m_control };
    FakeSceneActions m_scene;
    // Declared last, so the page is destroyed before the scene and view model it points to.
    ObjectsView m_page { &m_viewModel, &m_scene };
};

TEST_F(ObjectsListViewTest, TheListFillsThePageBelowTheTopMargin)
{
    const QRect frame = view().geometry();
    EXPECT_EQ(frame.top(), 10);
    EXPECT_EQ(frame.left(), 0);
    EXPECT_EQ(frame.width(), m_page.width());
    // QRect::bottom() is top + height - 1. At a page height of 700 the last row is 699, and a
    // margin of 10 below the list puts its bottom at 689 = 700 - 11.
    EXPECT_EQ(frame.bottom(), m_page.height() - 11);
    m_page.resize(400, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(view().geometry().bottom(), 900 - 11);
}

TEST_F(ObjectsListViewTest, CounterMenuAndDoubleClickLoadTheObjectFile)
{
    EXPECT_EQ(counterText(view()), "No objects");
    deliver(objectFiles({ "sphere.obj" }), false);
    EXPECT_EQ(counterText(view()), "1 object");
    deliver(objectFiles({ "box.obj" }), true);
    EXPECT_EQ(counterText(view()), "2 objects");
    EXPECT_EQ(contextMenu(), Shown { "Refresh" });

    auto* widget = view().listWidget();
    // The box was delivered later but sorts before the sphere, so row 1 is the sphere.
    const QRect second = widget->visualRect(widget->model()->index(1, 0));
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(widget->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(m_scene.loadedFiles.size(), 1u);
    EXPECT_EQ(m_scene.loadedFiles[0], std::vector<std::filesystem::path> { "/objects/sphere.obj" });
    // The row handed to the scene is 0 although the sphere sits in row 1 of the list, so it must
    // not be taken from the list.
    EXPECT_EQ(m_scene.loadRows[0], 0);
    EXPECT_TRUE(m_scene.skippedThumbnails[0]);

    m_viewModel.getObjectList()->setSelectedObjects({ 0 }, false);
    // "View" needs exactly one selected object: it is missing with none above and with two below.
    EXPECT_EQ(contextMenu("View"), (Shown { "View", "-", "Refresh" }));
    ASSERT_EQ(m_scene.loadedFiles.size(), 2u);
    EXPECT_EQ(m_scene.loadedFiles[1], std::vector<std::filesystem::path> { "/objects/box.obj" });

    m_viewModel.getObjectList()->setSelectedObjects({ 0, 1 }, false);
    EXPECT_EQ(contextMenu(), Shown { "Refresh" });
}

TEST_F(ObjectsListViewTest, RefreshRelistsTheFolderAndAbortIsOfferedWhileItRuns)
{
    MIRAVEL::utils::test::ScratchFolder root;
    std::filesystem::create_directories(root / "Data" / "Objects");
    // Refresh takes its folder from this property, so it is set before the menu is used. The
    // application outlives the test, so the property is removed again by setting an invalid
    // QVariant.
    qApp->setProperty("DataRootPath", QString::fromStdString(root.path().string()));
    deliver(objectFiles({ "sphere.obj" }), false);

    std::vector<int> states;
    QObject::connect(&m_viewModel, &ObjectsViewModel::loadStatusChanged,
        [&](const auto& status) { states.push_back(status->state); });
    contextMenu("Refresh");
    // The new folder holds no objects, so the sphere delivered earlier has to be gone.
    EXPECT_EQ(counterText(view()), "No objects");
    ASSERT_TRUE(runUntil([&] { return !states.empty() && states.back() == 2; }));
    qApp->setProperty("DataRootPath", QVariant());
    EXPECT_EQ(states.front(), 0);
    EXPECT_EQ(contextMenu(), Shown { "Refresh" });

    // Status 0 makes the menu offer "Abort"; status 2 at the end puts the view model back before
    // the fixture is taken down.
    deliverStatus(&m_viewModel, 0);
    EXPECT_EQ(contextMenu(), (Shown { "Refresh", "Abort" }));
    deliverStatus(&m_viewModel, 2);
}

} // namespace
