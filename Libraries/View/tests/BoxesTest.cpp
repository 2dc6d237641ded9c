/*
 * Checks two wrappers that treat the size of their content in opposite ways. ScrollBox asks for
 * room for its content and shrinks to nothing when that content is hidden. ShrinkBox passes on the
 * preferred size but reports no minimum, so it can get smaller than its content, which is then cut
 * off. The helpers supply content with known sizes, so that the expected numbers can be written
 * out.
 */
#include <Libraries/View/Widgets/ScrollBox.h>
#include <Libraries/View/Widgets/ShrinkBox.h>

#include <gtest/gtest.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QTest>

using Libraries::View::Widgets::ScrollBox;
using Libraries::View::Widgets::ShrinkBox;

namespace {

/// A content that wants a given size.
class WishingWidget : public QWidget {
public:
    explicit WishingWidget(QSize wish)
        : m_wish(wish)
    {
    }
    QSize sizeHint() const override { return m_wish; }

private:
    QSize m_wish;
};

/// A tool bar frame whose layout cannot go below 300 x 24.
QFrame* makeToolBar()
{
    // Created without a parent; the box or layout that receives it becomes its owner.
    auto* toolBar = new QFrame;
    auto* layout = new QHBoxLayout(toolBar);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QWidget;
    // The minimum sits on the inner widget and reaches the frame through its layout, which has no
    // margins of its own to add.
    buttons->setMinimumSize(300, 24);
    layout->addWidget(buttons);
    return toolBar;
}

} // namespace

TEST(ScrollBox, WrapsTheContentAndCollapsesWhenItIsHidden)
{
    auto* content = new WishingWidget(QSize(200, 300));
    ScrollBox<WishingWidget> box(content);
    EXPECT_EQ(box.contentWidget(), content);
    auto* scrollArea = box.findChild<QScrollArea*>();
    ASSERT_TRUE(scrollArea);
    EXPECT_TRUE(scrollArea->widgetResizable());
    EXPECT_TRUE(scrollArea->widget()->isAncestorOf(content));

    const QSize hint = box.sizeHint();
    // The content wants 200 x 300, and the box has to add at least 8 pixels in each direction.
    // These are lower bounds because the frame depends on the style.
    EXPECT_GE(hint.width(), 208);
    EXPECT_GE(hint.height(), 308);
    EXPECT_EQ(box.minimumSizeHint(), box.layout()->minimumSize());
    EXPECT_GT(box.minimumSizeHint().width(), 0) << "the margins and the scroll area's frame";

    // Only the content is hidden, not the box, so the box has to derive its empty size from the
    // content's state.
    content->hide();
    EXPECT_EQ(box.sizeHint(), QSize(0, 0));
    EXPECT_EQ(box.minimumSizeHint(), QSize(0, 0));
}

TEST(ShrinkBox, TheContentKeepsItsMinimumAndIsClipped)
{
    QFrame* toolBar = makeToolBar();
    ShrinkBox<QFrame> box(toolBar, QSizePolicy::Expanding, QSizePolicy::Minimum);
    EXPECT_EQ(toolBar->parentWidget(), &box);
    EXPECT_EQ(box.property("style").toString(), QStringLiteral("shrinkBox"));
    EXPECT_EQ(box.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(box.sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    EXPECT_EQ(box.sizeHint(), toolBar->sizeHint());
    EXPECT_EQ(box.minimumSizeHint(), QSize(0, 0));

    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // Width and height are handled separately, each being the larger of the box and the content's
    // minimum. A box of 400 x 12 gives 400 x 24, and one of 80 x 60 gives 300 x 60.
    const struct {
        QSize boxSize;
        QRect toolBarGeometry;
    } cases[] = {
        { { 50, 10 }, { 0, 0, 300, 24 } },
        { { 500, 30 }, { 0, 0, 500, 30 } },
        { { 400, 12 }, { 0, 0, 400, 24 } },
        { { 80, 60 }, { 0, 0, 300, 60 } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.boxSize.width());
        box.resize(testCase.boxSize);
        // Lets pending layout and resize events run before the geometry is read.
        QApplication::processEvents();
        ASSERT_EQ(box.size(), testCase.boxSize);
        EXPECT_EQ(toolBar->geometry(), testCase.toolBarGeometry);
    }
}

TEST(ShrinkBox, NeverLimitsItsContainersMinimumSize)
{
    QWidget panel;
    auto* layout = new QHBoxLayout(&panel);
    layout->addWidget(
        new ShrinkBox<QFrame>(makeToolBar(), QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The same tool bar without a box shows that its minimum of 300 does reach a panel, so the
    // smaller minimum of the first panel comes from the ShrinkBox.
    QWidget plainPanel;
    auto* plainLayout = new QHBoxLayout(&plainPanel);
    plainLayout->addWidget(makeToolBar());
    EXPECT_GE(plainPanel.minimumSizeHint().width(), 300);
    EXPECT_LT(panel.minimumSizeHint().width(), 300);
}
