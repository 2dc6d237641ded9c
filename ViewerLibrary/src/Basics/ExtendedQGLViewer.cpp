/*
 * A QGLViewer widget that turns mouse, wheel and modifier input into camera or frame movement and
 * leaves scene drawing to the receivers of drawNeeded. Target and navigation each have a
 * persistent mode and a temporary one, set by modifiers or buttons, which wins unless it is None.
 * A press settles modes and bindings before QGLViewer sees it, and the keyboard is then ignored
 * until release. Turning is computed here, other drags come from QGLViewer's bindings, and the
 * camera distance is capped afterwards.
 */
#include "GlewStartup.h"

#include <ViewerLibrary/View/Basics/ExtendedQGLViewer.h>
#include <ViewerLibrary/View/Resources.h>

#include <Libraries/Basics/MiravelLogger.h>
#include <Libraries/View/Helpers/IconPixmaps.h>
#include <Libraries/View/Helpers/WindowHelpers.h>

#include <QGLViewer/manipulatedCameraFrame.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace Libraries::ViewerLibrary::View::Basics {

namespace {

// Indexed by the cursor enumeration, so the order must match it. The roll, turn and move cursors
// of one target stay adjacent, because updateCursor() adds 0, 1 or 2 to the first of a set.
const char* const kCursorNames[ExtendedQGLViewer::CursorCount]
    = { "RollCursor", "TurnCursor", "MoveCursor", "RollObjectCursor", "TurnObjectCursor",
          "MoveObjectCursor", "RollPointLightCursor", "TurnPointLightCursor",
          "MovePointLightCursor", "SetCenterCursor", "ZoomCursor" };

// Control only switches the target, so a press with it still counts as plain; Shift or Alt, alone
// or combined with Control, does not.
bool isPlainPress(Qt::KeyboardModifiers modifiers)
{
    return modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier;
}

// Shift wins when Alt is held too. None means no override, so the persistent navigation mode
// applies.
NavigationModeType navigationModeOfModifiers(Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::ShiftModifier)
        return NavigationModeType::Turn;
    if (modifiers & Qt::AltModifier)
        return NavigationModeType::Select;
    return NavigationModeType::None;
}

} // namespace

ExtendedQGLViewer::ExtendedQGLViewer(QWidget* parent)
    : QGLViewer(parent, Qt::WindowFlags())
{
    qRegisterMetaType<TargetModeType>("TargetModeType");
    qRegisterMetaType<NavigationModeType>("NavigationModeType");
    registerResources();
    // The viewer keeps no state file: closing a top-level view must not
    // write one into the working folder.
    setStateFileName(QString());
    m_warningIcon = Libraries::View::Helpers::createSvgPixmap(
        QStringLiteral(":/Libraries/View/Styles/Common/Images/IconWarning.svg"), this);

    // Drops QGLViewer's default shortcuts and bindings, so this has to come before the bindings
    // made below.
    clearShortcuts();
    clearMouseBindings();
    // The wheel zooms the camera whatever the target mode is, also while Control is held.
    for (const Qt::KeyboardModifiers modifiers :
        { Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
            Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::AltModifier) })
        setWheelBinding(modifiers, CAMERA, ZOOM, true);

    // Cursors come first: updateMouseBindings() ends by choosing one of them.
    loadCursors();
    updateMouseBindings();

    // Moves must arrive without a pressed button too, to keep the cursor and the last mouse
    // position current.
    setMouseTracking(true);
    // Lets eventFilter() see key events that reach the main window while another widget has the
    // focus.
    if (QMainWindow* mainWindow = Libraries::View::Helpers::getMainWindow())
        mainWindow->installEventFilter(this);
}

ExtendedQGLViewer::~ExtendedQGLViewer() = default;

void ExtendedQGLViewer::loadCursors()
{
    const QString folder = QStringLiteral(":/Libraries/View/Images/Cursors/");
    for (int i = 0; i < CursorCount; ++i) {
        const QPixmap pixmap(folder + QLatin1String(kCursorNames[i]) + QStringLiteral(".png"));
        // This cursor points with a given hot spot; the others use Qt's default, the centre of the
        // pixmap.
        if (i == SetCenterCursor)
            m_cursors[i] = QCursor(pixmap, 5, 26);
        else
            m_cursors[i] = QCursor(pixmap);
    }
}

TargetModeType ExtendedQGLViewer::effectiveTargetMode() const
{
    return m_temporaryTargetMode != TargetModeType::None ? m_temporaryTargetMode : m_targetMode;
}

NavigationModeType ExtendedQGLViewer::effectiveNavigationMode() const
{
    return m_temporaryNavigationMode != NavigationModeType::None ? m_temporaryNavigationMode
                                                                 : m_navigationMode;
}

void ExtendedQGLViewer::setTargetMode(TargetModeType mode)
{
    // While a temporary target is active the effective target does not change, so the new mode is
    // stored without a signal. With Control held over Camera, setting PointLight stays silent
    // until the key is released, when updateTargetModeFromModifiers() announces it.
    if (m_temporaryTargetMode != TargetModeType::None) {
        m_targetMode = mode;
    } else {
        const bool changed = m_targetMode != mode;
        m_targetMode = mode;
        if (changed)
            Q_EMIT targetModeChanged(mode);
    }
    updateMouseBindings();
}

void ExtendedQGLViewer::setNavigationMode(NavigationModeType mode)
{
    // Comparing effective modes keeps the signal back while a temporary mode hides the change.
    const NavigationModeType before = effectiveNavigationMode();
    m_navigationMode = mode;
    if (effectiveNavigationMode() != before)
        Q_EMIT navigationModeChanged(effectiveNavigationMode());
    updateMouseBindings();
}

void ExtendedQGLViewer::setRestrictedZoom(bool restricted)
{
    m_restrictedZoom = restricted;
}

void ExtendedQGLViewer::restoreInitialState()
{
    // The orientation is reset before showEntireScene(), which keeps the view direction and moves
    // the camera along it until the scene's sphere fits. The distance of 4 is therefore only a
    // starting value.
    camera()->setOrientation(0.0, 0.0);
    camera()->setPosition(qglviewer::Vec(0.0, 0.0, 4.0));
    // There may be no manipulated frame; if there is one, it returns to the origin with the
    // identity rotation.
    if (qglviewer::ManipulatedFrame* frame = manipulatedFrame()) {
        frame->setPosition(qglviewer::Vec(0.0, 0.0, 0.0));
        frame->setOrientation(qglviewer::Quaternion(0.0, 0.0, 0.0, 1.0));
    }
    camera()->showEntireScene();
    update();
}

void ExtendedQGLViewer::reportError(const QString& message, bool fatal, bool detailed)
{
    // The first fatal error stays on display: later reports are neither shown, logged nor
    // signalled. A non-fatal one is replaced by the next report.
    if (m_fatalError)
        return;
    m_errorShown = true;
    m_fatalError = fatal;
    m_errorText = message.trimmed();
    if (detailed)
        m_errorText
            = QStringLiteral("%1\n%2\n\n\n%3\n\n")
                  .arg(tr("Due to an unexpected OpenGL error, the chosen scene or material "
                          "cannot be rendered in this viewer."),
                      tr("We are sorry for the inconvenience."), tr("Detailed error description:"))
            + m_errorText;
    MIRAVEL_LOG(base::logging::getMiravelLogger(), base::logging::Severity::error)
        << L"[3D Viewer] GL error: " << message.toStdWString();
    if (fatal)
        Q_EMIT fatalError(m_errorText);
}

void ExtendedQGLViewer::drawErrorScreen()
{
    // The renderer may have stopped halfway and left its own buffers, program and depth state
    // bound, so these are reset before clearing and painting.
    QOpenGLExtraFunctions* gl = context()->extraFunctions();
    // A QOpenGLWidget draws into a framebuffer of its own, so binding 0 would miss it.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl->glBindVertexArray(0);
    gl->glUseProgram(0);
    gl->glDisable(GL_CULL_FACE);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_LESS);
    gl->glDepthMask(GL_TRUE);
    gl->glClearColor(0.5f, 0.0f, 0.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    // What QPainter expects of the state it takes over.
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->glActiveTexture(GL_TEXTURE0);
    try {
        QPainter painter(this);
        painter.drawPixmap(90, 27, m_warningIcon);
        painter.setPen(Qt::white);
        QFont font = this->font();
        font.setBold(true);
        painter.setFont(font);
        const QStringList lines = m_errorText.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            // The first paragraph is the headline.
            if (lines[i].isEmpty() && font.bold()) {
                // The painter holds its own copy of the font, so the change has to be set again.
                font.setBold(false);
                painter.setFont(font);
            }
            painter.drawText(110, 40 + 16 * i, lines[i]);
        }
    } catch (...) {
        // A failed error screen must not take the view down with it.
    }
}

void ExtendedQGLViewer::setBusy(bool busy)
{
    m_busy = busy;
    updateCursor();
}

QSize ExtendedQGLViewer::deviceSize() const
{
    // Fractional ratios are rounded per side: 801 x 600 at 1.5 becomes 1202 x 900.
    const qreal ratio = devicePixelRatioF();
    return QSize(qRound(width() * ratio), qRound(height() * ratio));
}

void ExtendedQGLViewer::updateModesFromKeyboard()
{
    // A running drag keeps the modes it began with; mouseReleaseEvent() reads the modifiers again
    // when it ends.
    if (!m_mousePressed)
        updateModesFromModifiers(QApplication::keyboardModifiers());
}

bool ExtendedQGLViewer::isIntelVendor(const QByteArray& vendor)
{
    // Only the first five letters count, in any case, so a longer vendor string that begins with
    // Intel matches and an empty one does not.
    return vendor.size() >= 5 && vendor.left(5).toLower() == "intel";
}

void ExtendedQGLViewer::updateMouseBindings()
{
    // Built from the persistent modes, since Control has bindings of its own. Modes other than
    // Move get ROTATE, but mouseMoveEvent() holds back the drags of Turn, Select and SetCenter
    // before that binding can act.
    const MouseAction action = m_navigationMode == NavigationModeType::Move ? TRANSLATE : ROTATE;
    const bool cameraTarget = m_targetMode == TargetModeType::Camera;
    setMouseBinding(Qt::NoModifier, Qt::LeftButton, cameraTarget ? CAMERA : FRAME, action, true);
    setMouseBinding(
        Qt::ControlModifier, Qt::LeftButton, cameraTarget ? FRAME : CAMERA, action, true);
    // In Zoom mode these calls replace the left-button bindings made just above, so they must come
    // second. In the other modes zooming sits on the middle button.
    const Qt::MouseButton zoomButton
        = m_navigationMode == NavigationModeType::Zoom ? Qt::LeftButton : Qt::MiddleButton;
    setMouseBinding(Qt::NoModifier, zoomButton, CAMERA, ZOOM, true);
    setMouseBinding(Qt::ControlModifier, zoomButton, CAMERA, ZOOM, true);
    updateCursor();
}

void ExtendedQGLViewer::updateCursor()
{
    if (m_busy) {
        setCursor(Qt::WaitCursor);
        return;
    }
    // The point light set is the fallback for targets other than Camera and Object. The offsets
    // below select within the set: Object with Move gives RollObjectCursor + 2, the third object
    // cursor.
    int firstOfSet = RollPointLightCursor;
    if (effectiveTargetMode() == TargetModeType::Camera)
        firstOfSet = RollCursor;
    else if (effectiveTargetMode() == TargetModeType::Object)
        firstOfSet = RollObjectCursor;
    switch (effectiveNavigationMode()) {
    case NavigationModeType::Roll:
        setCursor(m_cursors[firstOfSet]);
        break;
    case NavigationModeType::Turn:
        setCursor(m_cursors[firstOfSet + 1]);
        break;
    case NavigationModeType::Move:
        setCursor(m_cursors[firstOfSet + 2]);
        break;
    case NavigationModeType::SetCenter:
        setCursor(m_cursors[SetCenterCursor]);
        break;
    case NavigationModeType::Zoom:
        setCursor(m_cursors[ZoomCursor]);
        break;
    case NavigationModeType::Select:
    case NavigationModeType::None:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

void ExtendedQGLViewer::updateTargetModeFromModifiers(Qt::KeyboardModifiers modifiers)
{
    const TargetModeType before = effectiveTargetMode();
    // Control borrows the other target for as long as it is held: Camera and PointLight become
    // Object, and Object becomes Camera. Select and SetCenter do not borrow one.
    if (modifiers & Qt::ControlModifier) {
        const NavigationModeType navigation = effectiveNavigationMode();
        if (navigation == NavigationModeType::Select || navigation == NavigationModeType::SetCenter)
            m_temporaryTargetMode = TargetModeType::None;
        else if (m_targetMode == TargetModeType::Camera
            || m_targetMode == TargetModeType::PointLight)
            m_temporaryTargetMode = TargetModeType::Object;
        else
            m_temporaryTargetMode = TargetModeType::Camera;
    } else {
        m_temporaryTargetMode = TargetModeType::None;
    }
    // Signalled only when the effective mode differs, so key repeats and clicks that change
    // nothing stay silent.
    if (effectiveTargetMode() != before)
        Q_EMIT targetModeChanged(effectiveTargetMode());
}

void ExtendedQGLViewer::updateNavigationModeFromModifiers(Qt::KeyboardModifiers modifiers)
{
    const NavigationModeType before = effectiveNavigationMode();
    m_temporaryNavigationMode = navigationModeOfModifiers(modifiers);
    if (effectiveNavigationMode() != before)
        Q_EMIT navigationModeChanged(effectiveNavigationMode());
}

void ExtendedQGLViewer::updateModesFromModifiers(Qt::KeyboardModifiers modifiers)
{
    updateTargetModeFromModifiers(modifiers);
    updateNavigationModeFromModifiers(modifiers);
}

void ExtendedQGLViewer::applyButtonModes(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    const NavigationModeType before = effectiveNavigationMode();
    // The right button moves whatever the effective target is. Control is already counted in that
    // target, so both modifier states get the same handler.
    if (button == Qt::RightButton && isPlainPress(modifiers)) {
        m_temporaryNavigationMode = NavigationModeType::Move;
        const MouseHandler handler
            = effectiveTargetMode() == TargetModeType::Camera ? CAMERA : FRAME;
        setMouseBinding(Qt::NoModifier, Qt::RightButton, handler, TRANSLATE, true);
        setMouseBinding(Qt::ControlModifier, Qt::RightButton, handler, TRANSLATE, true);
    } else if (button == Qt::MiddleButton && isPlainPress(modifiers)) {
        // Zooming acts on the camera for any target. The binding is renewed here because an
        // earlier left press may have removed it.
        m_temporaryNavigationMode = NavigationModeType::Zoom;
        setMouseBinding(Qt::NoModifier, Qt::MiddleButton, CAMERA, ZOOM, true);
        setMouseBinding(Qt::ControlModifier, Qt::MiddleButton, CAMERA, ZOOM, true);
    } else {
        // Reached by the left button and by presses with Shift or Alt.
        m_temporaryNavigationMode = navigationModeOfModifiers(modifiers);
        // A second button does nothing during a left drag.
        for (const Qt::MouseButton other : { Qt::RightButton, Qt::MiddleButton }) {
            setMouseBinding(Qt::NoModifier, other, CAMERA, NO_MOUSE_ACTION, true);
            setMouseBinding(Qt::ControlModifier, other, CAMERA, NO_MOUSE_ACTION, true);
        }
    }
    if (effectiveNavigationMode() != before)
        Q_EMIT navigationModeChanged(effectiveNavigationMode());
}

QMouseEvent ExtendedQGLViewer::toDevicePixels(const QMouseEvent& event) const
{
    // Only the positions handed to QGLViewer are scaled: at ratio 2, (100, 50) becomes (200, 100).
    // The last mouse position and turn() stay in widget pixels, and the screen position is passed
    // on unscaled.
    const qreal ratio = devicePixelRatioF();
    return QMouseEvent(event.type(), event.localPos() * ratio, event.windowPos() * ratio,
        event.screenPos(), event.button(), event.buttons(), event.modifiers());
}

bool ExtendedQGLViewer::event(QEvent* event)
{
    // Once the context is valid, further Show events end here and do not reach QOpenGLWidget's
    // handling.
    if (event->type() == QEvent::Show && context() && context()->isValid())
        return true;
    return QOpenGLWidget::event(event);
}

bool ExtendedQGLViewer::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::KeyPress;
    const bool release = event->type() == QEvent::KeyRelease;
    // With the focus, keys arrive through keyPressEvent() and keyReleaseEvent() instead, and must
    // not be handled twice.
    if (!hasFocus() && (press || release)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A press counts only with the pointer over the view, but a release counts anywhere;
        // otherwise a temporary mode would stick after the pointer had left.
        if (!m_mousePressed && (underMouse() || release))
            updateModesFromModifiers(key->modifiers());
        updateCursor();
    }
    return QGLViewer::eventFilter(watched, event);
}

void ExtendedQGLViewer::mousePressEvent(QMouseEvent* event)
{
    // The order matters: applyButtonModes() picks its handler from the effective target, and
    // QGLViewer looks up the binding as soon as it gets the press.
    updateTargetModeFromModifiers(event->modifiers());
    applyButtonModes(event->button(), event->modifiers());
    // Chosen at the press and kept for later moves and wheel steps, so a change through
    // setRestrictedZoom() takes hold with the next press.
    m_zoomLimit = m_restrictedZoom ? kRestrictedZoomLimit : kZoomLimit;
    updateCursor();
    m_lastMousePosition = event->pos();
    m_mousePressed = true;
    QMouseEvent forwarded = toDevicePixels(*event);
    QGLViewer::mousePressEvent(&forwarded);
}

void ExtendedQGLViewer::mouseMoveEvent(QMouseEvent* event)
{
    updateCursor();
    const NavigationModeType navigation = effectiveNavigationMode();
    // QGLViewer does not see this move. The last position is updated after turn(), which needs the
    // previous one to measure the sweep.
    if (m_mousePressed && navigation == NavigationModeType::Turn) {
        turn(event->pos());
        m_lastMousePosition = event->pos();
        return;
    }
    // Select and SetCenter must not drag anything, so their moves are not forwarded.
    if (navigation != NavigationModeType::Select && navigation != NavigationModeType::SetCenter) {
        QMouseEvent forwarded = toDevicePixels(*event);
        QGLViewer::mouseMoveEvent(&forwarded);
        applyZoomLimit();
    }
    m_lastMousePosition = event->pos();
}

void ExtendedQGLViewer::mouseReleaseEvent(QMouseEvent* event)
{
    // QGLViewer ends its drag first, under the modes it was started with; after that the modifiers
    // count again.
    QMouseEvent forwarded = toDevicePixels(*event);
    QGLViewer::mouseReleaseEvent(&forwarded);
    m_mousePressed = false;
    updateTargetModeFromModifiers(event->modifiers());
    // Ends Move and Zoom of the right and middle buttons.
    updateNavigationModeFromModifiers(event->modifiers());
    updateCursor();
}

void ExtendedQGLViewer::wheelEvent(QWheelEvent* event)
{
    // The zoom step is applied in full and then cut back to the limit.
    QGLViewer::wheelEvent(event);
    applyZoomLimit();
}

void ExtendedQGLViewer::keyPressEvent(QKeyEvent* event)
{
    QGLViewer::keyPressEvent(event);
    // Without the pointer over the view a press leaves the modes alone, whereas a release below
    // always updates them outside a drag.
    if (!m_mousePressed && underMouse())
        updateModesFromModifiers(event->modifiers());
    updateCursor();
}

void ExtendedQGLViewer::keyReleaseEvent(QKeyEvent* event)
{
    QGLViewer::keyReleaseEvent(event);
    if (!m_mousePressed)
        updateModesFromModifiers(event->modifiers());
    updateCursor();
}

void ExtendedQGLViewer::applyZoomLimit()
{
    // The camera stays within the limit's number of scene radii from its
    // pivot point, moved back along its line of sight.
    qglviewer::Camera* viewerCamera = camera();
    // Only the length of the offset shrinks; its direction and the camera's orientation stay. With
    // a limit factor of 3 and a radius of 2, a camera 12 away is scaled by 6 / 12 and ends 6 away.
    const qglviewer::Vec pivot = viewerCamera->pivotPoint();
    const qglviewer::Vec offset = viewerCamera->position() - pivot;
    const double distance = offset.norm();
    const double limit = m_zoomLimit * viewerCamera->sceneRadius();
    if (distance > limit && distance > 0.0)
        viewerCamera->setPosition(pivot + offset * (limit / distance));
}

void ExtendedQGLViewer::turn(const QPoint& position)
{
    // Rotates the target by the angle the pointer has swept around a centre on screen since the
    // last move: the middle of the widget for the camera, the projected frame position otherwise.
    QPoint centre(0, 0);
    const bool cameraTarget = effectiveTargetMode() == TargetModeType::Camera;
    qglviewer::ManipulatedFrame* frame = manipulatedFrame();
    if (cameraTarget) {
        centre = QPoint(qRound((width() - 1) / 2.0), qRound((height() - 1) / 2.0));
    } else if (frame) {
        const qglviewer::Vec projected = camera()->projectedCoordinatesOf(frame->position());
        // Projected coordinates are in device pixels but the pointer is in widget pixels, hence
        // the division.
        const qreal ratio = devicePixelRatioF();
        centre = QPoint(qRound(projected.x / ratio), qRound(projected.y / ratio));
    }
    const QPointF u = position - centre;
    const QPointF v = m_lastMousePosition - centre;
    const double lengthU = std::hypot(u.x(), u.y());
    const double lengthV = std::hypot(v.x(), v.y());
    // A pointer exactly on the centre has no direction, and the division below would fail.
    if (lengthU == 0.0 || lengthV == 0.0)
        return;
    double angle = std::acos(QPointF::dotProduct(u, v) / (lengthU * lengthV));
    // acos gives no sign, so the cross product supplies it. With y pointing down, a sweep from
    // (10, 0) to (0, 10) yields +100, which makes clockwise on screen positive.
    if (v.x() * u.y() - v.y() * u.x() < 0.0)
        angle = -angle;
    // Rejects a zero angle as well as the NaN that acos returns when rounding pushes the quotient
    // past 1.
    if (!std::isnormal(angle))
        return;
    // The camera's own z axis points at the viewer, so a positive angle turns the camera
    // counter-clockwise and the picture follows the pointer clockwise.
    if (cameraTarget) {
        camera()->frame()->rotate(qglviewer::Quaternion(qglviewer::Vec(0.0, 0.0, 1.0), angle));
    } else if (frame) {
        // Lowering the depth at the same pixel gives a point nearer to the viewer. In the frame's
        // coordinates that point is the direction from the frame's origin, so it serves as the
        // axis.
        qglviewer::Vec projected = camera()->projectedCoordinatesOf(frame->position());
        projected.z -= 1000.0;
        qglviewer::Vec axis = frame->coordinatesOf(camera()->unprojectedCoordinatesOf(projected));
        axis.normalize();
        // The axis points at the viewer, so the sign is reversed to make the object follow the
        // pointer.
        frame->rotate(qglviewer::Quaternion(axis, -angle));
    }
    update();
}

void ExtendedQGLViewer::initializeGL()
{
    setForegroundColor(QColor(180, 180, 180, 255));
    setBackgroundColor(QColor(51, 51, 51, 255));
    QOpenGLFunctions* gl = context()->functions();
    // In stereo each eye has its own back buffer. The right one is cleared here, and the left one
    // is selected for the shared clear below.
    if (format().stereo()) {
        glDrawBuffer(GL_BACK_RIGHT);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawBuffer(GL_BACK_LEFT);
    }
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    init();
    // The switch to full screen is put off by 100 ms, so it runs from the event loop after
    // initialisation.
    if (isFullScreen())
        QTimer::singleShot(100, this, SLOT(delayedFullScreen()));
}

void ExtendedQGLViewer::init()
{
    // Directly connected receivers run before startGlew() below is called.
    Q_EMIT viewerInitialized();
    const GlewStartup glew = startGlew();
    // Both failures are fatal, and a GLEW error hides the version check. The queries below still
    // run, as they go through Qt's functions.
    if (!glew.error.empty())
        reportError(
            tr("OpenGL/GLEW initialization error: %1").arg(QString::fromStdString(glew.error)),
            true, false);
    else if (!glew.hasOpenGL40)
        reportError(tr("No OpenGL-%1-capable graphics hardware available.\nPlease make sure that "
                       "your primary display device supports OpenGL version %1\nor higher and "
                       "that the latest graphics drivers are installed.")
                        .arg(QStringLiteral("4.0")),
            true, false);
    QOpenGLFunctions* gl = context()->functions();
    // A vendor query that has been set replaces the driver's answer. A null string from the driver
    // becomes an empty array, which does not count as Intel.
    const QByteArray vendor = m_vendorQuery
        ? m_vendorQuery()
        : QByteArray(reinterpret_cast<const char*>(gl->glGetString(GL_VENDOR)));
    m_intelRenderer = isIntelVendor(vendor);
    // Starts at 0 so that a failed query yields no multisampling rather than a random number.
    GLint maximumSamples = 0;
    gl->glGetIntegerv(GL_MAX_SAMPLES, &maximumSamples);
    m_maximumMultisamples = std::min(kMaximumMultisamples, static_cast<int>(maximumSamples));
}

void ExtendedQGLViewer::preDraw()
{
    // Replaces QGLViewer's own preparation, so no camera matrices are loaded into OpenGL here;
    // receivers of the signal bring their own.
    context()->functions()->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Q_EMIT drawNeeded();
}

// Left empty so that QGLViewer does not paint its axis, grid or frame rate over the picture.
void ExtendedQGLViewer::postDraw()
{
}

} // namespace Libraries::ViewerLibrary::View::Basics
