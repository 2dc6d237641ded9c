// The viewer's main view over its real view-models and control threads,
// with a data root of its own: the side bars' fresh layout and the
// "sidebars" property the style sheets select on, the information overlay,
// the menu button's request, a background error's box over the view, and
// closing, which stores the layout and ends every control thread.
#include "../ControlThreads.h"
#include "../ViewModel/SceneFiles.h"

#include <Viewer/View/Environments/EnvironmentsView.h>
#include <Viewer/View/Materials/MaterialsView.h>
#include <Viewer/View/Objects/ObjectsView.h>
#include <Viewer/View/Rendering/RenderingView.h>
#include <Viewer/View/ViewerMainView.h>
#include <Viewer/ViewModel/Rendering/RenderingViewModel.h>
#include <Viewer/ViewModel/ViewerViewModel.h>

#include <ViewerLibrary/View/Scene/Elements/SceneInfoOverlay.h>

#include <Libraries/Materials/MetaData/DefinitionFolders.h>
#include <Libraries/View/Layout/LayoutView.h>

#include <miravel/mview/MaterialClassRegistry.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <exception>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using Libraries::View::Layout::SideViewPosition;
using viewer_test::runningControlThreads;
using Vistrel::Viewer::View::ViewerMainView;

// Holds the title of the view open on the left side. An empty stored value means that side is
// collapsed, which differs from a missing key, where the fresh layout opens Materials.
const QString leftCurrentKey = QStringLiteral("Rendering/SideViews/Left/Current");

// Gives each test cleared settings and a data root of its own, both in place before the test
// builds its view.
class ViewerMainViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { MIRAVEL::mview::registerMaterialClasses(); }

    ViewerMainViewTest()
    {
        // Clears every setting, not just one group, so a layout stored by an earlier test's close
        // cannot decide what the next view opens with.
        QSettings().clear();
        viewer_test::writeDefaultScene(m_dataRoot.path());
        fs::create_directories(m_dataRoot.path() / "Data/Objects");
        fs::create_directories(m_dataRoot.path() / "Data/Environments");
        qApp->setProperty("DataRootPath", QString::fromStdString(m_dataRoot.path().string()));
        Libraries::Materials::MetaData::resetLoadedDefinitionsForTesting();
        // Counted before any view exists, so tests can check for this number plus four while a
        // view runs and for exactly this number once it is closed.
        m_threadsBefore = runningControlThreads();
    }
    ~ViewerMainViewTest() override
    {
        Libraries::Materials::MetaData::resetLoadedDefinitionsForTesting();
        // Setting an invalid QVariant removes the dynamic property, so no later test sees the path
        // of a deleted folder.
        qApp->setProperty("DataRootPath", QVariant());
    }

    /// The expansion button of a side view, found by its title.
    static QAbstractButton* sideButton(const ViewerMainView& view, const QString& title)
    {
        // Both the style and the title must match, since a button elsewhere in the view may carry
        // the same text. Without a match the result is null, which the caller has to check.
        for (QAbstractButton* button : view.findChildren<QAbstractButton*>())
            if (button->property("style").toString() == QStringLiteral("sideBarExpansionButton")
                && button->text() == title)
                return button;
        return nullptr;
    }
    static QString sideBars(const ViewerMainView& view)
    {
        // An unset property also converts to an empty string, so a test that needs to tell the two
        // apart has to ask isValid() itself.
        return view.renderingFrame()->property("sidebars").toString();
    }
    static bool overlayShown(const ViewerMainView& view)
    {
        // isHidden() reports the frame's own state, whereas isVisible() would also be false
        // whenever a parent is not shown. A frame that is not found counts as not shown.
        const auto* frame = view.infoOverlay()->findChild<QFrame*>(QStringLiteral("infoOverlay"));
        return frame && !frame->isHidden();
    }

    MIRAVEL::utils::test::ScratchFolder m_dataRoot;
    int m_threadsBefore = 0;
};

TEST_F(ViewerMainViewTest, AFreshLayoutShowsMaterialsAndTheSideBarsPropertyFollowsTheLeftSide)
{
    ViewerMainView view;
    view.resize(1100, 700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.initialize();

    QAbstractButton* materials = sideButton(view, QStringLiteral("Materials"));
    QAbstractButton* objects = sideButton(view, QStringLiteral("Objects"));
    ASSERT_TRUE(materials && objects && sideButton(view, QStringLiteral("Environments")));
    EXPECT_TRUE(materials->isChecked());
    EXPECT_FALSE(objects->isChecked());
    EXPECT_TRUE(view.materialsView()->isVisible());
    EXPECT_FALSE(view.objectsView()->isVisible());
    EXPECT_EQ(sideBars(view), QStringLiteral("left"));

    // Clicking the button that is already checked collapses the whole side instead of switching
    // views.
    materials->click();
    EXPECT_FALSE(view.layoutView()->isSideBarExpanded(SideViewPosition::Left));
    EXPECT_EQ(sideBars(view), QString());
    // The property must stay set, with an empty text, while the side is collapsed. The comparison
    // above would pass for a removed property as well.
    EXPECT_TRUE(view.renderingFrame()->property("sidebars").isValid());

    // From the collapsed state a click on another title expands the side again with that view, so
    // the property returns to "left".
    objects->click();
    EXPECT_EQ(sideBars(view), QStringLiteral("left"));
    EXPECT_TRUE(view.objectsView()->isVisible());

    // Closing stores the layout the next start restores.
    view.close();
    EXPECT_EQ(QSettings().value(leftCurrentKey).toString(), QStringLiteral("Objects"));
}

TEST_F(ViewerMainViewTest, AStoredCollapsedLeftSideStartsCollapsed)
{
    // Stored before the view is built, as a run that ended with the left side collapsed would
    // leave it.
    QSettings().setValue(leftCurrentKey, QString());
    ViewerMainView view;
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.initialize();
    EXPECT_FALSE(view.layoutView()->isSideBarExpanded(SideViewPosition::Left));
    EXPECT_EQ(sideBars(view), QString());
    EXPECT_FALSE(view.materialsView()->isVisible());
}

TEST_F(ViewerMainViewTest, AnEmptyInformationTextHidesTheOverlayAndALaterTextShowsItAgain)
{
    ViewerMainView view;
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The test emits the scene view-model's signal itself and never calls initialize(), so no
    // loaded scene supplies texts of its own.
    auto& scene = *view.viewModel().getRenderingViewModel();
    EXPECT_FALSE(overlayShown(view));

    emit scene.infoLabelChanged(QStringLiteral("3 objects, 2 materials"));
    EXPECT_TRUE(overlayShown(view));
    const auto* label = view.infoOverlay()->findChild<QLabel*>(QStringLiteral("messageLabel"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("3 objects, 2 materials"));

    emit scene.infoLabelChanged(QString());
    EXPECT_FALSE(overlayShown(view));

    emit scene.infoLabelChanged(QStringLiteral("1 object"));
    EXPECT_TRUE(overlayShown(view));
    // The label found earlier is read again, so hiding and showing must keep the same widget and
    // only change its text.
    EXPECT_EQ(label->text(), QStringLiteral("1 object"));
}

TEST_F(ViewerMainViewTest, TheMenuButtonAsksForTheMainMenuWithItsGlobalRectangle)
{
    ViewerMainView view;
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The scene page's toolbar has a menu button of its own.
    QPushButton* menuButton = nullptr;
    for (QPushButton* button : view.layoutView()->findChildren<QPushButton*>())
        if (button->property("style").toString() == QStringLiteral("menuButton")
            && button->toolTip() == QStringLiteral("Show Viewer menu"))
            menuButton = button;
    ASSERT_TRUE(menuButton);

    // The spy has to exist before the click, because it records only emissions made after its
    // creation.
    QSignalSpy asked(&view, &ViewerMainView::mainMenuButtonClicked);
    menuButton->click();
    ASSERT_EQ(asked.count(), 1);
    // The signal carries screen coordinates: the button's top left corner mapped to global, with
    // the button's own size.
    EXPECT_EQ(
        asked[0][0].toRect(), QRect(menuButton->mapToGlobal(QPoint(0, 0)), menuButton->size()));
}

TEST_F(ViewerMainViewTest, ABackgroundErrorShowsItsBoxOverTheViewAboveAnOpenDialog)
{
    ViewerMainView view;
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QDialog dialog(&view);
    dialog.setModal(true);
    // show() returns at once, unlike exec(), so the test goes on with the dialog open as the
    // active modal widget.
    dialog.show();

    QWidget* boxWindow = nullptr;
    QString boxText;
    QTimer answer;
    // The emission below blocks in the box's own event loop, so the answer has to come from a
    // timer started beforehand. Until the box is up the active modal widget is the dialog, the
    // cast gives null and the tick does nothing.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxWindow = box->parentWidget() ? box->parentWidget()->window() : nullptr;
            boxText = box->text();
            box->done(QMessageBox::Ok);
        }
    });
    answer.start(20);
    // As the viewer view-model hands over a control thread's failure on the
    // GUI thread; the box runs modally before the emission returns.
    emit view.viewModel().errorOccurred(
        std::make_shared<Libraries::Control::Messages::ErrorMessage>(
            std::make_exception_ptr(std::runtime_error("listing failed")), false, false));
    // The box belongs to the view's window, not to the dialog that was open first, and answering
    // it leaves that dialog open.
    EXPECT_EQ(boxWindow, view.window());
    EXPECT_FALSE(boxText.isEmpty());
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ViewerMainViewTest, ClosingEndsEveryControlThreadOnceAndDestroyingAnOpenViewToo)
{
    {
        ViewerMainView view;
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.initialize();
        EXPECT_EQ(runningControlThreads(), m_threadsBefore + 4);
        view.close();
        EXPECT_EQ(runningControlThreads(), m_threadsBefore);
        // Closing a closed view must do nothing more, and the destructor that follows must cope
        // with it too.
        view.close();
    }
    {
        ViewerMainView view;
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // No scene is there yet, so the path is only kept as pending. The file need not exist for
        // this check.
        view.openFile("/data/first.lumf");
        EXPECT_EQ(view.viewModel().getRenderingViewModel()->pendingFilePath(),
            boost::filesystem::path("/data/first.lumf"));
        // The scope ends right after the loads are requested, so the destructor alone has to end
        // the threads, without a close() before it.
        view.initialize();
    }
    EXPECT_EQ(runningControlThreads(), m_threadsBefore);
    EXPECT_EQ(QSettings().value(leftCurrentKey).toString(), QStringLiteral("Materials"));
}

} // namespace
