// The libQGLViewer widget shown on the test display: a core-profile frame
// without GL errors, the multisample limit and the Intel test, the error
// screen and its one fatal signal, and the target and navigation modes with
// their signals, cursors, bindings, turn and zoom limit, driven by
// synthesised mouse, wheel and key events.
#include "ViewerTestTools.h"

#include <ViewerLibrary/View/Basics/ExtendedQGLViewer.h>

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

using namespace Libraries::ViewerLibrary::View::Basics;

namespace {

/// Draws the error screen when there is one, as the scene views do.
class TestViewer : public ExtendedQGLViewer {
public:
    using ExtendedQGLViewer::ExtendedQGLViewer;

protected:
    // Without an error nothing is drawn, so a frame shows just the cleared background and its
    // pixels can be predicted.
    void draw() override
    {
        if (isErrorShown())
            drawErrorScreen();
    }
};

// Images of different formats do not compare equal in Qt, so both sides of the comparison in
// showsCursor are brought to ARGB32.
QImage cursorPicture(const char* name)
{
    return QImage(QStringLiteral(":/Libraries/View/Images/Cursors/") + QLatin1String(name)
        + QStringLiteral(".png"))
        .convertToFormat(QImage::Format_ARGB32);
}

// A missing resource file gives a null image, and so does a plain shape cursor without a pixmap.
// Without the null check those two would compare equal and the test would pass on nothing.
bool showsCursor(const QWidget& widget, const char* name)
{
    const QImage expected = cursorPicture(name);
    return !expected.isNull()
        && widget.cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32) == expected;
}

void sendModifierKey(QObject* receiver, QEvent::Type type, Qt::Key code)
{
    // Any key other than Control and Shift is taken as Alt, so callers have to pass one of these
    // three.
    const Qt::KeyboardModifier modifier = code == Qt::Key_Control ? Qt::ControlModifier
        : code == Qt::Key_Shift                                   ? Qt::ShiftModifier
                                                                  : Qt::AltModifier;
    // For a modifier key QKeyEvent::modifiers() flips that key's own bit. A Ctrl press built with
    // no modifier reports Ctrl, and a release built with Ctrl reports none.
    QKeyEvent event(type, code, type == QEvent::KeyPress ? Qt::NoModifier : modifier);
    QApplication::sendEvent(receiver, &event);
}

// Gives each test its own visible viewer of 320 x 240 with a valid context and a scene of radius
// 10 that fits the view. The pixel positions and distances in the tests rest on these numbers.
class ExtendedQGLViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_viewer = std::make_unique<TestViewer>();
        m_viewer->resize(320, 240);
        m_viewer->show();
        // A failed assertion here makes googletest skip the test body, so the tests can rely on an
        // exposed window and a context.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_viewer.get()));
        ASSERT_TRUE(m_viewer->context() && m_viewer->context()->isValid());
        // Key presses count only with the pointer over the view; the shared
        // test display's pointer is left where it is.
        m_viewer->setAttribute(Qt::WA_UnderMouse, true);
        // The radius comes before showEntireScene, which places the camera according to it. The
        // zoom limit test also counts on the 10.
        m_viewer->camera()->setSceneRadius(10.0);
        m_viewer->camera()->showEntireScene();
    }

    void mouse(QEvent::Type type, Qt::MouseButton button, const QPoint& position,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Qt reports the buttons held after the event: the pressed one during press and move, none
        // after the release of a single button.
        const Qt::MouseButtons held
            = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        // A move is not caused by a button, so its button() is NoButton and the dragged one
        // appears only among the held buttons.
        QMouseEvent event(type, position, m_viewer->mapToGlobal(position),
            type == QEvent::MouseMove ? Qt::NoButton : button, held, modifiers);
        QApplication::sendEvent(m_viewer.get(), &event);
    }

    // Sends a press, four evenly spaced moves and a release. From (160, 100) to (160, 160) the
    // moves reach y = 115, 130, 145 and 160, so the last move already lies on the end point.
    void drag(Qt::MouseButton button, const QPoint& from, const QPoint& to,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, button, from, modifiers);
        for (int step = 1; step <= 4; ++step)
            mouse(QEvent::MouseMove, button, from + (to - from) * step / 4, modifiers);
        mouse(QEvent::MouseButtonRelease, button, to, modifiers);
    }

    /// A modifier key as X delivers it: the event carries the state before
    /// the key, and QKeyEvent::modifiers() reports the state after it.
    void key(QEvent::Type type, Qt::Key code) { sendModifierKey(m_viewer.get(), type, code); }

    // Distance from the camera to its pivot, the measure of zoom in these tests.
    double cameraDistance() const
    {
        return (m_viewer->camera()->position() - m_viewer->camera()->pivotPoint()).norm();
    }

    std::unique_ptr<TestViewer> m_viewer;
};

} // namespace

TEST_F(ExtendedQGLViewerTest, CoreProfileFrameLeavesNoGLError)
{
    // Grabbing renders a frame at once, so the checks below look at a state after initialisation
    // and one complete draw.
    const QImage frame = m_viewer->grabFramebuffer();
    // The background colour of the initialisation, cleared by preDraw.
    EXPECT_EQ(frame.pixelColor(10, 10), QColor(51, 51, 51));
    // The GL calls below need this viewer's context to be current in this thread; doneCurrent ends
    // that once the last query is made.
    m_viewer->makeCurrent();
    QOpenGLFunctions* gl = m_viewer->context()->functions();
    // Read before the other GL query, so that an error found here stems from the frame and not
    // from the test.
    EXPECT_EQ(gl->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(m_viewer->context()->format().profile(), QSurfaceFormat::CoreProfile);
    EXPECT_FALSE(m_viewer->isErrorShown()) << m_viewer->errorText().toStdString();
    // Stays 0 if the query fails, and the check for more than 0 samples then reports it.
    GLint maximumSamples = 0;
    gl->glGetIntegerv(GL_MAX_SAMPLES, &maximumSamples);
    m_viewer->doneCurrent();
    // The driver's limit capped at 8: a driver offering 4 gives 4, one offering 16 gives 8.
    EXPECT_EQ(m_viewer->maximumMultisamples(), std::min(8, static_cast<int>(maximumSamples)));
    EXPECT_GT(m_viewer->maximumMultisamples(), 0);
    // llvmpipe is no Intel renderer.
    EXPECT_FALSE(m_viewer->isIntelRenderer());
}

// The vendor text has to begin with the word, in any case. "AMD Intel" holds it later on and
// "Inte" is too short, so both are refused, as is an empty text.
TEST(ExtendedQGLViewerVendor, IntelIsRecognisedInAnyCase)
{
    const std::pair<const char*, bool> cases[]
        = { { "Intel", true }, { "intel Open Source", true }, { "INTEL Corporation", true },
              { "Inte", false }, { "Mesa", false }, { "", false }, { "AMD Intel", false } };
    for (const auto& [vendor, intel] : cases)
        EXPECT_EQ(ExtendedQGLViewer::isIntelVendor(vendor), intel) << vendor;
}

TEST(ExtendedQGLViewerVendor, InitialisationReadsTheVendorQuery)
{
    TestViewer viewer;
    // Replaces the query before the widget is shown, because the vendor is read during
    // initialisation, which happens once. Set later, it would have no effect on this viewer.
    viewer.setVendorQuery([] { return QByteArray("intel(R) Graphics"); });
    viewer.resize(64, 64);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    (void)viewer.grabFramebuffer();
    EXPECT_TRUE(viewer.isIntelRenderer());
}

// In reportError the second argument marks the error as fatal and the third asks for the detailed
// text. After the first fatal error the viewer keeps its state: later reports of either kind
// change neither the text nor the signal count.
TEST_F(ExtendedQGLViewerTest, FatalErrorShowsTheRedScreenAndSignalsOnce)
{
    QSignalSpy fatal(m_viewer.get(), &ExtendedQGLViewer::fatalError);
    m_viewer->reportError(QStringLiteral("  An internal rendering error occured.\n"), true, false);
    // Asserted rather than expected, since the next line reads the first recorded signal and must
    // not run on an empty list.
    ASSERT_EQ(fatal.count(), 1);
    // The spaces in front and the line break at the end were trimmed from the reported text.
    EXPECT_EQ(fatal.at(0).at(0).toString(), QStringLiteral("An internal rendering error occured."));
    m_viewer->reportError(QStringLiteral("later"), false, true);
    m_viewer->reportError(QStringLiteral("later still"), true, false);
    EXPECT_EQ(fatal.count(), 1);
    EXPECT_EQ(m_viewer->errorText(), QStringLiteral("An internal rendering error occured."));
    EXPECT_TRUE(m_viewer->isFatalError());

    const QImage frame = m_viewer->grabFramebuffer();
    // A single pixel near the lower right corner is compared exactly with the background red; the
    // whole picture is then compared with a stored reference.
    EXPECT_EQ(frame.pixelColor(300, 200), QColor(128, 0, 0));
    EXPECT_TRUE(matchesReference(QStringLiteral("error-screen-fatal"), frame, 24, 0.002));
}

// An error that is not fatal is shown without the signal. Its text is trimmed as well and placed
// below a fixed apology.
TEST_F(ExtendedQGLViewerTest, DetailedErrorLeadsWithTheApology)
{
    QSignalSpy fatal(m_viewer.get(), &ExtendedQGLViewer::fatalError);
    m_viewer->reportError(QStringLiteral(" broken shader \n"), false, true);
    EXPECT_EQ(fatal.count(), 0);
    EXPECT_TRUE(m_viewer->isErrorShown());
    EXPECT_FALSE(m_viewer->isFatalError());
    EXPECT_EQ(m_viewer->errorText(),
        QStringLiteral("Due to an unexpected OpenGL error, the chosen scene or material cannot be "
                       "rendered in this viewer.\nWe are sorry for the inconvenience.\n\n\n"
                       "Detailed error description:\n\nbroken shader"));
    // The headline bold, the rest after the first empty line regular.
    m_viewer->resize(720, 200);
    const QImage frame = m_viewer->grabFramebuffer();
    EXPECT_TRUE(matchesReference(QStringLiteral("error-screen-detailed"), frame, 24, 0.002));
    // Not fatal: a later error replaces it.
    m_viewer->reportError(QStringLiteral("second"), true, false);
    EXPECT_EQ(m_viewer->errorText(), QStringLiteral("second"));
    // The single signal belongs to the second report. An earlier error that was not fatal does not
    // use up the one fatal signal.
    EXPECT_EQ(fatal.count(), 1);
}

// Ctrl changes the target just while it is held: the press announces the temporary target and the
// release announces the persistent one again, each with one signal and the matching cursor.
TEST_F(ExtendedQGLViewerTest, CtrlSwapsTheTargetWithItsCursor)
{
    m_viewer->setTargetMode(TargetModeType::Camera);
    m_viewer->setNavigationMode(NavigationModeType::Roll);
    EXPECT_TRUE(showsCursor(*m_viewer, "RollCursor"));
    // Attached after the modes are set, so the signals of that preparation are not counted.
    QSignalSpy targets(m_viewer.get(), &ExtendedQGLViewer::targetModeChanged);
    key(QEvent::KeyPress, Qt::Key_Control);
    ASSERT_EQ(targets.count(), 1);
    EXPECT_EQ(targets.at(0).at(0).value<TargetModeType>(), TargetModeType::Object);
    EXPECT_TRUE(showsCursor(*m_viewer, "RollObjectCursor"));
    key(QEvent::KeyRelease, Qt::Key_Control);
    ASSERT_EQ(targets.count(), 2);
    EXPECT_EQ(targets.at(1).at(0).value<TargetModeType>(), TargetModeType::Camera);
    EXPECT_TRUE(showsCursor(*m_viewer, "RollCursor"));
}

// Ctrl turns Camera and PointLight into Object, and Object and None into Camera. In the last two
// rows the navigation mode has no use for a target, so Ctrl leaves it as it is.
TEST_F(ExtendedQGLViewerTest, TemporaryTargetsFollowThePersistentOne)
{
    struct Case {
        TargetModeType target;
        NavigationModeType navigation;
        TargetModeType withCtrl;
        // Null stands for the plain arrow, which has no picture to compare with.
        const char* cursor;
    };
    const Case cases[] = {
        { TargetModeType::Camera, NavigationModeType::Move, TargetModeType::Object,
            "MoveObjectCursor" },
        { TargetModeType::PointLight, NavigationModeType::Turn, TargetModeType::Object,
            "TurnObjectCursor" },
        { TargetModeType::Object, NavigationModeType::Roll, TargetModeType::Camera, "RollCursor" },
        { TargetModeType::None, NavigationModeType::Move, TargetModeType::Camera, "MoveCursor" },
        // Selecting and setting the centre take no target.
        { TargetModeType::Camera, NavigationModeType::Select, TargetModeType::Camera, nullptr },
        { TargetModeType::Object, NavigationModeType::SetCenter, TargetModeType::Object,
            "SetCenterCursor" },
    };
    // One viewer goes through all rows, so each row has to end with the release; a key still held
    // would distort the next row.
    for (const Case& c : cases) {
        m_viewer->setTargetMode(c.target);
        m_viewer->setNavigationMode(c.navigation);
        key(QEvent::KeyPress, Qt::Key_Control);
        EXPECT_EQ(m_viewer->effectiveTargetMode(), c.withCtrl);
        if (c.cursor)
            EXPECT_TRUE(showsCursor(*m_viewer, c.cursor)) << c.cursor;
        else
            EXPECT_EQ(m_viewer->cursor().shape(), Qt::ArrowCursor);
        key(QEvent::KeyRelease, Qt::Key_Control);
        // The persistent target is untouched by the temporary one, even where it was None.
        EXPECT_EQ(m_viewer->effectiveTargetMode(), c.target);
    }
}

// Shift and Alt replace the navigation mode while held, as Ctrl does with the target.
TEST_F(ExtendedQGLViewerTest, ShiftTurnsAndAltSelects)
{
    m_viewer->setTargetMode(TargetModeType::Camera);
    m_viewer->setNavigationMode(NavigationModeType::Roll);
    QSignalSpy modes(m_viewer.get(), &ExtendedQGLViewer::navigationModeChanged);
    key(QEvent::KeyPress, Qt::Key_Shift);
    EXPECT_EQ(m_viewer->effectiveNavigationMode(), NavigationModeType::Turn);
    EXPECT_TRUE(showsCursor(*m_viewer, "TurnCursor"));
    key(QEvent::KeyRelease, Qt::Key_Shift);
    key(QEvent::KeyPress, Qt::Key_Alt);
    EXPECT_EQ(m_viewer->effectiveNavigationMode(), NavigationModeType::Select);
    EXPECT_EQ(m_viewer->cursor().shape(), Qt::ArrowCursor);
    key(QEvent::KeyRelease, Qt::Key_Alt);
    // Two signals for each key, in the order Turn, Roll, Select, Roll, so index 3 is the return
    // after Alt.
    ASSERT_EQ(modes.count(), 4);
    EXPECT_EQ(modes.at(3).at(0).value<NavigationModeType>(), NavigationModeType::Roll);
}

// The press of the right button switches to Move at once, before the pointer has moved, and the
// release restores the mode that was set.
TEST_F(ExtendedQGLViewerTest, RightDragMovesAndTheModeReturnsAfterwards)
{
    m_viewer->setTargetMode(TargetModeType::Camera);
    m_viewer->setNavigationMode(NavigationModeType::Roll);
    QSignalSpy modes(m_viewer.get(), &ExtendedQGLViewer::navigationModeChanged);
    const qglviewer::Vec before = m_viewer->camera()->position();
    mouse(QEvent::MouseButtonPress, Qt::RightButton, QPoint(100, 100));
    EXPECT_EQ(m_viewer->effectiveNavigationMode(), NavigationModeType::Move);
    EXPECT_TRUE(showsCursor(*m_viewer, "MoveCursor"));
    mouse(QEvent::MouseMove, Qt::RightButton, QPoint(140, 100));
    mouse(QEvent::MouseButtonRelease, Qt::RightButton, QPoint(140, 100));
    // Checks that the 40 pixel drag shifted the camera at all; neither amount nor direction is
    // fixed here.
    EXPECT_GT((m_viewer->camera()->position() - before).norm(), 1e-3) << "the camera translated";
    ASSERT_EQ(modes.count(), 2);
    EXPECT_EQ(modes.at(0).at(0).value<NavigationModeType>(), NavigationModeType::Move);
    EXPECT_EQ(modes.at(1).at(0).value<NavigationModeType>(), NavigationModeType::Roll);
    EXPECT_TRUE(showsCursor(*m_viewer, "RollCursor"));
}

TEST_F(ExtendedQGLViewerTest, LeftDragInZoomModeZoomsWhateverTheTarget)
{
    for (const TargetModeType target :
        { TargetModeType::Camera, TargetModeType::Object, TargetModeType::PointLight }) {
        // Puts the camera back to the same distance for each target, so that a previous zoom does
        // not count in the next round.
        m_viewer->camera()->showEntireScene();
        m_viewer->setTargetMode(target);
        m_viewer->setNavigationMode(NavigationModeType::Zoom);
        EXPECT_TRUE(showsCursor(*m_viewer, "ZoomCursor"));
        const double before = cameraDistance();
        // A purely vertical drag of 60 pixels. Its effect is measured as an absolute difference,
        // so zooming in or out both pass.
        drag(Qt::LeftButton, QPoint(160, 100), QPoint(160, 160));
        EXPECT_GT(std::abs(cameraDistance() - before), 1e-3) << static_cast<int>(target);
    }
}

TEST_F(ExtendedQGLViewerTest, WheelZoomsWithEveryModifier)
{
    for (const Qt::KeyboardModifiers modifiers :
        { Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
            Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::AltModifier) }) {
        // Taken anew in each round, because the camera is not reset and the zoom steps add up.
        const double before = cameraDistance();
        // An angle delta of 120 is one notch of an ordinary wheel. The pixel delta is left empty,
        // so the viewer has to work from the angle.
        QWheelEvent wheel(QPointF(160, 120), m_viewer->mapToGlobal(QPoint(160, 120)), QPoint(),
            QPoint(0, 120), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_viewer.get(), &wheel);
        EXPECT_GT(std::abs(cameraDistance() - before), 1e-6) << modifiers;
    }
}

TEST_F(ExtendedQGLViewerTest, RestrictedZoomKeepsTheCameraNearTheScene)
{
    m_viewer->setRestrictedZoom(true);
    // Roll keeps the presses below from zooming; they serve only to make the viewer take over the
    // new limit.
    m_viewer->setNavigationMode(NavigationModeType::Roll);
    // The limit is taken at the next press.
    EXPECT_EQ(m_viewer->zoomLimit(), ExtendedQGLViewer::kZoomLimit);
    // Press and release on the same point, without a move between them, so the camera is not
    // dragged.
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(10, 10));
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(10, 10));
    EXPECT_EQ(m_viewer->zoomLimit(), ExtendedQGLViewer::kRestrictedZoomLimit);
    // Each event carries four notches away from the scene, 240 in all, which is meant to run well
    // into the limit.
    for (int i = 0; i < 60; ++i) {
        QWheelEvent wheel(QPointF(160, 120), m_viewer->mapToGlobal(QPoint(160, 120)), QPoint(),
            QPoint(0, -480), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_viewer.get(), &wheel);
    }
    // Five times the scene radius of 10 set in SetUp, thus 50, with a little room for rounding.
    EXPECT_LE(cameraDistance(), 5.0 * 10.0 + 1e-6);
    m_viewer->setRestrictedZoom(false);
    // Lifting the restriction also takes effect at a press, so the click is repeated before the
    // wheel is used again.
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(10, 10));
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(10, 10));
    for (int i = 0; i < 20; ++i) {
        QWheelEvent wheel(QPointF(160, 120), m_viewer->mapToGlobal(QPoint(160, 120)), QPoint(),
            QPoint(0, -480), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_viewer.get(), &wheel);
    }
    // Starting from at most 50, the camera now has to pass that distance, which shows that the
    // former limit no longer holds.
    EXPECT_GT(cameraDistance(), 5.0 * 10.0);
}

// In Turn mode the angle swept around the centre of the view counts, not the distance dragged.
TEST_F(ExtendedQGLViewerTest, TurnRotatesAboutTheViewingAxisExceptThroughTheCentre)
{
    m_viewer->setTargetMode(TargetModeType::Camera);
    m_viewer->setNavigationMode(NavigationModeType::Turn);
    // The exact middle is (159.5, 119.5). The rounding matters below: measured from the unrounded
    // point, the quarter turn would miss 90 degrees by almost one degree and the product of the up
    // vectors would be about 0.017 instead of 0.
    const QPoint centre(160, 120); // ((320 - 1) / 2, (240 - 1) / 2) rounded
    const qglviewer::Vec viewBefore = m_viewer->camera()->viewDirection();
    const qglviewer::Vec upBefore = m_viewer->camera()->upVector();

    // Runs along a radius, from (220, 120) to (160, 120). The direction from the centre stays the
    // same, so there is no angle to turn by, and the end point on the centre itself has none.
    drag(Qt::LeftButton, centre + QPoint(60, 0), centre);
    EXPECT_LT((m_viewer->camera()->upVector() - upBefore).norm(), 1e-9) << "through the centre";

    // From right of the centre to below it, both 60 pixels away, which is exactly 90 degrees.
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, centre + QPoint(60, 0));
    mouse(QEvent::MouseMove, Qt::LeftButton, centre + QPoint(0, 60));
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, centre + QPoint(0, 60));
    const qglviewer::Vec upAfter = m_viewer->camera()->upVector();
    // A quarter turn about the line of sight, which stays.
    EXPECT_NEAR(upAfter * upBefore, 0.0, 1e-6);
    // The product of the up vectors alone would also be 0 after a tilt; the unchanged view
    // direction shows that the turn was about the line of sight.
    EXPECT_NEAR((m_viewer->camera()->viewDirection() - viewBefore).norm(), 0.0, 1e-9);
    EXPECT_TRUE(showsCursor(*m_viewer, "TurnCursor"));
}

// The busy state covers the cursor of the mode without changing the mode, so Zoom has its cursor
// back once the state ends.
TEST_F(ExtendedQGLViewerTest, BusyShowsTheWaitCursor)
{
    m_viewer->setNavigationMode(NavigationModeType::Zoom);
    m_viewer->setBusy(true);
    EXPECT_EQ(m_viewer->cursor().shape(), Qt::WaitCursor);
    m_viewer->setBusy(false);
    EXPECT_TRUE(showsCursor(*m_viewer, "ZoomCursor"));
}

// Key events sent to the main window have to reach the modes of the viewer inside it, even though
// the viewer itself is not the receiver.
TEST(ExtendedQGLViewerMainWindow, KeysOfTheMainWindowChangeTheModes)
{
    QMainWindow window;
    // Owned by the window as its parent, which deletes it. The signal spy is declared later and so
    // is gone before the viewer.
    auto* viewer = new TestViewer(&window);
    window.setCentralWidget(viewer);
    viewer->setTargetMode(TargetModeType::Camera);
    viewer->setNavigationMode(NavigationModeType::Roll);
    QSignalSpy targets(viewer, &ExtendedQGLViewer::targetModeChanged);
    // The viewer has no focus; a release counts without the mouse over it.
    sendModifierKey(&window, QEvent::KeyPress, Qt::Key_Control);
    EXPECT_EQ(targets.count(), 0) << "a press counts only with the mouse over the view";
    // Set by hand, as no real pointer enters the window, which is not shown in this test.
    viewer->setAttribute(Qt::WA_UnderMouse, true);
    sendModifierKey(&window, QEvent::KeyPress, Qt::Key_Control);
    EXPECT_EQ(viewer->effectiveTargetMode(), TargetModeType::Object);
    // The pointer leaves while Ctrl is held. If the release were then ignored, the temporary
    // target would stay in place.
    viewer->setAttribute(Qt::WA_UnderMouse, false);
    sendModifierKey(&window, QEvent::KeyRelease, Qt::Key_Control);
    EXPECT_EQ(viewer->effectiveTargetMode(), TargetModeType::Camera);
    // One signal for the accepted press and one for the release; the first press, made without the
    // mouse over the view, added none.
    EXPECT_EQ(targets.count(), 2);
}
