/*
 * Exercises the whole material list view, from the control and view-model up to the widget, with a
 * recording fake as its scene. Materials and load states are mostly delivered straight to the
 * view-model, and clicks then show what the counter, menu, buttons and double clicks make of them.
 * The navigation test lists real folders instead and has to wait for them. A separate test follows
 * the thumbnail size through the settings.
 */
#include "FakeSceneActions.h"
#include "MenuProbe.h"
#include "SideBarTestTools.h"

#include <Libraries/Materials/MaterialListViews/MaterialListView.h>
#include <Libraries/Materials/MaterialLists/MaterialList.h>
#include <Libraries/View/Widgets/IncompressiblePushButton.h>
#include <Viewer/Control/Materials/MaterialsControl.h>
#include <Viewer/View/Lists/ListToolBar.h>
#include <Viewer/View/Materials/MaterialsListView.h>
#include <Viewer/ViewModel/Materials/MaterialsViewModel.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <QSettings>
#include <QTest>

namespace {

using namespace SideBarTest;
using Vistrel::Viewer::View::Materials::MaterialsListView;
using Vistrel::Viewer::ViewModel::Materials::MaterialsViewModel;
using Shown = std::vector<std::string>;

class MaterialsListViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_view = std::make_unique<MaterialsListView>(&m_viewModel, &m_scene);
        m_view->resize(500, 600);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }
    void TearDown() override
    {
        // The view goes first, as it holds pointers to the view-model and the scene; the control
        // is stopped while the view-model still exists.
        m_view.reset();
        m_control.stop();
    }

    Libraries::Materials::MaterialLists::MaterialList& list()
    {
        return *m_viewModel.getMaterialList();
    }

    Shown contextMenu()
    {
        // The probe has to be in place before the click that opens the menu. The selection must be
        // set beforehand too.
        MenuProbe probe;
        rightClick(m_view->listWidget()->viewport(), QPoint(20, 100));
        return probe.shown;
    }

    void doubleClick(int row)
    {
        auto* widget = m_view->listWidget();
        const QRect rect = widget->visualRect(widget->model()->index(row, 0));
        // A real double click begins with an ordinary click, so both are sent. visualRect() uses
        // viewport coordinates, which is why the viewport receives them.
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(widget->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Declared before the view-model, which is built with its address and therefore has to be
    // destroyed earlier.
    Vistrel::Viewer::Control::Materials::MaterialsControl m_control;
    MaterialsViewModel m_viewModel { &m_control };
    FakeSceneActions m_scene;
    std::unique_ptr<MaterialsListView> m_view;
};

TEST_F(MaterialsListViewTest, TheCounterFollowsTheListAndRefreshEmptiesItFirst)
{
    EXPECT_EQ(counterText(*m_view), "No items");
    deliverMaterials(&m_viewModel, listOf({ describe<SingleMaterialDescriptor>(L"a") }), false);
    EXPECT_EQ(counterText(*m_view), "1 item");
    // The true flag marks a continued batch, which adds to the list: 1 + 2 gives 3 items.
    deliverMaterials(&m_viewModel,
        listOf(
            { describe<SingleMaterialDescriptor>(L"b"), describe<SingleMaterialDescriptor>(L"c") }),
        true);
    EXPECT_EQ(counterText(*m_view), "3 items");

    std::vector<QString> counters;
    // Reads the counter at each count change, so the first reading shows whether the list was
    // emptied before new entries came.
    QObject::connect(&list(),
        &Libraries::Materials::MaterialLists::MaterialList::materialCountChanged,
        [&] { counters.push_back(counterText(*m_view)); });
    MenuProbe probe("Refresh");
    rightClick(m_view->listWidget()->viewport(), QPoint(20, 100));
    ASSERT_FALSE(counters.empty());
    EXPECT_EQ(counters.front(), "No items");
    // Ends the load that Refresh has started.
    m_viewModel.abort();
}

TEST_F(MaterialsListViewTest, TheMenuOffersWhatTheSelectionAndTheLoadAllow)
{
    deliverMaterials(&m_viewModel,
        listOf({ describe<FileSystemFolderDescriptor>(L"folder"),
            describe<SingleMaterialDescriptor>(L"single"),
            std::make_shared<UnsupportedMaterialDescriptor>("unsupported.txt"),
            describe<MaterialCatalogDescriptor>(L"catalog") }),
        false);
    // Sorted: folder, catalog, single, unsupported.
    const struct {
        // Rows after sorting. Open needs a single folder or catalog and View a single material;
        // two selected rows, as in 0 and 2, offer neither.
        std::vector<int> selection;
        Shown shown;
    } cases[] = {
        { {}, { "Refresh" } },
        { { 0 }, { "Open", "-", "Refresh" } },
        { { 1 }, { "Open", "-", "Refresh" } },
        { { 2 }, { "View", "-", "Refresh" } },
        { { 3 }, { "Refresh" } },
        { { 0, 2 }, { "Refresh" } },
    };
    for (const auto& c : cases) {
        list().setSelectedMaterials(c.selection);
        EXPECT_EQ(contextMenu(), c.shown) << c.selection.size();
    }

    list().setSelectedMaterials({});
    // States 0 and 1 both keep Abort on offer; state 2 takes it away again.
    deliverStatus(&m_viewModel, 0);
    EXPECT_EQ(contextMenu(), (Shown { "Refresh", "Abort" }));
    deliverStatus(&m_viewModel, 1);
    EXPECT_EQ(contextMenu(), (Shown { "Refresh", "Abort" }));
    deliverStatus(&m_viewModel, 2);
    EXPECT_EQ(contextMenu(), (Shown { "Refresh" }));
}

TEST_F(MaterialsListViewTest, TheMenuButtonOpensTheWholeMenuJustBelowIt)
{
    QPushButton* menuButton = nullptr;
    for (auto* button : m_view->findChildren<QPushButton*>())
        if (button->property("style") == "menuButton")
            menuButton = button;
    ASSERT_NE(menuButton, nullptr);
    MenuProbe probe;
    QTest::mouseClick(menuButton, Qt::LeftButton);
    // Up follows the view-model's first navigation options.
    EXPECT_EQ(probe.shown, (Shown { "(View)", "-", "(Open)", "(Up)", "-", "Refresh", "(Abort)" }));
    // The last pixel row of the button is height - 1, and the menu opens 3 pixels below it: a
    // height of 24 gives y = 26.
    EXPECT_EQ(probe.position, menuButton->mapToGlobal(QPoint(0, menuButton->height() - 1 + 3)));
}

TEST_F(MaterialsListViewTest, DoubleClicksViewSingleMaterialsAndOpenFolders)
{
    MIRAVEL::utils::test::ScratchFolder folder;
    const auto single = describe<SingleMaterialDescriptor>(L"single");
    // The folder entry points to an existing scratch folder so that opening it can really
    // navigate. Sorted, the rows are folder 0, single 1 and unsupported 2.
    deliverMaterials(&m_viewModel,
        listOf({ describe<FileSystemFolderDescriptor>(
                     L"folder", std::make_shared<FolderOrigin>(folder.path())),
            single, std::make_shared<UnsupportedMaterialDescriptor>("unsupported.txt") }),
        false);

    // The unsupported row comes first: if it were viewed as well, the recorded list would hold
    // more than the one material.
    doubleClick(2);
    doubleClick(1);
    // Compares shared pointers, so the scene must receive the very descriptor that was delivered.
    EXPECT_EQ(m_scene.viewedMaterials, std::vector<MaterialDescriptorPtr> { single });
    EXPECT_TRUE(m_viewModel.getCurrentPath().empty());

    doubleClick(0);
    EXPECT_EQ(m_viewModel.getCurrentPath(), folder.path());
    EXPECT_EQ(m_scene.viewedMaterials.size(), 1u);
    m_viewModel.abort();
}

TEST_F(MaterialsListViewTest, UpNavigationFollowsTheViewModel)
{
    Libraries::View::Widgets::IncompressiblePushButton* upButton = nullptr;
    for (auto* button : m_view->findChildren<Libraries::View::Widgets::IncompressiblePushButton*>())
        if (button->property("style") == "upNavigationButton")
            upButton = button;
    ASSERT_NE(upButton, nullptr);
    EXPECT_TRUE(upButton->isEnabled());

    // Each folder is listed for real; the menu is looked at once the
    // listing is over, so Abort is not offered.
    int started = 0;
    int finished = 0;
    QObject::connect(&m_viewModel, &MaterialsViewModel::loadStatusChanged, [&](const auto& status) {
        started += status->state == 0;
        finished += status->state == 2;
    });
    // Without the first condition, 0 == 0 would count as over before any listing had begun.
    const auto listingsOver = [&] { return started > 0 && started == finished; };

    m_viewModel.setCurrentPath("/tmp");
    EXPECT_TRUE(upButton->isEnabled());
    ASSERT_TRUE(runUntil(listingsOver));
    EXPECT_EQ(contextMenu(), (Shown { "Up", "-", "Refresh" }));
    // The counts are equal from the first listing, so without this reset the next wait could end
    // at once.
    started = finished = 0;
    QTest::mouseClick(upButton, Qt::LeftButton);
    EXPECT_EQ(m_viewModel.getCurrentPath(), std::filesystem::path("/"));
    // The root folder has no parent, so both the button and the menu entry must be unavailable.
    EXPECT_FALSE(upButton->isEnabled());
    ASSERT_TRUE(runUntil(listingsOver));
    EXPECT_EQ(contextMenu(), (Shown { "Refresh" }));
}

TEST(MaterialsListViewSettingsTest, TheThumbnailSizeComesBackWithinTheRange)
{
    Vistrel::Viewer::Control::Materials::MaterialsControl control;
    MaterialsViewModel viewModel(&control);
    FakeSceneActions scene;
    // An invalid QVariant stands for a missing key. Values outside 100 to 256 come back as 100,
    // even 257, which is just one too large.
    const struct {
        QVariant stored;
        int restored;
    } cases[] = { { QVariant(), 100 }, { 120, 120 }, { 90, 100 }, { 256, 256 }, { 257, 100 } };
    for (const auto& c : cases) {
        if (c.stored.isValid())
            QSettings().setValue("Materials/ThumbnailSize", c.stored);
        else
            QSettings().remove("Materials/ThumbnailSize");
        {
            // The inner scope destroys the view before the settings are read again; by then the
            // corrected size must be stored, so 257 reads back as 100.
            MaterialsListView view(&viewModel, &scene);
            EXPECT_EQ(view.findChild<Vistrel::Viewer::View::Lists::ListToolBar*>()->thumbnailSize(),
                c.restored)
                << c.stored.toInt();
        }
        EXPECT_EQ(QSettings().value("Materials/ThumbnailSize").toInt(), c.restored);
    }
    control.stop();
}

} // namespace
