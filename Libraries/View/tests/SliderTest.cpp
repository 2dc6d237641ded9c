/*
 * These tests pin down sliders that keep a real value as an integer QSlider position, and the spin
 * boxes that show the same value. DoubleSlider counts in thousandths, LogarithmicSlider in
 * millionths of the natural logarithm, and IntegerSlider uses the number itself. A change made on
 * one side must reach the other without echoing back, so signal spies count the emissions as well
 * as checking the values. Each test builds its own widgets, and those that use the mouse or grab
 * an image first wait until their window is exposed.
 */
#include "ViewTestTools.h"

#include <Libraries/View/Helpers/GridBuilders.h>
#include <Libraries/View/Helpers/StyleSheets.h>
#include <Libraries/View/Widgets/DoubleSlider.h>
#include <Libraries/View/Widgets/IntegerSlider.h>
#include <Libraries/View/Widgets/LogarithmicSlider.h>
#include <Libraries/View/Widgets/RoundedDoubleSpinBox.h>

#include <boost/math/policies/error_handling.hpp>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace Libraries::View::Widgets;

namespace {

struct PositionCase {
    double value;
    int position;
};

// The conversion scales by 1000 and rounds halves outwards: 0.0025 gives 2.5 and so 3, while
// -0.0015 gives -1.5 and so -2. It does not clamp to the slider's range of 0 to 2: 2.5e9 is
// limited only by what an int can hold. Infinities give 0 like NaN, not the largest or smallest
// int.
TEST(DoubleSliderTest, PositionsRoundHalfAwayFromZeroAndSaturate)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const PositionCase cases[] = {
        { 0.0015, 2 },
        { -0.0015, -2 },
        { 0.0004, 0 },
        { -0.0004, 0 },
        { 0.0025, 3 },
        { 1.0, 1000 },
        { 2.5e9, std::numeric_limits<int>::max() },
        { -2.5e9, std::numeric_limits<int>::min() },
        { nan, 0 },
        { infinity, 0 },
        { -infinity, 0 },
    };
    DoubleSlider slider(0.0, 2.0, 0.01, 0.1, 1.0, Qt::Horizontal);
    for (const PositionCase& c : cases)
        EXPECT_EQ(slider.positionFromValue(c.value), c.position) << "value " << c.value;
}

TEST(DoubleSliderTest, ExposureSliderPositionsAndItsSpinBox)
{
    // The arguments are minimum, maximum, single step, page step, value and orientation. All the
    // numbers are in value units and get scaled by 1000, so the step 0.01 becomes 10 positions.
    DoubleSlider slider(0.0, 2.0, 0.01, 0.1, 1.0, Qt::Horizontal);
    EXPECT_EQ(slider.minimum(), 0);
    EXPECT_EQ(slider.maximum(), 2000);
    EXPECT_EQ(slider.singleStep(), 10);
    EXPECT_EQ(slider.pageStep(), 100);
    EXPECT_EQ(slider.value(), 1000);
    EXPECT_EQ(slider.minimumHeight(), 16);

    // The test owns the box. Being declared after the slider it is destroyed first, so the slider
    // outlives the box connected to it.
    std::unique_ptr<QDoubleSpinBox> spinBox(slider.createSpinBox(2, QString(), true));
    EXPECT_NE(dynamic_cast<RoundedDoubleSpinBox*>(spinBox.get()), nullptr);
    EXPECT_EQ(spinBox->text(), QStringLiteral("1.00"));
    EXPECT_DOUBLE_EQ(spinBox->minimum(), 0.0);
    EXPECT_DOUBLE_EQ(spinBox->maximum(), 2.0);
    EXPECT_DOUBLE_EQ(spinBox->singleStep(), 0.01);
    EXPECT_EQ(spinBox->alignment(), Qt::AlignCenter);

    // The arguments are decimals, suffix and whether to use the rounded class. One decimal and the
    // suffix turn 1.0 into "1.0 EV".
    std::unique_ptr<QDoubleSpinBox> plain(slider.createSpinBox(1, QStringLiteral(" EV"), false));
    EXPECT_EQ(dynamic_cast<RoundedDoubleSpinBox*>(plain.get()), nullptr);
    EXPECT_EQ(plain->text(), QStringLiteral("1.0 EV"));
}

// 0.1234 scales to 123.4 and lands on position 123, so listeners get 0.123. The box must keep the
// finer 0.1234, because writing the slider's value back would change the text under the user's
// cursor.
TEST(DoubleSliderTest, TypedValueMovesTheSliderOnceAndStaysAsTyped)
{
    DoubleSlider slider(0.0, 2.0, 0.01, 0.1, 1.0, Qt::Horizontal);
    std::unique_ptr<QDoubleSpinBox> spinBox(slider.createSpinBox(4, QString(), true));
    QSignalSpy changes(&slider, qOverload<double>(&DoubleSlider::sliderValueChanged));

    // The whole number arrives at once, as a paste does.
    QLineEdit* editor = spinBox->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // With everything selected, the insert replaces the old text in a single edit. Typing key by
    // key would pass through values such as 0.1 and 0.12 and emit for them too.
    editor->selectAll();
    editor->insert(QStringLiteral("0.1234"));

    EXPECT_EQ(slider.value(), 123);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_DOUBLE_EQ(changes.at(0).at(0).toDouble(), 0.123);
    EXPECT_DOUBLE_EQ(spinBox->value(), 0.1234);
}

// The right arrow adds the single step, from 1000 to 1010 or 1.01, and Page Up adds 100 more for
// 1.11. The box follows without emitting its own valueChanged, so the update cannot travel back to
// the slider.
TEST(DoubleSliderTest, EachSliderMoveEmitsOnceQuantisedAndUpdatesTheSpinBox)
{
    DoubleSlider slider(0.0, 2.0, 0.01, 0.1, 1.0, Qt::Horizontal);
    std::unique_ptr<QDoubleSpinBox> spinBox(slider.createSpinBox(2, QString(), false));
    QSignalSpy changes(&slider, qOverload<double>(&DoubleSlider::sliderValueChanged));
    QSignalSpy boxChanges(spinBox.get(), qOverload<double>(&QDoubleSpinBox::valueChanged));

    QTest::keyClick(&slider, Qt::Key_Right);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_DOUBLE_EQ(changes.at(0).at(0).toDouble(), 1.01);
    EXPECT_DOUBLE_EQ(spinBox->value(), 1.01);
    EXPECT_EQ(boxChanges.count(), 0);

    QTest::keyClick(&slider, Qt::Key_PageUp);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_DOUBLE_EQ(changes.at(1).at(0).toDouble(), 1.11);
}

// One drag and the value it should end on. A clamped drag must hit the limit exactly, hence
// tolerance 0. Elsewhere the handle's width keeps pixels from mapping exactly to degrees, so 12
// degrees of play are allowed.
struct DragCase {
    bool wrapAround;
    double endFraction; // where the drag ends, in slider widths from the left edge
    double expected; // degrees
    double tolerance;
};

/// Drags the rotation slider's handle from its middle position to
/// `endFraction` of the width; returns the value reached.
double dragRotationSlider(bool wrapAround, double endFraction)
{
    DoubleSlider slider(-180.0, 180.0, 0.1, 15.0, 0.0, Qt::Horizontal);
    slider.setWrapAround(wrapAround);
    slider.setFixedSize(400, 24);
    slider.show();
    // This has to be EXPECT, since the ASSERT macros return without a value and do not compile in
    // a function that returns double.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&slider));
    // Events go straight to the slider, so positions outside its area arrive too. A move names no
    // button as its cause but still lists the held one; without that the slider would not take it
    // as a drag.
    const auto send = [&slider](QEvent::Type type, double x, Qt::MouseButtons buttons) {
        const QPointF local(x, slider.height() / 2.0);
        QMouseEvent event(type, local, slider.mapToGlobal(local.toPoint()),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&slider, &event);
    };
    // The value 0 is the middle of -180 to 180, so the handle sits here. A press beside the handle
    // would not start a drag of it.
    const double middle = slider.width() / 2.0;
    send(QEvent::MouseButtonPress, middle, Qt::LeftButton);
    // In steps, as a hand drags, so the path crosses the end.
    const double end = endFraction * slider.width();
    // For an end at 1.25 widths the pointer goes from 200 to 500 in steps of 37.5 pixels and
    // leaves the 400 pixel slider between the fifth step (387.5) and the sixth (425).
    for (int step = 1; step <= 8; ++step)
        send(QEvent::MouseMove, middle + (end - middle) * step / 8.0, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, end, Qt::NoButton);
    return slider.doubleValue();
}

TEST(DoubleSliderTest, WrapAroundDragContinuesFromTheOtherEnd)
{
    // Past the right end a quarter width: clamped at 180, or wrapped to a
    // quarter of the range (-90); likewise past the left end. Inside the
    // slider both modes agree.
    const DragCase cases[] = {
        { false, 0.75, 90.0, 12.0 },
        { true, 0.75, 90.0, 12.0 },
        { false, 1.25, 180.0, 0.0 },
        { true, 1.25, -90.0, 12.0 },
        { false, -0.25, -180.0, 0.0 },
        { true, -0.25, 90.0, 12.0 },
    };
    // Each case drags a new slider, so no state carries over. Unclamped, a fraction f stands for f
    // * 360 - 180 degrees: 0.75 gives 90, and 1.25 gives 270, which wraps to -90.
    for (const DragCase& c : cases)
        EXPECT_NEAR(dragRotationSlider(c.wrapAround, c.endFraction), c.expected, c.tolerance)
            << "wrap " << c.wrapAround << ", end at " << c.endFraction << " widths";
}

// Setting 0.5678 rounds to position 568. The box with four decimals shows the value as given,
// while doubleValue() reads back from the position and returns 0.568.
TEST(DoubleSliderTest, SilentSettersEmitNothing)
{
    DoubleSlider slider(0.0, 2.0, 0.01, 0.1, 1.0, Qt::Horizontal);
    std::unique_ptr<QDoubleSpinBox> spinBox(slider.createSpinBox(4, QString(), true));
    QSignalSpy changes(&slider, qOverload<double>(&DoubleSlider::sliderValueChanged));
    // QSlider's own signal is watched as well, since code connected to the base class must not
    // hear of a silent change either.
    QSignalSpy positions(&slider, &QSlider::valueChanged);
    QSignalSpy boxChanges(spinBox.get(), qOverload<double>(&QDoubleSpinBox::valueChanged));

    slider.setDoubleValue(0.5678);
    EXPECT_EQ(slider.value(), 568);
    EXPECT_DOUBLE_EQ(spinBox->value(), 0.5678);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 0.568);
    EXPECT_EQ(changes.count() + positions.count() + boxChanges.count(), 0);

    IntegerSlider integerSlider(0, 10, 1, 5, 3, Qt::Horizontal);
    QSignalSpy integerChanges(&integerSlider, qOverload<int>(&IntegerSlider::sliderValueChanged));
    QSignalSpy integerPositions(&integerSlider, &QSlider::valueChanged);
    integerSlider.setValueSilently(7);
    EXPECT_EQ(integerSlider.integerValue(), 7);
    EXPECT_EQ(integerChanges.count() + integerPositions.count(), 0);
}

// The box exists before the limits change, so the setters have to pass them on rather than rely on
// its creation. The value 1.0 lies inside the new range and needs no clamping.
TEST(DoubleSliderTest, RangeSettersReachTheSpinBox)
{
    DoubleSlider slider(0.0, 2.0, 0.01, 0.1, 1.0, Qt::Horizontal);
    std::unique_ptr<QDoubleSpinBox> spinBox(slider.createSpinBox(3, QString(), false));
    slider.setMinimumValue(0.25);
    slider.setMaximumValue(1.5);
    EXPECT_EQ(slider.minimum(), 250);
    EXPECT_EQ(slider.maximum(), 1500);
    EXPECT_DOUBLE_EQ(spinBox->minimum(), 0.25);
    EXPECT_DOUBLE_EQ(spinBox->maximum(), 1.5);
}

TEST(DoubleSliderTest, CheckBoxStateEnablesSliderAndSpinBox)
{
    DoubleSlider slider(0.0, 2.0, 0.01, 0.1, 1.0, Qt::Horizontal);
    std::unique_ptr<QDoubleSpinBox> spinBox(slider.createSpinBox(2, QString(), true));
    QCheckBox checkBox;
    // A connection by SIGNAL and SLOT strings is resolved at run time, so a renamed slot would
    // still compile and only show up in this result.
    ASSERT_TRUE(QObject::connect(
        &checkBox, SIGNAL(stateChanged(int)), &slider, SLOT(onCheckBoxStateChanged(int))));

    // A new check box is unchecked, and setChecked(false) on it would emit nothing. Checking it
    // first makes the next line a real change.
    checkBox.setChecked(true);
    checkBox.setChecked(false);
    EXPECT_FALSE(slider.isEnabled());
    EXPECT_FALSE(spinBox->isEnabled());
    checkBox.setChecked(true);
    EXPECT_TRUE(slider.isEnabled());
    EXPECT_TRUE(spinBox->isEnabled());
}

// Positions are the values themselves, negative ones included. On a vertical slider the up key
// adds the single step, here from 0 to 1.
TEST(IntegerSliderTest, OneChangeGivesOneSignal)
{
    IntegerSlider slider(-5, 5, 1, 2, 0, Qt::Vertical);
    EXPECT_EQ(slider.orientation(), Qt::Vertical);
    EXPECT_EQ(slider.minimum(), -5);
    EXPECT_EQ(slider.pageStep(), 2);
    EXPECT_EQ(slider.minimumHeight(), 16);
    QSignalSpy changes(&slider, qOverload<int>(&IntegerSlider::sliderValueChanged));
    QTest::keyClick(&slider, Qt::Key_Up);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), 1);
    EXPECT_EQ(slider.integerValue(), 1);
}

TEST(LogarithmicSliderTest, PositionsAreScaledLogarithmsAndStepsAreRatios)
{
    LogarithmicSlider slider(0.1, 1000.0, 1.0, 1.2, 1.0, Qt::Horizontal);
    EXPECT_EQ(slider.minimum(), -2302585);
    EXPECT_EQ(slider.maximum(), 6907755);
    EXPECT_EQ(slider.minimum(), std::lround(std::log(0.1) * 1e6));
    EXPECT_EQ(slider.maximum(), std::lround(std::log(1000.0) * 1e6));
    EXPECT_EQ(slider.singleStep(), 0);
    EXPECT_EQ(slider.pageStep(), 182322);
    EXPECT_EQ(slider.value(), 0);
    EXPECT_EQ(slider.minimumHeight(), 16);

    // Rounding the end positions to whole numbers moves them slightly inwards: the maximum
    // converts back to about 999.9997. Results must never leave the range, so positions 1000
    // beyond either end give the exact limits.
    const double top = slider.valueFromPosition(slider.maximum());
    EXPECT_LE(top, 1000.0);
    EXPECT_GT(top, 999.99);
    EXPECT_GE(slider.valueFromPosition(slider.minimum()), 0.1);
    EXPECT_DOUBLE_EQ(slider.valueFromPosition(slider.maximum() + 1000), 1000.0);
    EXPECT_DOUBLE_EQ(slider.valueFromPosition(slider.minimum() - 1000), 0.1);
}

// Zero, negative numbers, NaN and infinity have no finite logarithm. Unlike DoubleSlider, which
// answers 0 for NaN and infinity, this class throws, so callers must check or catch.
TEST(LogarithmicSliderTest, ValuesThatAreNotPositiveAndFiniteRaiseTheRoundingError)
{
    LogarithmicSlider slider(0.1, 1000.0, 1.0, 1.2, 1.0, Qt::Horizontal);
    const double values[] = { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity() };
    for (const double value : values)
        EXPECT_THROW(slider.positionFromValue(value), boost::math::rounding_error)
            << "value " << value;
}

// One page from position 0 is 182322, which converts back to about 1.2000005; the tolerance covers
// that rounding. The signal spied on is the one inherited from DoubleSlider.
TEST(LogarithmicSliderTest, EachPositionChangeEmitsOnce)
{
    LogarithmicSlider slider(0.1, 1000.0, 1.0, 1.2, 1.0, Qt::Horizontal);
    QSignalSpy changes(&slider, qOverload<double>(&DoubleSlider::sliderValueChanged));
    QTest::keyClick(&slider, Qt::Key_PageUp);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_NEAR(changes.at(0).at(0).toDouble(), 1.2, 1e-6);
}

// Asks the box's current style where the up arrow is, in the box's own coordinates, so the click
// test does not depend on one platform's layout.
QRect upArrowRect(QDoubleSpinBox& box)
{
    QStyleOptionSpinBox option;
    option.initFrom(&box);
    option.subControls = QStyle::SC_All;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.frame = true;
    return box.style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, &box);
}

TEST(RoundedDoubleSpinBoxTest, IsWiderThanAPlainSpinBox)
{
    RoundedDoubleSpinBox rounded;
    QDoubleSpinBox plain;
    // Equal range, decimals and value leave the class as the only cause of a different size hint.
    // The cast gives both list elements one type, without which the list's type cannot be deduced.
    for (QDoubleSpinBox* box : { static_cast<QDoubleSpinBox*>(&rounded), &plain }) {
        box->setRange(0.0, 100.0);
        box->setDecimals(3);
        box->setValue(12.5);
    }
    EXPECT_EQ(rounded.property("style").toString(), QStringLiteral("roundedSpinBox"));
    EXPECT_EQ(rounded.sizeHint().width(), plain.sizeHint().width() + 20);
    EXPECT_EQ(rounded.sizeHint().height(), plain.sizeHint().height());
}

// A plain spin box reports editingFinished on Return or loss of focus. This one must also report
// it for each arrow step, by mouse or by key, so the count rises with each.
TEST(RoundedDoubleSpinBoxTest, EachArrowStepFinishesTheEdit)
{
    RoundedDoubleSpinBox box;
    box.setRange(0.0, 10.0);
    box.setSingleStep(0.5);
    box.setValue(1.0);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QSignalSpy finished(&box, &QAbstractSpinBox::editingFinished);

    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, upArrowRect(box).center());
    EXPECT_DOUBLE_EQ(box.value(), 1.5);
    EXPECT_EQ(finished.count(), 1);

    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_DOUBLE_EQ(box.value(), 1.0);
    EXPECT_EQ(finished.count(), 2);
}

// The exposure row of the rendering tool bar as a user sees it under the
// common style sheet: label, slider and the rounded spin box with its arrows
// at both ends.
TEST(SliderGrabTest, ExposureRowLooksLikeTheReference)
{
    QWidget page;
    Libraries::View::Helpers::applyStyleSheetFile(
        &page, QStringLiteral(":/Libraries/View/Styles/Common/CommonStylesheet.qss"));
    auto* grid = new QGridLayout(&page);
    Libraries::View::Helpers::addLabel(QStringLiteral("Exposure"), grid, 0, 0);
    DoubleSlider* slider
        = Libraries::View::Helpers::addDoubleSlider(0.0, 2.0, 0.01, 0.1, 1.0, grid, 0, 1);
    Libraries::View::Helpers::addSliderSpinBox(slider, 2, grid, 0, 2);
    // A fixed size keeps the grabbed image's layout from depending on the size hints of the page.
    page.setFixedSize(320, 40);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QString failure
        = ViewTestTools::compareWithReference(&page, QStringLiteral("ExposureRow"));
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}

} // namespace
