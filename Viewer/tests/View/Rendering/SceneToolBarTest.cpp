// The application's scene toolbar: the texture groups placed between the
// progress text and the exposure with the exposure group's gaps, the hidden
// scene name, the logarithmic scale and the wrapping rotation with their
// spin boxes, and the write-back that leaves the slider being moved alone.
#include <Viewer/View/Rendering/SceneToolBar.h>

#include <Libraries/View/Widgets/DoubleSlider.h>
#include <Libraries/View/Widgets/IncompressiblePushButton.h>
#include <Libraries/View/Widgets/LogarithmicSlider.h>
#include <Libraries/View/Widgets/ShrinkBox.h>
#include <Libraries/View/Widgets/ToolBarOverflow.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <numbers>

using Vistrel::Viewer::View::Rendering::SceneToolBar;

namespace {

// The widget's column in the grid, or -1 when the grid does not hold it: indexOf then returns a
// negative index and the initial value stays.
int columnOf(QGridLayout* grid, QWidget* widget)
{
    const int index = grid->indexOf(widget);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    if (index >= 0)
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return column;
}

// The text of the label in row 0 of the column. An empty cell or a widget of another kind gives an
// empty string, so a comparison fails instead of crashing.
QString labelTextAt(QGridLayout* grid, int column)
{
    QLayoutItem* item = grid->itemAtPosition(0, column);
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    return label ? label->text() : QString();
}

} // namespace

TEST(SceneToolBar, TextureGroupsStandBeforeTheExposureWithItsGapsAndTheNameStaysHidden)
{
    SceneToolBar bar;
    auto* grid = qobject_cast<QGridLayout*>(bar.layout());
    ASSERT_NE(grid, nullptr);
    // The sliders' columns anchor the checks; labels, gaps and fields are looked up relative to
    // them. A slider missing from the grid would give -1 and fail the order checks, since 6 is not
    // less than -1 - 2.
    const int scale = columnOf(grid, bar.textureScaleSlider());
    const int rotation = columnOf(grid, bar.textureRotationSlider());
    const int exposure = columnOf(grid, bar.exposureSlider());
    const int progress = 6;

    // Label, gap, slider, gap, spin box, for each group in this order.
    EXPECT_LT(progress, scale - 2);
    EXPECT_LT(scale, rotation);
    EXPECT_LT(rotation, exposure);
    EXPECT_EQ(labelTextAt(grid, scale - 2), QStringLiteral("Texture Scale:"));
    EXPECT_EQ(labelTextAt(grid, rotation - 2), QStringLiteral("Texture Rotation:"));
    EXPECT_EQ(labelTextAt(grid, exposure - 2), QStringLiteral("Exposure:"));
    EXPECT_EQ(columnOf(grid, bar.textureScaleSpinBox()), scale + 2);
    EXPECT_EQ(columnOf(grid, bar.textureRotationSpinBox()), rotation + 2);
    // The exposure group is the measure: both texture groups must have its gaps, minimum width and
    // stretch, whatever those are. Only the gap after the spin box, three columns past the slider,
    // is held to a fixed 10.
    for (const int slider : { scale, rotation }) {
        SCOPED_TRACE(slider);
        EXPECT_EQ(grid->columnMinimumWidth(slider - 1), grid->columnMinimumWidth(exposure - 1));
        EXPECT_EQ(grid->columnMinimumWidth(slider), grid->columnMinimumWidth(exposure));
        EXPECT_EQ(grid->columnStretch(slider), grid->columnStretch(exposure));
        EXPECT_EQ(grid->columnMinimumWidth(slider + 1), grid->columnMinimumWidth(exposure + 1));
        EXPECT_EQ(grid->columnMinimumWidth(slider + 3), 10);
    }
    // Without this, the equal widths checked in the loop could all be zero.
    EXPECT_GT(grid->columnMinimumWidth(exposure), 0);
    EXPECT_EQ(bar.textureScaleSlider()->maximumWidth(), bar.exposureSlider()->maximumWidth());
    EXPECT_EQ(bar.textureRotationSlider()->maximumWidth(), bar.exposureSlider()->maximumWidth());

    // The spin boxes' look and the starting values.
    EXPECT_EQ(bar.textureScaleSpinBox()->suffix(), QStringLiteral(" mm"));
    EXPECT_EQ(bar.textureScaleSpinBox()->decimals(), 2);
    EXPECT_DOUBLE_EQ(bar.textureScaleSpinBox()->singleStep(), 0.01);
    EXPECT_EQ(bar.textureRotationSpinBox()->suffix(), QString::fromUtf8("\u00B0"));
    EXPECT_EQ(bar.textureRotationSpinBox()->decimals(), 1);
    EXPECT_TRUE(bar.textureRotationSpinBox()->wrapping());
    EXPECT_FALSE(bar.textureScaleSpinBox()->wrapping());
    for (QDoubleSpinBox* box : { bar.textureScaleSpinBox(), bar.textureRotationSpinBox() }) {
        EXPECT_TRUE(box->isAccelerated());
        EXPECT_EQ(box->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    }
    EXPECT_DOUBLE_EQ(bar.textureScale(), 1.0);
    EXPECT_DOUBLE_EQ(bar.textureRotation(), 0.0);
    // The lower limit has to stay above zero, because a logarithmic slider has no position for 0.
    // From 0.1 to 1000 it spans four powers of ten.
    EXPECT_DOUBLE_EQ(bar.textureScaleSpinBox()->minimum(), 0.1);
    EXPECT_DOUBLE_EQ(bar.textureScaleSpinBox()->maximum(), 1000.0);
    EXPECT_DOUBLE_EQ(bar.textureRotationSpinBox()->minimum(), -180.0);
    EXPECT_DOUBLE_EQ(bar.textureRotationSpinBox()->maximum(), 180.0);

    // The scene's name, column 2, is never shown.
    QWidget* nameLabel = grid->itemAtPosition(0, 2)->widget();
    ASSERT_NE(nameLabel, nullptr);
    // The name is set and the bar shown before the check, because any child of a window not yet
    // shown counts as invisible. The two texture controls checked below confirm that the bar's
    // other children do appear.
    bar.setSceneName(QStringLiteral("Sphere Study"));
    bar.resize(1100, 40);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_FALSE(nameLabel->isVisible());
    EXPECT_EQ(grid->columnMinimumWidth(1), 2);
    EXPECT_TRUE(bar.textureScaleSlider()->isVisible());
    EXPECT_TRUE(bar.textureRotationSpinBox()->isVisible());
}

TEST(SceneToolBar, EveryControlIsInReachAtTheWidthTheDefaultWindowGivesIt)
{
    // As the rendering page holds it: in a frame, in a box that clips what
    // does not fit. The default window of 960 pixels leaves the page about
    // 530.
    using Libraries::View::Widgets::ShrinkBox;
    // Allocated on the heap because the widgets above take it over: the layout makes the bar a
    // child of the frame, and the frame goes into the box. The box on the stack is the top-level
    // window.
    auto* bar = new SceneToolBar();
    auto* grid = qobject_cast<QGridLayout*>(bar->layout());
    ASSERT_NE(grid, nullptr);
    // The exposure field has no accessor used here, so it is found two columns after its slider.
    // This has to happen before the bar is narrowed, since controls that do not fit move out to
    // the popup.
    QWidget* exposureField
        = grid->itemAtPosition(0, columnOf(grid, bar->exposureSlider()) + 2)->widget();
    auto* frame = new QFrame();
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(bar);
    ShrinkBox<QFrame> box(frame, QSizePolicy::Expanding, QSizePolicy::Minimum);
    box.resize(530, bar->sizeHint().height());
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // Lets pending layout events run, so the bar has settled which groups fit before anything is
    // measured.
    QApplication::processEvents();

    // True when the whole widget lies inside the box. Visibility is not enough, since a clipped
    // widget still counts as visible. The window is compared first because mapTo needs the box to
    // be an ancestor of the widget, which it is not for a control in the popup.
    const auto inBox = [&box](QWidget* widget) {
        return widget->isVisible() && widget->window() == &box
            && box.rect().contains(QRect(widget->mapTo(&box, QPoint(0, 0)), widget->size()));
    };
    QToolButton* extension = bar->overflow()->extensionButton();
    ASSERT_TRUE(inBox(extension)) << "the controls do not fit: the extension button shows";
    EXPECT_TRUE(inBox(bar->menuButton()));
    // The popup has to be open before the loop, as the controls moved into it are visible only
    // while it is shown.
    extension->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar->overflow()->popup()));
    const std::initializer_list<std::pair<const char*, QWidget*>> controls {
        { "scale slider", bar->textureScaleSlider() },
        { "scale field", bar->textureScaleSpinBox() },
        { "rotation slider", bar->textureRotationSlider() },
        { "rotation field", bar->textureRotationSpinBox() },
        { "exposure slider", bar->exposureSlider() },
        { "exposure field", exposureField },
    };
    for (const auto& [name, control] : controls) {
        SCOPED_TRACE(name);
        ASSERT_NE(control, nullptr);
        // A control is in reach in one of two places: wholly inside the box, or visible in the
        // overflow popup.
        EXPECT_TRUE(inBox(control)
            || (control->isVisible() && control->window() == bar->overflow()->popup()));
    }
    // Together these two checks show the order of removal: at 530 pixels the exposure has left the
    // bar while the texture scale is still in it.
    EXPECT_FALSE(inBox(bar->exposureSlider())) << "the rightmost group left first";
    EXPECT_TRUE(inBox(bar->textureScaleSlider()));
}

TEST(SceneToolBar, SpinBoxEditsMoveTheirSlidersAndSignalOnce)
{
    SceneToolBar bar;
    QSignalSpy scaleChanges(&bar, &SceneToolBar::textureScaleChanged);
    QSignalSpy rotationChanges(&bar, &SceneToolBar::textureRotationChanged);

    // Typed into the scale box: the logarithmic slider takes the position
    // of 500.
    bar.textureScaleSpinBox()->setValue(500.0);
    EXPECT_EQ(scaleChanges.count(), 1);
    EXPECT_EQ(rotationChanges.count(), 0);
    EXPECT_EQ(
        bar.textureScaleSlider()->value(), bar.textureScaleSlider()->positionFromValue(500.0));
    // The slider holds whole positions, so the value read back may be slightly off. The tolerance
    // is relative: at 500 it allows 0.005.
    EXPECT_NEAR(bar.textureScale(), 500.0, 500.0 * 1e-5);

    // The rotation box wraps from 180 to -180; its value reads in radians.
    bar.textureRotationSpinBox()->setValue(179.9);
    EXPECT_EQ(rotationChanges.count(), 1);
    // The first step from 179.9 ends at the maximum, and only the second passes it and wraps to
    // the minimum.
    bar.textureRotationSpinBox()->stepBy(1);
    EXPECT_DOUBLE_EQ(bar.textureRotationSpinBox()->value(), 180.0);
    bar.textureRotationSpinBox()->stepBy(1);
    EXPECT_DOUBLE_EQ(bar.textureRotationSpinBox()->value(), -180.0);
    EXPECT_NEAR(bar.textureRotation(), -std::numbers::pi, 1e-9);
    // One signal each for 179.9, 180 and -180. The last two are the same direction but different
    // values, so the wrap is signalled as well.
    EXPECT_EQ(rotationChanges.count(), 3);

    // Values set by the program signal nothing.
    bar.setTextureScale(2.0);
    // The bar takes radians and the box shows degrees: pi / 2 becomes 90.
    bar.setTextureRotation(std::numbers::pi / 2.0);
    EXPECT_NEAR(bar.textureScale(), 2.0, 1e-5);
    EXPECT_DOUBLE_EQ(bar.textureScaleSpinBox()->value(), 2.0);
    EXPECT_NEAR(bar.textureRotationSpinBox()->value(), 90.0, 1e-9);
    // Unchanged from before the two setters, although both boxes now show new values.
    EXPECT_EQ(scaleChanges.count(), 1);
    EXPECT_EQ(rotationChanges.count(), 3);

    // Only the four texture controls are switched; the exposure stays usable, as checked below.
    bar.setTextureControlsEnabled(false);
    for (QWidget* widget : std::initializer_list<QWidget*> { bar.textureScaleSlider(),
             bar.textureScaleSpinBox(), bar.textureRotationSlider(), bar.textureRotationSpinBox() })
        EXPECT_FALSE(widget->isEnabled());
    EXPECT_TRUE(bar.exposureSlider()->isEnabled());
    bar.setTextureControlsEnabled(true);
    EXPECT_TRUE(bar.textureRotationSpinBox()->isEnabled());
}

TEST(SceneToolBar, TheWriteBackDuringAChangeLeavesTheMovingSliderAlone)
{
    SceneToolBar bar;
    // What the rendering view does within the emission: it writes the
    // objects' new means into both controls.
    const auto writeBack = [&bar] {
        // Connected to both signals, so it runs inside whichever emission is under way. The
        // setters signal nothing themselves, so it does not call itself again.
        bar.setTextureScale(7.0);
        bar.setTextureRotation(0.5);
    };
    QObject::connect(&bar, &SceneToolBar::textureScaleChanged, writeBack);
    QObject::connect(&bar, &SceneToolBar::textureRotationChanged, writeBack);

    auto* scale = bar.textureScaleSlider();
    scale->setValue(scale->positionFromValue(3.0));
    // The write-back asked for 7 during this very emission. Reading 3 shows that the setter
    // skipped the control whose change was being signalled.
    EXPECT_NEAR(bar.textureScale(), 3.0, 1e-5) << "the dragged slider keeps the user's value";
    // The tolerance leaves room for the box's single decimal: 0.5 radians are about 28.648
    // degrees, and 28.6 degrees differ from that by about 0.0008 radians.
    EXPECT_NEAR(bar.textureRotation(), 0.5, 1e-3) << "the other slider follows the objects";

    auto* rotation = bar.textureRotationSlider();
    rotation->setValue(rotation->positionFromValue(-45.0));
    // Now the roles are exchanged: the rotation is the one being moved and keeps -45 degrees,
    // while the scale takes the written 7.
    EXPECT_NEAR(bar.textureRotation(), -std::numbers::pi / 4.0, 1e-6);
    EXPECT_NEAR(bar.textureScale(), 7.0, 1e-4);

    // Outside an emission both follow.
    writeBack();
    // With no signal being emitted neither control is held back, so the rotation gives up its -45
    // degrees too.
    EXPECT_NEAR(bar.textureScale(), 7.0, 1e-4);
    EXPECT_NEAR(bar.textureRotation(), 0.5, 1e-3);
}

TEST(SceneToolBar, DraggingTheRotationPastItsRightEndContinuesFromTheLeft)
{
    SceneToolBar bar;
    // The slider needs its laid-out width, because all mouse positions below are fractions of it.
    bar.resize(1100, 40);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    auto* slider = bar.textureRotationSlider();
    EXPECT_FALSE(bar.textureScaleSlider()->wrapAround()) << "a scale has ends";
    QSignalSpy changes(&bar, &SceneToolBar::textureRotationChanged);
    // Sends the event straight to the slider, so x may lie beyond its edge, as it does when a
    // pressed mouse leaves the widget. By Qt's convention a move names no button of its own and
    // reports the held ones only in the button state.
    const auto send = [slider](QEvent::Type type, double x, Qt::MouseButtons buttons) {
        const QPointF local(x, slider->height() / 2.0);
        QMouseEvent event(type, local, slider->mapToGlobal(local.toPoint()),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(slider, &event);
    };
    // From the handle in the middle (0) to a quarter width past the right
    // end, in steps as a hand drags: a quarter of the range from the left.
    const double middle = slider->width() / 2.0;
    // The overshoot of 0.25 widths continues from the left: -180 + 0.25 * 360 = -90 degrees.
    const double end = 1.25 * slider->width();
    send(QEvent::MouseButtonPress, middle, Qt::LeftButton);
    for (int step = 1; step <= 8; ++step)
        send(QEvent::MouseMove, middle + (end - middle) * step / 8.0, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, end, Qt::NoButton);
    // The wide tolerance allows for the handle's width and the margins, which keep the slider's
    // track from matching the widget's width exactly.
    EXPECT_NEAR(slider->doubleValue(), -90.0, 20.0);
    // The slider counts in degrees and the bar answers in radians, so both have to describe the
    // same angle after the wrap.
    EXPECT_NEAR(bar.textureRotation(), slider->doubleValue() * std::numbers::pi / 180.0, 1e-9);
    EXPECT_GT(changes.count(), 0);
}
