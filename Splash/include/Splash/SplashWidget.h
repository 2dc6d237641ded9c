#pragma once

#include <QFrame>
#include <QIcon>

#include <memory>

class QLabel;
class QSize;
class QString;

namespace Ui {
class SplashWidget;
}

namespace Vistrel::View::Dialogs {

/// The panel that shows the program's identity: product logo, revision,
/// status line or the team's names (in a new random order each time they
/// are built), maker logos and the notice of rights. 660 x 420, fixed.
/// GUI thread only.
class SplashWidget : public QFrame {
    Q_OBJECT

public:
    explicit SplashWidget(QWidget* parent);
    ~SplashWidget() override;

    /// Switches to the status line and shows `text` at once.
    void showStatusMessage(const QString& text);
    /// The names instead of the status line (or back); rebuilds the names.
    void setCreditsVisible(bool visible);
    /// Lays the logos out for the current size and writes the revision and
    /// the notice.
    void updateContents();

    /// The team's names as shown last, joined by ", ".
    QString teamNamesText() const;
    QString statusText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    /// The label shows the icon at its fitted size within `bound`, drawn at
    /// the device pixel ratio; returns that size.
    QSize placeLogo(QLabel* label, const QIcon& icon, const QSize& bound);

    std::shared_ptr<Ui::SplashWidget> m_ui;
    QIcon m_productLogo;
    QIcon m_makerLogo;
    QIcon m_makerLogoR;
};

/// Registers the splash resource trees (":/Splash/..."). Safe to call again.
void registerSplashResources();

} // namespace Vistrel::View::Dialogs
