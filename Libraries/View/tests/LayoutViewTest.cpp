/*
 * Checks the layout with a central widget, a collapsible pane on either side and side bars whose
 * buttons choose the pane's view. The fixture clears the settings, build() assembles the view and
 * restores the settings, and showWindow() brings it to its final sizes, which the tests then read
 * from the splitter. State goes through QSettings in both directions: tests write keys before
 * build() and read them back after saveSettings(). Two further tests check the side bar's turned
 * button on its own.
 */
#include "ViewTestTools.h"

#include <Libraries/View/Layout/LayoutView.h>
#include <Libraries/View/Widgets/VerticalDragPushButton.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

using Libraries::View::Layout::LayoutView;
using Libraries::View::Layout::SideViewPosition;
using Libraries::View::Widgets::VerticalDragPushButton;

namespace {

const QString currentKey = QStringLiteral("Rendering/SideViews/Left/Current");

// Each view has its own width: "Objects" gives "Rendering/SideViews/Left/Objects/ExpandedWidth".
QString widthKey(const char* name)
{
    return QStringLiteral("Rendering/SideViews/Left/%1/ExpandedWidth").arg(QLatin1String(name));
}

/// The viewer's layout: a 1200 pixel wide window, prefix "Rendering",
/// default "Materials", a left menu button and the left side views
/// Materials, Objects and Environments. Each test starts without settings
/// and builds the view after writing the settings it needs.
class LayoutViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Settings left over from an earlier test would otherwise decide which view starts
        // expanded.
        QSettings().clear();
        m_window.resize(1200, 700);
        new QVBoxLayout(&m_window);
        m_window.layout()->setContentsMargins(0, 0, 0, 0);
    }
    void TearDown() override { QSettings().clear(); }

    // The order matters: settings name views, so restoreSettings() comes last, when all three
    // views are there. Tests that need stored values must write them before this call.
    void build()
    {
        m_central = new QLabel(QStringLiteral("rendering"));
        m_view = new LayoutView(
            nullptr, m_central, QStringLiteral("Rendering"), QStringLiteral("Materials"));
        m_window.layout()->addWidget(m_view);
        m_view->addMenuButton(SideViewPosition::Left, 4, QStringLiteral("Show Viewer menu"));
        for (const char* name : { "Materials", "Objects", "Environments" }) {
            auto* content = new QLabel(QString::fromLatin1(name));
            // Kept in the order of adding, so that m_views[i] and m_buttons[i] belong to the same
            // side view.
            m_views.push_back(content);
            m_view->addSideView(content, QString::fromLatin1(name), QString::fromLatin1(name),
                SideViewPosition::Left);
        }
        m_splitter = m_view->findChild<QSplitter*>();
        ASSERT_TRUE(m_splitter);
        m_buttons = m_view->findChildren<VerticalDragPushButton*>();
        // Only the side views' buttons are of this type. The menu button is not among them.
        ASSERT_EQ(m_buttons.size(), 3);
        m_view->restoreSettings();
    }

    void showWindow()
    {
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        // The splitter hands out its sizes while events are handled, so they are read only after
        // this.
        QApplication::processEvents();
    }

    // One entry per side view in the order of the buttons, so a failed comparison shows the state
    // of the whole bar.
    std::vector<bool> checkedButtons() const
    {
        std::vector<bool> checked;
        for (QAbstractButton* button : m_buttons)
            checked.push_back(button->isChecked());
        return checked;
    }

    // The outer layout holds the left bar at index 0 and the right one at index 2, with the
    // splitter between them.
    QWidget* sideBar(SideViewPosition position) const
    {
        const auto* layout = m_view->layout();
        return layout->itemAt(position == SideViewPosition::Left ? 0 : 2)->widget();
    }

    QWidget m_window;
    QLabel* m_central = nullptr;
    LayoutView* m_view = nullptr;
    std::vector<QLabel*> m_views;
    QSplitter* m_splitter = nullptr;
    QList<VerticalDragPushButton*> m_buttons;
};

} // namespace

TEST_F(LayoutViewTest, WithoutSettingsTheDefaultViewStartsExpandedAtAQuarterOfTheWindow)
{
    build();
    showWindow();
    EXPECT_TRUE(m_view->isSideBarExpanded(SideViewPosition::Left));
    EXPECT_FALSE(m_view->isSideBarExpanded(SideViewPosition::Right));
    EXPECT_EQ(checkedButtons(), (std::vector<bool> { true, false, false }));
    // The panes are the left stack, the central widget and the right stack, in this order. The
    // right one exists even without any view.
    ASSERT_EQ(m_splitter->count(), 3);
    EXPECT_EQ(m_splitter->widget(1), m_central);
    auto* leftStack = qobject_cast<QStackedWidget*>(m_splitter->widget(0));
    ASSERT_TRUE(leftStack);
    EXPECT_EQ(leftStack->currentWidget(), m_views[0]);
    EXPECT_TRUE(leftStack->isVisible());
    EXPECT_FALSE(m_splitter->widget(2)->isVisible());
    // A quarter of the 1200 pixels of the window.
    EXPECT_EQ(m_splitter->sizes().value(0), 300);

    // Saving writes a width for all three views, also for the two that were never expanded. They
    // get the same default of 300.
    m_view->saveSettings();
    QSettings settings;
    EXPECT_EQ(settings.value(currentKey).toString(), QStringLiteral("Materials"));
    EXPECT_EQ(settings.value(QStringLiteral("Rendering/SideViews/Right/Current")), QString());
    for (const char* name : { "Materials", "Objects", "Environments" })
        EXPECT_EQ(settings.value(widthKey(name)).toInt(), 300) << name;
}

// Each case writes settings, builds a new view from them and saves again. In the second case no
// width is stored for Objects, so the default of 300 is saved. In the last one "wide" reads as 0
// and is saved as 0, while Materials, which has no stored width, still opens at 300.
TEST_F(LayoutViewTest, RestoresTheStoredViewAndWidths)
{
    const struct {
        const char* what;
        QVariant current; // invalid: not stored
        QVariant objectsWidth;
        bool expanded;
        // The value -1 matches no button, so all three are expected to be unchecked.
        int checkedButton;
        // Looked at only when the pane is expanded. The 0 of the collapsed cases is just a filler.
        int paneWidth;
        int savedObjectsWidth;
    } cases[] = {
        { "a stored view and width", QStringLiteral("Objects"), 350, true, 1, 350, 350 },
        { "a stored empty name stays collapsed", QString(), QVariant(), false, -1, 0, 300 },
        { "an unknown name stays collapsed", QStringLiteral("Lights"), 320, false, -1, 0, 320 },
        { "a width that is not a number reads as 0", QStringLiteral("Materials"),
            QStringLiteral("wide"), true, 0, 300, 0 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        QSettings().clear();
        {
            // The inner block ends the life of this object, so its values are written before the
            // new view reads them.
            QSettings settings;
            if (testCase.current.isValid())
                settings.setValue(currentKey, testCase.current);
            if (testCase.objectsWidth.isValid())
                settings.setValue(widthKey("Objects"), testCase.objectsWidth);
        }
        // Takes the labels and buttons of the last round with it. In the first round the pointer
        // is null and nothing happens.
        delete m_view;
        m_buttons.clear();
        // build() appends to this list. Without clearing, the first three entries would still
        // point to deleted labels.
        m_views.clear();
        build();
        showWindow();
        EXPECT_EQ(m_view->isSideBarExpanded(SideViewPosition::Left), testCase.expanded);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(m_buttons[i]->isChecked(), i == testCase.checkedButton) << i;
        EXPECT_EQ(m_splitter->widget(0)->isVisible(), testCase.expanded);
        if (testCase.expanded) {
            EXPECT_EQ(m_splitter->sizes().value(0), testCase.paneWidth);
        }
        m_view->saveSettings();
        EXPECT_EQ(QSettings().value(widthKey("Objects")).toInt(), testCase.savedObjectsWidth);
    }
}

TEST_F(LayoutViewTest, ButtonsCollapseAndSwitchTheSide)
{
    build();
    showWindow();
    // Created after the window is shown, so that the expansion at the start is not counted.
    QSignalSpy expansions(m_view, &LayoutView::sideBarExpanded);

    // The first button belongs to the view that is expanded, so clicking it collapses the side.
    QTest::mouseClick(m_buttons[0], Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(m_view->isSideBarExpanded(SideViewPosition::Left));
    EXPECT_EQ(checkedButtons(), (std::vector<bool> { false, false, false }));
    EXPECT_FALSE(m_splitter->widget(0)->isVisible());
    EXPECT_EQ(m_splitter->sizes().value(1), m_splitter->width())
        << "the centre takes the pane's room";

    QTest::mouseClick(m_buttons[2], Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(checkedButtons(), (std::vector<bool> { false, false, true }));
    EXPECT_EQ(qobject_cast<QStackedWidget*>(m_splitter->widget(0))->currentWidget(), m_views[2]);
    // The pane comes back with the width of the newly chosen view, which is still the default.
    EXPECT_EQ(m_splitter->sizes().value(0), 300);

    // The side is already expanded here, so this click only switches the view.
    QTest::mouseClick(m_buttons[1], Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(checkedButtons(), (std::vector<bool> { false, true, false }));

    ASSERT_EQ(expansions.count(), 3);
    // Collapse, expand, switch. A switch reports the side as expanded once more, although it
    // already was.
    const bool expected[] = { false, true, true };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(expansions[i][0].value<SideViewPosition>(), SideViewPosition::Left);
        EXPECT_EQ(expansions[i][1].toBool(), expected[i]) << i;
    }
}

// The width belongs to the view that is open during the drag. The two others keep their own.
TEST_F(LayoutViewTest, DraggingTheSplitterRemembersTheWidthOfTheExpandedViewOnly)
{
    build();
    showWindow();
    // The handle with index 1 lies between the left pane and the centre. Index 0 would be the one
    // before the first pane.
    QSplitterHandle* handle = m_splitter->handle(1);
    ASSERT_TRUE(handle->isEnabled());
    const QPoint start = handle->rect().center();
    // Sends the event straight to the handle. The buttons argument is what is still held at that
    // moment, so it is the left button for press and move and none for the release.
    const auto send = [&](QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
        QMouseEvent event(
            type, point, handle->mapToGlobal(point), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(40, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPoint(40, 0), Qt::NoButton);
    // 300 pixels at the start plus the 40 of the drag.
    EXPECT_EQ(m_splitter->sizes().value(0), 340);

    // Collapsing and expanding again restores the dragged width.
    QTest::mouseClick(m_buttons[0], Qt::LeftButton);
    // The first click collapses the pane and this one expands it again.
    QTest::mouseClick(m_buttons[0], Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(m_splitter->sizes().value(0), 340);

    m_view->saveSettings();
    QSettings settings;
    EXPECT_EQ(settings.value(widthKey("Materials")).toInt(), 340);
    EXPECT_EQ(settings.value(widthKey("Objects")).toInt(), 300);
    EXPECT_EQ(settings.value(widthKey("Environments")).toInt(), 300);
}

TEST_F(LayoutViewTest, TheMenuButtonReportsItsScreenRectangle)
{
    build();
    // Away from the screen's corner, so that screen and window coordinates differ and a mix-up of
    // the two would show.
    m_window.move(40, 30);
    showWindow();
    // Looks only at direct children of the bar. The tool tip below confirms that the button found
    // is the one added by build().
    auto* menuButton = sideBar(SideViewPosition::Left)
                           ->findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(menuButton);
    EXPECT_EQ(menuButton->toolTip(), QStringLiteral("Show Viewer menu"));
    EXPECT_EQ(menuButton->property("style").toString(), QStringLiteral("menuButton"));
    QSignalSpy clicks(m_view, &LayoutView::menuButtonClicked);
    QTest::mouseClick(menuButton, Qt::LeftButton);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].value<SideViewPosition>(), SideViewPosition::Left);
    // The position is given in screen coordinates and the size is the button's own, so a menu can
    // be opened beside it.
    EXPECT_EQ(
        clicks[0][1].toRect(), QRect(menuButton->mapToGlobal(QPoint(0, 0)), menuButton->size()));
}

TEST_F(LayoutViewTest, SideBarsShowOnlyWithContent)
{
    build();
    showWindow();
    EXPECT_TRUE(sideBar(SideViewPosition::Left)->isVisible());
    EXPECT_FALSE(sideBar(SideViewPosition::Right)->isVisible());
    // A menu button alone is enough to show a bar, even with an empty tool tip.
    m_view->addMenuButton(SideViewPosition::Right, 0, QString());
    EXPECT_TRUE(sideBar(SideViewPosition::Right)->isVisible());

    // Works without a central widget and without a default view. Both bars stay hidden, as nothing
    // was added to them.
    LayoutView bare(nullptr, nullptr, QStringLiteral("Bare"), QString());
    bare.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bare));
    EXPECT_FALSE(bare.layout()->itemAt(0)->widget()->isVisible());
    EXPECT_FALSE(bare.layout()->itemAt(2)->widget()->isVisible());
    // Added while the window is on screen: the bar has to show at once, without a new call to
    // show().
    bare.addSideView(
        new QLabel, QStringLiteral("Lights"), QStringLiteral("Lights"), SideViewPosition::Right);
    EXPECT_TRUE(bare.layout()->itemAt(2)->widget()->isVisible());
}

// A view that never read its settings holds only defaults. Saving them would overwrite what the
// user had stored.
TEST_F(LayoutViewTest, SavingBeforeRestoringWritesNothing)
{
    // Built by hand and not by build(), because build() restores the settings.
    LayoutView view(&m_window, nullptr, QStringLiteral("Rendering"), QStringLiteral("Materials"));
    view.addSideView(new QLabel, QStringLiteral("Materials"), QStringLiteral("Materials"),
        SideViewPosition::Left);
    view.saveSettings();
    EXPECT_TRUE(QSettings().allKeys().isEmpty());
}

// The right side takes a minimum width as well, although no view was added to it.
TEST_F(LayoutViewTest, TheSideMinimumWidthAppliesToItsPane)
{
    build();
    m_view->setSideViewMinimumWidth(SideViewPosition::Left, 400);
    m_view->setSideViewMinimumWidth(SideViewPosition::Right, 250);
    EXPECT_EQ(m_splitter->widget(0)->minimumWidth(), 400);
    EXPECT_EQ(m_splitter->widget(2)->minimumWidth(), 250);
}

TEST(VerticalDragPushButton, ItsHintIsTheTextTurnedPlusTheStylesExtra)
{
    // A longer text makes the button taller by the text's extra width and
    // leaves its width alone.
    VerticalDragPushButton shortButton(QStringLiteral("Objects"));
    VerticalDragPushButton longButton(QStringLiteral("Objects and Environments"));
    const QFontMetrics metrics = shortButton.fontMetrics();
    EXPECT_EQ(longButton.sizeHint().width(), shortButton.sizeHint().width());
    // The text runs along the button's height. If the two texts were 50 and 160 pixels long, the
    // longer button would be 110 pixels taller.
    EXPECT_EQ(longButton.sizeHint().height() - shortButton.sizeHint().height(),
        metrics.horizontalAdvance(longButton.text())
            - metrics.horizontalAdvance(shortButton.text()));
    // The height is more than the bare text and the width more than one text line, because the
    // style adds room for the bevel.
    EXPECT_GT(shortButton.sizeHint().height(), metrics.horizontalAdvance(shortButton.text()));
    EXPECT_GT(shortButton.sizeHint().width(), metrics.height());
    // Had the hint not been turned, the button would be wider than tall.
    EXPECT_LT(shortButton.sizeHint().width(), shortButton.sizeHint().height());
}

TEST(VerticalDragPushButton, LooksLikeItsReference)
{
    // The side bar's expansion button for "Materials", checked: its bevel
    // and text turned to read from top to bottom.
    VerticalDragPushButton button(QStringLiteral("Materials"));
    button.setCheckable(true);
    button.setChecked(true);
    // No layout sizes the button here, so it takes its own hint, as the picture depends on the
    // size.
    button.resize(button.sizeHint());
    const QString failure
        = ViewTestTools::compareWithReference(&button, QStringLiteral("VerticalSideBarButton"));
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}
