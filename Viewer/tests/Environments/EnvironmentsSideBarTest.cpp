/*
 * Drives the environments side bar through its real widgets and checks what comes out in the
 * shared list, the tool bar and the scene view-model. A SideBar fixture ties these together: a
 * test fills the list, the view displays it, and an environment chosen in the view reaches the
 * scene view-model, whose map requests are recorded. Load states are fed in by hand, so no folder
 * is read. The thumbnail width passes from one side bar to the next through QSettings, which is
 * why the fixture sets or removes that key first. The progress tests depend on real waiting times.
 */
#include <Viewer/View/Environments/EnvironmentListView.h>
#include <Viewer/View/Environments/EnvironmentsListPopupMenu.h>
#include <Viewer/View/Environments/EnvironmentsListToolBar.h>
#include <Viewer/View/Environments/EnvironmentsListView.h>

#include <ViewerLibrary/Control/Data/SceneConfiguration.h>
#include <ViewerLibrary/ViewModel/Rendering/SceneControlRequests.h>
#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <Libraries/View/Widgets/ProgressIndicator.h>

#include "../../../Libraries/View/tests/ViewTestTools.h"
#include "EnvironmentTestTools.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace EnvironmentTestTools;
using Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingEditViewModel;
using Vistrel::Viewer::Control::Data::LoadStatus;
using Vistrel::Viewer::View::Environments::EnvironmentListView;
using Vistrel::Viewer::View::Environments::EnvironmentsListView;

namespace {

namespace Data = Libraries::ViewerLibrary::Control::Data;

/// Counts the environment map requests; the other requests do not occur.
class EnvironmentRequests final
    : public Libraries::ViewerLibrary::ViewModel::Rendering::SceneControlRequests {
public:
    void loadScene(const boost::filesystem::path&, const Data::SceneConfiguration&) override { }
    void newScene(const boost::filesystem::path&, const std::wstring&,
        const Data::SceneConfiguration&) override
    {
    }
    void saveScene(const std::shared_ptr<Libraries::Scenes::Descriptor::SceneDataDescriptor>&,
        const boost::filesystem::path&, const Data::SceneConfiguration&) override
    {
    }
    void loadEnvironmentObjects(const boost::filesystem::path&) override { }
    void saveScreenshot(
        std::shared_ptr<const ov::ImageBase>, const boost::filesystem::path&) override
    {
    }
    void loadMaterialData(const std::shared_ptr<Data::SceneRequest>&) override { }
    void loadObjects(const std::shared_ptr<Data::SceneRequest>&) override { }
    void loadEnvironmentMap(const boost::filesystem::path& path) override
    {
        maps.push_back(path.string());
    }
    // Requested paths in order of arrival; it stays empty as long as the scene view-model passes
    // no map on.
    std::vector<std::string> maps;
};

// Written before a side bar is built and read after one is gone, so it has to match the key that
// the side bar itself uses.
const QString thumbnailSizeKey = QStringLiteral("Environments/ThumbnailSize");

/// The side bar over a list, on a scene view-model without a scene, shown.
/// The list is filled as a fresh listing does: cleared, the point light
/// appended, then the maps added sorted.
struct SideBar {
    // A width of 0 means nothing is stored: the key is removed, so that a width left by an earlier
    // side bar, such as the 345 stored further down, does not carry over. The setting must be in
    // place before the view is constructed.
    explicit SideBar(int storedWidth = 0)
    {
        if (storedWidth)
            QSettings().setValue(thumbnailSizeKey, storedWidth);
        else
            QSettings().remove(thumbnailSizeKey);
        content = std::make_unique<EnvironmentsListView>(&list, &scene);
        content->resize(420, 460);
        content->move(100, 100);
        // Keeps the pointer off the window, which starts at (100, 100), so that no hover highlight
        // gets into the picture comparison.
        QCursor::setPos(0, 0);
        content->show();
        // Kept for the tests to assert, because a fatal gtest assertion cannot be used in a
        // constructor.
        exposed = QTest::qWaitForWindowExposed(content.get());
    }
    void listFolder(const EnvironmentDescriptorListPtr& maps)
    {
        list.clear();
        list.addEnvironment(pointLight());
        // The point light goes in first but ends up last: maps given as b, A, c are placed ahead
        // of it as A, b, c.
        list.addEnvironments(maps, true);
    }
    QString infoText() const { return content->getToolBar()->infoText(); }
    bool busy() const
    {
        return content->getToolBar()
            ->findChild<Libraries::View::Widgets::ProgressIndicator*>()
            ->isAnimated();
    }
    // The point is in viewport coordinates, so mouse events must be sent to the view's viewport
    // and not to the view itself.
    QPoint centre(int row) const
    {
        EnvironmentListView* view = content->getListView();
        return view->visualRect(view->model()->index(row, 0)).center();
    }

    // The declaration order matters: scene is given a pointer to requests, and content is given
    // pointers to list and scene. Destruction runs in reverse, so the view goes first, while the
    // objects behind its pointers still exist.
    EnvironmentRequests requests;
    SceneRenderingEditViewModel scene { nullptr, &requests, Data::SceneConfiguration() };
    EnvironmentList list;
    std::unique_ptr<EnvironmentsListView> content;
    bool exposed = false;
};

} // namespace

TEST(EnvironmentsSideBarTest, ListsMapsByNameWithThePointLightAndCountsIt)
{
    SideBar bar;
    ASSERT_TRUE(bar.exposed);
    EXPECT_EQ(bar.infoText(), "No environments");

    auto maps = std::make_shared<std::vector<EnvironmentDescriptorPtr>>();
    // The files are out of order on purpose, and their blue values differ, so a thumbnail shown at
    // the wrong entry would change the picture.
    const std::pair<const wchar_t*, int> files[] = { { L"b", 40 }, { L"A", 140 }, { L"c", 240 } };
    for (const auto& [name, blue] : files) {
        auto map
            = environment(name, std::filesystem::path("/maps") / (name + std::wstring(L".exr")));
        map->thumbnail = gradient(160, 90, blue);
        maps->push_back(map);
    }
    bar.listFolder(maps);
    EXPECT_EQ(namesOf(bar.list), (std::vector<std::wstring> { L"A", L"b", L"c", L"*" }));
    EXPECT_EQ(bar.infoText(), "4 environments");
    EXPECT_EQ(bar.content->getListView()->model()->rowCount(), 4);
    // An empty result means that the picture matches; otherwise the text explains the failure.
    const QString failure
        = ViewTestTools::compareWithReference(bar.content.get(), "environments-side-bar");
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();

    // A new listing replaces the old one. Without maps the point light remains, and as it is
    // counted too, the text takes the singular.
    bar.listFolder(environments({}));
    EXPECT_EQ(bar.infoText(), "1 environment");
}

TEST(EnvironmentsSideBarTest, ThumbnailWidthComesFromTheSettingAndIsStoredAtTheEnd)
{
    // Pairs of stored and expected width. 0 leaves the setting out; 999 and 159 are not moved to
    // the nearest limit but fall back to the default of 160.
    const std::pair<int, int> cases[] = { { 0, 160 }, { 300, 300 }, { 999, 160 }, { 159, 160 } };
    for (const auto& [stored, shown] : cases) {
        SideBar bar(stored);
        ASSERT_TRUE(bar.exposed);
        EXPECT_EQ(bar.content->getToolBar()->thumbnailSize(), shown) << stored;
        bar.listFolder(environments({ L"a" }));
        // An item exceeds its thumbnail by a margin on both sides, 5 % of the width held between 7
        // and 12. For 160 the margin is 8, giving 160 + 16 - 1 = 175; for 300 the 15 is cut to 12,
        // giving 323.
        EXPECT_EQ(bar.content->getListView()
                      ->visualRect(bar.content->getListView()->model()->index(0, 0))
                      .width(),
            shown + 2 * std::clamp(int(std::lround(shown * 0.05)), 7, 12) - 1)
            << stored;
    }
    {
        // The inner scope destroys the side bar before the setting is read back.
        SideBar bar;
        bar.content->getToolBar()->setThumbnailSize(345);
    }
    EXPECT_EQ(QSettings().value(thumbnailSizeKey).toInt(), 345);
}

TEST(EnvironmentsSideBarTest, BusyDisplayShowsOnlyForListingsLongerThanASecond)
{
    SideBar bar;
    ASSERT_TRUE(bar.exposed);
    bar.content->onLoadStatusChanged(std::make_shared<LoadStatus>(LoadStatus::Started));
    QTest::qWait(700);
    EXPECT_FALSE(bar.busy());
    EXPECT_EQ(bar.content->getToolBar()->progressText(), "");
    bar.content->onLoadStatusChanged(std::make_shared<LoadStatus>(LoadStatus::Finished));
    bar.listFolder(environments({ L"a" }));
    EXPECT_EQ(bar.infoText(), "2 environments") << "straight to the new count";
    // With the 700 ms before, this passes 1000 ms since Started, so a delay still running would
    // have fired by now.
    QTest::qWait(500);
    EXPECT_FALSE(bar.busy()) << "the stopped delay never fires";

    bar.content->onLoadStatusChanged(std::make_shared<LoadStatus>(LoadStatus::Started));
    QTest::qWait(800);
    EXPECT_FALSE(bar.busy());
    // 800 + 500 ms takes this listing past the one second limit, unlike the first.
    QTest::qWait(500);
    EXPECT_TRUE(bar.busy());
    EXPECT_EQ(bar.content->getToolBar()->progressText(), "Loading...");
    bar.content->onLoadStatusChanged(
        std::make_shared<LoadStatus>(LoadStatus::Processing, L"/maps/a.exr"));
    EXPECT_TRUE(bar.busy());
    bar.content->onLoadStatusChanged(std::make_shared<LoadStatus>(LoadStatus::Finished));
    EXPECT_FALSE(bar.busy());
    EXPECT_EQ(bar.content->getToolBar()->progressText(), "");
}

TEST(EnvironmentsSideBarTest, MenuActionsFollowSelectionAndLoading)
{
    SideBar bar;
    ASSERT_TRUE(bar.exposed);
    bar.listFolder(environments({ L"a", L"b" }));
    auto* menu = bar.content->getPopupMenu();
    EXPECT_FALSE(menu->viewAction()->isEnabled());
    EXPECT_TRUE(menu->refreshAction()->isEnabled());
    EXPECT_FALSE(menu->abortAction()->isEnabled());

    // Selection goes by index in the list: 0 is a, 1 is b, 2 the point light. View needs exactly
    // one selected entry.
    bar.list.setSelectedEnvironments({ 1 });
    EXPECT_TRUE(menu->viewAction()->isEnabled());
    bar.list.setSelectedEnvironments({ 0, 1 });
    EXPECT_FALSE(menu->viewAction()->isEnabled()) << "two selected";

    bar.content->onLoadStatusChanged(std::make_shared<LoadStatus>(LoadStatus::Started));
    EXPECT_TRUE(menu->abortAction()->isEnabled());
    bar.content->onLoadStatusChanged(std::make_shared<LoadStatus>(LoadStatus::Finished));
    EXPECT_FALSE(menu->abortAction()->isEnabled());

    int refreshes = 0;
    int aborts = 0;
    QObject::connect(bar.content.get(), &EnvironmentsListView::refreshRequested, [&] {
        EXPECT_EQ(bar.list.getEnvironmentCount(), 0) << "cleared before the new listing";
        ++refreshes;
    });
    QObject::connect(bar.content.get(), &EnvironmentsListView::abortRequested, [&] { ++aborts; });
    // Finished has just disabled Abort, and triggering a disabled QAction emits nothing, so it is
    // enabled by hand to test the forwarding alone.
    menu->abortAction()->setEnabled(true);
    menu->abortAction()->trigger();
    menu->refreshAction()->trigger();
    EXPECT_EQ(aborts, 1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(bar.infoText(), "No environments");
}

TEST(EnvironmentsSideBarTest, ChosenEnvironmentGoesToTheScene)
{
    SideBar bar;
    ASSERT_TRUE(bar.exposed);
    bar.listFolder(environments({ L"a" }));
    bar.content->getListView()->setThumbnailSize(160);
    ASSERT_FALSE(bar.scene.getPointLightMode());
    // Row 1 is the point light, since the map a takes row 0.
    QTest::mouseClick(bar.content->getListView()->viewport(), Qt::LeftButton, {}, bar.centre(1));
    QTest::mouseDClick(bar.content->getListView()->viewport(), Qt::LeftButton, {}, bar.centre(1));
    EXPECT_TRUE(bar.scene.getPointLightMode()) << "double click on the point light";

    bar.list.setSelectedEnvironments({ 0 });
    bar.content->getPopupMenu()->viewAction()->trigger();
    EXPECT_TRUE(bar.requests.maps.empty()) << "no scene to take the map";

    // Two selected: View does nothing even when triggered.
    bar.scene.setPointLightMode(false);
    // The selection includes the point light, so a handler that acted on it would switch the mode
    // back on.
    bar.list.setSelectedEnvironments({ 0, 1 });
    // Emitting the menu's signal directly bypasses the disabled action and reaches the handler's
    // own check of the selection.
    emit bar.content->getPopupMenu()->viewActionTriggered();
    EXPECT_FALSE(bar.scene.getPointLightMode());
}

namespace {

struct ShownMenu {
    std::vector<std::pair<QString, bool>> actions;
    QPoint position;
};

/// Runs `open`, reads the popup menu it shows (visible actions with their
/// enabled state, separators as "-"), then closes it, or chooses `choice`.
ShownMenu readMenu(const std::function<void()>& open, const QString& choice = {})
{
    ShownMenu shown;
    QTimer reader;
    // The menu can be read only while it is open, which is during open(), so a timer polls for it.
    // Ticks before the popup appears return early and leave the timer running.
    QObject::connect(&reader, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        reader.stop();
        shown.position = menu->pos();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                shown.actions.emplace_back("-", false);
            else
                shown.actions.emplace_back(action->text(), action->isEnabled());
            if (action->text() == choice)
                chosen = action;
        }
        // Triggered after the loop, so that the recorded states are those from before the choice
        // takes effect.
        if (chosen)
            chosen->trigger();
        menu->close();
    });
    // Must start before open(), which may not return until the menu has closed.
    reader.start(10);
    open();
    return shown;
}

} // namespace

TEST(EnvironmentsSideBarTest, MenusShowEnabledActionsOnlyAsContextMenu)
{
    SideBar bar;
    ASSERT_TRUE(bar.exposed);
    bar.listFolder(environments({ L"a" }));

    // With nothing selected and no load running, View and Abort are disabled and therefore missing
    // here; the separator stays.
    const ShownMenu context
        = readMenu([&] { emit bar.content->customContextMenuRequested(QPoint(50, 200)); });
    EXPECT_EQ(context.actions,
        (std::vector<std::pair<QString, bool>> { { "-", false }, { "Refresh", true } }));

    bar.content->onLoadStatusChanged(std::make_shared<LoadStatus>(LoadStatus::Started));
    auto* button = bar.content->getToolBar()->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    const ShownMenu fromButton = readMenu([&] { button->click(); });
    EXPECT_EQ(fromButton.actions,
        (std::vector<std::pair<QString, bool>> {
            { "View", false }, { "-", false }, { "Refresh", true }, { "Abort", true } }));
    // The button's geometry is relative to the tool bar, hence the mapping from there. QRect's
    // bottom is the last row inside, so a button 20 high at y = 0 puts the menu at 19 + 3 = 22.
    EXPECT_EQ(fromButton.position,
        bar.content->getToolBar()->mapToGlobal(button->geometry().bottomLeft() + QPoint(0, 3)));

    int refreshes = 0;
    QObject::connect(
        bar.content.get(), &EnvironmentsListView::refreshRequested, [&] { ++refreshes; });
    // Refresh works from the context menu even though the load started above has not finished.
    readMenu([&] { emit bar.content->customContextMenuRequested(QPoint(50, 200)); }, "Refresh");
    EXPECT_EQ(refreshes, 1);
}

TEST(EnvironmentsListToolBarTest, ProgressTextWaitsForTheNextRefresh)
{
    using Vistrel::Viewer::View::Environments::EnvironmentsListToolBar;
    EnvironmentsListToolBar toolBar;
    toolBar.show();
    auto* indicator = toolBar.findChild<Libraries::View::Widgets::ProgressIndicator*>();
    toolBar.setProgressText("ignored");
    EXPECT_EQ(toolBar.progressText(), "") << "no progress active";

    toolBar.startProgress(0);
    EXPECT_TRUE(indicator->isAnimated()) << "no delay";
    toolBar.setProgressText("at once");
    EXPECT_EQ(toolBar.progressText(), "at once");
    toolBar.stopProgress();

    // Text set during the delay is held back and appears together with the indicator.
    toolBar.startProgress(300);
    toolBar.setProgressText("first");
    QTest::qWait(550);
    EXPECT_TRUE(indicator->isAnimated());
    EXPECT_EQ(toolBar.progressText(), "first");
    toolBar.setProgressText("second");
    // No events are processed between setting the text and this check, so the refresh timer cannot
    // have run yet.
    EXPECT_EQ(toolBar.progressText(), "first") << "waits for the 100 ms refresh";
    QTest::qWait(350);
    EXPECT_EQ(toolBar.progressText(), "second");
    toolBar.stopProgress();
    EXPECT_FALSE(indicator->isAnimated());
    EXPECT_EQ(toolBar.progressText(), "");
}

TEST(EnvironmentsListToolBarTest, ThumbnailSizeIsReportedFinalUnlessDragged)
{
    using Vistrel::Viewer::View::Environments::EnvironmentsListToolBar;
    EnvironmentsListToolBar toolBar;
    std::vector<std::pair<int, bool>> reported;
    QObject::connect(&toolBar, &EnvironmentsListToolBar::thumbnailSizeChanged,
        [&](int size, bool final) { reported.emplace_back(size, final); });
    EXPECT_EQ(toolBar.thumbnailSize(), 280);
    toolBar.setThumbnailSize(400);
    // 401 is just above the largest accepted width and gives the default 160, where 400 is kept.
    toolBar.setThumbnailSize(401);
    auto* slider = toolBar.findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    // While the slider is held down a change is reported as not final; letting go reports the same
    // width again as final.
    slider->setSliderDown(true);
    slider->setSliderPosition(250);
    slider->setSliderDown(false);
    EXPECT_EQ(reported,
        (std::vector<std::pair<int, bool>> {
            { 400, true }, { 160, true }, { 250, false }, { 250, true } }));
}
