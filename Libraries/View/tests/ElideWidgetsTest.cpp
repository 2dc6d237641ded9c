/*
 * Checks the eliding label and text field by their size hints and by the pixels they paint. Most
 * tests render a widget to an image and look for the columns its text covers, so they notice
 * shifted or shortened text without knowing how the widget draws it. The last test compares a
 * whole window with a stored reference picture.
 */
#include "ViewTestTools.h"

#include <Libraries/View/Helpers/StyleSheets.h>
#include <Libraries/View/Widgets/ElideLabel.h>
#include <Libraries/View/Widgets/ElideTextField.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyleOption>
#include <QTest>

#include <optional>

using namespace Libraries::View::Widgets;

namespace {

// Too long for the narrow windows below, so there it has to be squeezed or elided.
const QString longText = QStringLiteral("/materials/fabrics/upholstery/woven-wool-blue-grey.lumf");

/// First and last columns with ink differing from the widget's own
/// background (the pixel at its top left corner).
std::optional<std::pair<int, int>> inkColumns(QWidget& widget)
{
    // grab() renders the widget even when it is not on screen, which the tests that never show a
    // window rely on.
    const QImage image = widget.grab().toImage();
    const QRgb background = image.pixel(0, 0);
    std::optional<std::pair<int, int>> columns;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != background) {
                // Columns are visited from left to right, so the first hit sets both ends and
                // later ones move the second. Ink in columns 4, 5 and 9 gives 4 and 9; a blank
                // widget gives no value.
                if (!columns)
                    columns = std::make_pair(x, x);
                columns->second = x;
                // One differing pixel settles the column, so the rest of it is skipped.
                break;
            }
    return columns;
}

TEST(ElideLabelTest, LayoutsMaySqueezeItToTenPixels)
{
    ElideLabel label(Qt::ElideRight, nullptr);
    label.setText(longText);
    QLabel plain(longText);
    // The minimum differs from a plain label's in width alone; the height must stay, or a squeezed
    // label would cut its line of text.
    EXPECT_EQ(label.minimumSizeHint(), QSize(10, plain.minimumSizeHint().height()));
    EXPECT_EQ(label.sizeHint().height(), plain.sizeHint().height());
    EXPECT_GT(label.sizeHint().width(), plain.sizeHint().width());
    EXPECT_EQ(label.alignment(), Qt::AlignLeft | Qt::AlignTop);

    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* squeezed = new ElideLabel(Qt::ElideRight, nullptr);
    squeezed->setText(longText);
    layout->addWidget(squeezed);
    window.resize(60, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_LT(squeezed->width(), 60);
    // Without the layout's left and right margins, what remains of the window's minimum is the
    // label's own 10 pixels.
    EXPECT_EQ(window.minimumSizeHint().width() - layout->contentsMargins().left()
            - layout->contentsMargins().right(),
        10);
}

// At its size hint a label shows its whole text, also under the style
// sheet's looks that pad the text for an icon.
TEST(ElideLabelTest, ATextShownAtTheSizeHintIsNotShortened)
{
    QWidget window;
    window.setObjectName(QStringLiteral("window"));
    Libraries::View::Helpers::applyStyleSheetFile(
        &window, QStringLiteral(":/Libraries/View/Styles/Common/CommonStylesheet.qss"));
    for (const char* look : { "", "textLabel", "info", "warning", "error" }) {
        SCOPED_TRACE(look);
        auto* label = new ElideLabel(Qt::ElideRight, &window);
        label->setProperty("style", QString::fromLatin1(look));
        label->setText(QStringLiteral("Loading the materials of kitchen.mvs"));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Rules that select on the style property must be applied before the size hint is read,
        // otherwise the hint would lack the padding for the icon.
        label->ensurePolished();
        // With 200 spare pixels the text is surely whole. If its ink covers the same columns at
        // the bare size hint, nothing was cut off there.
        label->resize(label->sizeHint() + QSize(200, 0));
        const auto wide = inkColumns(*label);
        label->resize(label->sizeHint());
        const auto atHint = inkColumns(*label);
        ASSERT_TRUE(wide && atHint);
        EXPECT_EQ(*atHint, *wide);
        // Takes the label out of the window before the next look is tried.
        delete label;
    }
}

TEST(ElideLabelTest, AlignmentSetLaterMovesTheText)
{
    ElideLabel label(Qt::ElideRight, nullptr);
    label.setText(QStringLiteral("short"));
    label.resize(300, 24);
    const auto left = inkColumns(label);
    label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const auto right = inkColumns(label);
    ASSERT_TRUE(left && right);
    // The short text fits in either half of the 300 pixels, so column 150 tells the two alignments
    // apart.
    EXPECT_GE(left->first, 3);
    EXPECT_LT(left->second, 150);
    EXPECT_GT(right->first, 150);
    EXPECT_LE(right->second, 300 - 2);
}

TEST(ElideTextFieldTest, IsReadOnlyAndStartsThreePixelsInside)
{
    ElideTextField field(Qt::ElideMiddle, nullptr);
    field.setText(QStringLiteral("abc"));
    EXPECT_TRUE(field.isReadOnly());
    field.resize(200, 24);
    QStyleOption option;
    option.initFrom(&field);
    // The style decides where a line edit's contents begin, so the three pixels are measured from
    // there and not from the widget's edge.
    const QRect contents
        = field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field);
    const auto columns = inkColumns(field);
    ASSERT_TRUE(columns);
    EXPECT_GE(columns->first, contents.left() + 3);
}

// What a user sees of both widgets, under the common style sheet: a path
// elided in the middle and one elided on the right, and one that fits.
TEST(ElideWidgetsGrabTest, LooksLikeTheReference)
{
    QWidget window;
    window.setObjectName(QStringLiteral("window"));
    Libraries::View::Helpers::applyStyleSheetFile(
        &window, QStringLiteral(":/Libraries/View/Styles/Common/CommonStylesheet.qss"));
    auto* layout = new QVBoxLayout(&window);
    auto* middle = new ElideTextField(Qt::ElideMiddle, nullptr);
    middle->setProperty("style", QStringLiteral("readOnlyLineEdit"));
    middle->setText(longText);
    auto* right = new ElideLabel(Qt::ElideRight, nullptr);
    right->setProperty("style", QStringLiteral("textLabel"));
    right->setText(longText);
    auto* fits = new ElideLabel(Qt::ElideRight, nullptr);
    fits->setText(QStringLiteral("Fits"));
    layout->addWidget(middle);
    layout->addWidget(right);
    layout->addWidget(fits);
    // A fixed size keeps the picture's dimensions independent of the size hints; 180 pixels are
    // too few for the path.
    window.setFixedSize(180, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QFontMetrics metrics(middle->font());
    // Guards the premise: if the path fitted the field, the picture would show no elision.
    EXPECT_GT(metrics.horizontalAdvance(longText), middle->width());
    // An empty text means that the window matches the reference.
    const QString failure
        = ViewTestTools::compareWithReference(&window, QStringLiteral("ElideWidgets"));
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}

} // namespace
