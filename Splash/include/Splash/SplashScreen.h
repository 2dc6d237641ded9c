#pragma once

#include <QSplashScreen>

namespace Vistrel::View::Dialogs {

class SplashWidget;

/// The frameless start-up window around a SplashWidget, centred in the
/// available area of a screen. GUI thread only.
class SplashScreen : public QSplashScreen {
    Q_OBJECT

public:
    /// A number below 0 or beyond the screens means the primary screen.
    explicit SplashScreen(int screenNumber);
    ~SplashScreen() override;

    void showStatusMessage(const QString& text);
    SplashWidget* splashWidget() const noexcept { return m_splashWidget; }

private:
    SplashWidget* m_splashWidget;
};

} // namespace Vistrel::View::Dialogs
