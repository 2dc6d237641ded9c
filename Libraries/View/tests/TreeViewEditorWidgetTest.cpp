#include <Libraries/View/Widgets/TreeViewEditorWidget.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

/// Counts the focus events the editor itself receives, as the view's
/// delegate does through its event filter.
class FocusCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut)
            ++focusOuts;
        else if (event->type() == QEvent::FocusIn)
            ++focusIns;
        return false;
    }
    int focusIns = 0;
    int focusOuts = 0;
};

/// A window holding an outside line edit and the editor with a label (no
/// focus) and two line edits.
class TreeViewEditorWidgetTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QHBoxLayout(&m_window);
        m_outside = new QLineEdit;
        layout->addWidget(m_outside);
        m_editor = new Libraries::View::Widgets::TreeViewEditorWidget;
        auto* editorLayout = new QHBoxLayout(m_editor);
        editorLayout->addWidget(new QLabel(QStringLiteral("label")));
        m_first = new QLineEdit;
        m_second = new QLineEdit;
        editorLayout->addWidget(m_first);
        editorLayout->addWidget(m_second);
        layout->addWidget(m_editor);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        // Xvfb has no window manager to activate the window.
        QApplication::setActiveWindow(&m_window);
        m_outside->setFocus();
        QApplication::processEvents();
        m_editor->installEventFilter(&m_counter);
    }

    QWidget m_window;
    QLineEdit* m_outside = nullptr;
    Libraries::View::Widgets::TreeViewEditorWidget* m_editor = nullptr;
    QLineEdit* m_first = nullptr;
    QLineEdit* m_second = nullptr;
    FocusCounter m_counter;
};

} // namespace

TEST_F(TreeViewEditorWidgetTest, FocusGivenToTheEditorGoesToItsFirstFocusableChild)
{
    EXPECT_EQ(m_editor->property("style").toString(), QStringLiteral("treeViewEditorWidget"));
    m_editor->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), m_first);
}

TEST_F(TreeViewEditorWidgetTest, OneFocusOutWhenFocusLeavesTheSubtreeNoneWithinIt)
{
    m_first->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(m_counter.focusIns, 1);
    m_second->setFocus();
    m_first->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(m_counter.focusOuts, 0);
    EXPECT_EQ(m_counter.focusIns, 1);
    m_outside->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(m_counter.focusOuts, 1);
}

TEST(TreeViewEditorWidget, WithoutFocusableChildrenKeepsFocusItself)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* editor = new Libraries::View::Widgets::TreeViewEditorWidget;
    editor->setFocusPolicy(Qt::StrongFocus);
    auto* editorLayout = new QHBoxLayout(editor);
    editorLayout->addWidget(new QLabel(QStringLiteral("only a label")));
    layout->addWidget(editor);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    editor->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), editor);
}

TEST_F(TreeViewEditorWidgetTest, AClickOnALaterChildFromOutsideEndsOnTheFirstChild)
{
    // Entering the subtree is mirrored as one FocusIn on the editor, which
    // passes focus on to its first focusable child.
    QTest::mouseClick(m_second, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(m_counter.focusIns, 1);
    EXPECT_EQ(m_counter.focusOuts, 0);
    EXPECT_EQ(QApplication::focusWidget(), m_first);
}
