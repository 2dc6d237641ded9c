#pragma once

#include <ViewerLibrary/View/Basics/ViewModes.h>

#include <QGLViewer/qglviewer.h>

#include <QCursor>
#include <QPixmap>
#include <QPoint>
#include <QString>

#include <array>
#include <functional>

namespace Libraries::ViewerLibrary::View::Basics {

/// The OpenGL widget at the bottom of the 3D views: libQGLViewer with a
/// core-profile start-up (GLEW, OpenGL 4.0 required), one error path with a
/// red error screen, the viewer's target and navigation modes with the
/// mouse bindings and cursors that follow from them, a turn about the
/// viewing axis, a zoom limit and a reset of the camera. Draws nothing but
/// the error screen; derived views draw the scene. GUI thread.
class ExtendedQGLViewer : public QGLViewer {
    Q_OBJECT

public:
    enum CursorIndex : int {
        RollCursor,
        TurnCursor,
        MoveCursor,
        RollObjectCursor,
        TurnObjectCursor,
        MoveObjectCursor,
        RollPointLightCursor,
        TurnPointLightCursor,
        MovePointLightCursor,
        SetCenterCursor,
        ZoomCursor,
        CursorCount
    };
    /// The most a camera may stand from its pivot point, in scene radii.
    static constexpr double kRestrictedZoomLimit = 5.0;
    static constexpr double kZoomLimit = 100000.0;
    static constexpr int kMaximumMultisamples = 8;

    explicit ExtendedQGLViewer(QWidget* parent = nullptr);
    ~ExtendedQGLViewer() override;

    virtual void setTargetMode(TargetModeType mode);
    virtual void setNavigationMode(NavigationModeType mode);
    /// Takes effect at the next mouse press.
    virtual void setRestrictedZoom(bool restricted);
    virtual void restoreInitialState();

    /// Puts the error screen up (trimmed message; with `detailed`, behind an
    /// apology). Nothing after a fatal error; a fatal one emits fatalError.
    void reportError(const QString& message, bool fatal, bool detailed);
    /// Clears the widget's framebuffer to dark red and paints the warning
    /// icon and the error text; the derived views call it instead of the
    /// scene.
    void drawErrorScreen();
    void setBusy(bool busy);
    /// The widget's size in device pixels.
    QSize deviceSize() const;
    /// With no button pressed: both temporary modes from the keyboard.
    void updateModesFromKeyboard();

    TargetModeType targetMode() const { return m_targetMode; }
    NavigationModeType navigationMode() const { return m_navigationMode; }
    TargetModeType effectiveTargetMode() const;
    NavigationModeType effectiveNavigationMode() const;
    bool isErrorShown() const { return m_errorShown; }
    bool isFatalError() const { return m_fatalError; }
    const QString& errorText() const { return m_errorText; }
    bool isIntelRenderer() const { return m_intelRenderer; }
    bool isRestrictedZoom() const { return m_restrictedZoom; }
    /// The limit the last mouse press set.
    double zoomLimit() const { return m_zoomLimit; }
    /// min(8, the context's GL_MAX_SAMPLES) once initialised, else 8.
    int maximumMultisamples() const { return m_maximumMultisamples; }
    bool isBusy() const { return m_busy; }
    const QCursor& modeCursor(CursorIndex index) const { return m_cursors[index]; }

    /// Whether a GL vendor string names Intel: its first five characters
    /// are "intel" in any letter case.
    static bool isIntelVendor(const QByteArray& vendor);
    /// Replaces the GL_VENDOR query of init (tests).
    void setVendorQuery(std::function<QByteArray()> query) { m_vendorQuery = std::move(query); }

Q_SIGNALS:
    void fatalError(QString errorMessage);
    void targetModeChanged(Libraries::ViewerLibrary::View::Basics::TargetModeType newTargetMode);
    void navigationModeChanged(
        Libraries::ViewerLibrary::View::Basics::NavigationModeType newNavigationMode);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void initializeGL() override;
    void init() override;
    void preDraw() override;
    void postDraw() override;

    void updateCursor();
    /// A new preparation starts: a non-fatal error screen gives way to the
    /// next frame, a fatal one stays.
    void clearErrorScreen() { m_errorShown = m_fatalError; }

private:
    void loadCursors();
    void updateMouseBindings();
    void updateTargetModeFromModifiers(Qt::KeyboardModifiers modifiers);
    void updateNavigationModeFromModifiers(Qt::KeyboardModifiers modifiers);
    void applyButtonModes(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void updateModesFromModifiers(Qt::KeyboardModifiers modifiers);
    void turn(const QPoint& position);
    void applyZoomLimit();
    QMouseEvent toDevicePixels(const QMouseEvent& event) const;

    bool m_errorShown = false;
    bool m_fatalError = false;
    TargetModeType m_targetMode = TargetModeType::None;
    TargetModeType m_temporaryTargetMode = TargetModeType::None;
    NavigationModeType m_navigationMode = NavigationModeType::None;
    NavigationModeType m_temporaryNavigationMode = NavigationModeType::None;
    bool m_restrictedZoom = false;
    double m_zoomLimit = kZoomLimit;
    QPoint m_lastMousePosition;
    bool m_mousePressed = false;
    std::array<QCursor, CursorCount> m_cursors;
    bool m_busy = false;
    bool m_intelRenderer = false;
    int m_maximumMultisamples = kMaximumMultisamples;
    QString m_errorText;
    QPixmap m_warningIcon;
    std::function<QByteArray()> m_vendorQuery;
};

} // namespace Libraries::ViewerLibrary::View::Basics
