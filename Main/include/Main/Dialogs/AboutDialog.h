#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class AboutDialog;
}

namespace Vistrel::View::Dialogs {

class SplashWidget;

/// The splash panel with the team's names and a Close button. GUI thread only.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent);
    ~AboutDialog() override;

    SplashWidget* splashWidget() const;

private:
    std::shared_ptr<Ui::AboutDialog> m_ui;
};

} // namespace Vistrel::View::Dialogs
