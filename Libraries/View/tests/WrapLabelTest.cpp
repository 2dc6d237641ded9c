/*
 * Checks the size a WrapLabel asks for against values worked out from its own font's metrics, so
 * no pixel sizes are written down. A short text, texts of growing length and a label laid out in a
 * wide window are tried in turn, with words() supplying text of a chosen length.
 */
#include <Libraries/View/Widgets/WrapLabel.h>

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QTest>

using namespace Libraries::View::Widgets;

namespace {

QString words(int count)
{
    QStringList list;
    for (int index = 0; index < count; ++index)
        list << QStringLiteral("material");
    return list.join(QLatin1Char(' '));
}

TEST(WrapLabelTest, AShortTextIsNotWidened)
{
    WrapLabel label(QStringLiteral("Failed"));
    const QFontMetrics metrics(label.font());
    const int average = metrics.averageCharWidth();
    EXPECT_TRUE(label.wordWrap());
    EXPECT_EQ(label.maximumWidth(), 80 * average);
    EXPECT_EQ(label.sizeHint().width(),
        metrics.horizontalAdvance(QStringLiteral("Failed")) + 2 * average + label.indent());
    EXPECT_EQ(label.sizeHint().height(), metrics.height());
}

TEST(WrapLabelTest, ALongTextGrowsByOneLinePerWrappedLine)
{
    WrapLabel oneLine(words(4));
    const QFontMetrics metrics(oneLine.font());
    int previousLines = 1;
    int previousHeight = oneLine.sizeHint().height();
    for (int count = 10; count <= 60; count += 10) {
        WrapLabel label(words(count));
        const int width = 80 * metrics.averageCharWidth();
        EXPECT_LE(label.sizeHint().width(), width + 2 * metrics.averageCharWidth());
        const int lines
            = metrics.boundingRect(QRect(0, 0, width, 2000), Qt::TextWordWrap, label.text())
                  .height()
            / metrics.lineSpacing();
        // The first line and the further ones add different heights, metrics.height() and
        // lineSpacing(), so the growth is compared rather than the total.
        EXPECT_EQ(label.sizeHint().height() - previousHeight,
            (lines - previousLines) * metrics.lineSpacing())
            << count << " words";
        previousLines = lines;
        previousHeight = label.sizeHint().height();
    }
    // Makes sure the loop really met wrapped text: 60 words are 60 * 8 + 59 = 539 characters.
    EXPECT_GT(previousLines, 3);
}

TEST(WrapLabelTest, NeverGetsWiderThanEightyCharacters)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* label = new WrapLabel(words(50));
    layout->addWidget(label);
    window.resize(1200, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The window is made wider than the label may get, so the width has to come from its maximum.
    EXPECT_EQ(label->width(), 80 * QFontMetrics(label->font()).averageCharWidth());
}

} // namespace
