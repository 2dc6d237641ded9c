/*
 * Shows the splash panel from the dialog's form with its credits switched on.
 */
#include "Main/Dialogs/AboutDialog.h"

#include "ui_AboutDialog.h"

#include <Splash/SplashWidget.h>

namespace Vistrel::View::Dialogs {

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_shared<Ui::AboutDialog>())
{
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Must follow `setupUi`, which creates the widget this pointer refers to.
    m_ui->splashWidget->setCreditsVisible(true);
}

AboutDialog::~AboutDialog() = default;

SplashWidget* AboutDialog::splashWidget() const
{
    return m_ui->splashWidget;
}

} // namespace Vistrel::View::Dialogs
