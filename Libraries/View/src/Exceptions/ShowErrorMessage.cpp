/*
 * Shows an error text in a modal box and writes the user's answer back into the message, where the
 * caller can read it. ErrorDialog is used when the error may be suppressed in future; otherwise a
 * plain message box is enough.
 */
#include <Libraries/View/Exceptions/ShowErrorMessage.h>

#include <Libraries/View/Dialogs/ErrorDialog.h>
#include <Libraries/View/Exceptions/ErrorHandler.h>
#include <Libraries/View/Helpers/WindowHelpers.h>

#include <QMessageBox>

namespace Libraries::View::Exceptions {

void showErrorMessage(
    QWidget* parent, const Control::Messages::ErrorMessagePtr& message, const QString& text)
{
    Helpers::alertMainWindow(false);
    if (message->allowDoNotShowAgain) {
        Dialogs::ErrorDialog dialog(
            parent, text, message->allowAbort, QString(), QStyle::SP_MessageBoxCritical);
        // The "do not show again" choice counts only if the dialog is accepted. Leaving it any
        // other way requests an abort, provided that aborting is allowed.
        if (dialog.exec() == QDialog::Accepted)
            message->doNotShowAgain = dialog.doNotShowAgain();
        else if (message->allowAbort)
            message->abortRequested = true;
    } else if (message->allowAbort) {
        const auto answer = QMessageBox::critical(parent, ErrorHandler::tr("Error"), text,
            QMessageBox::Ok | QMessageBox::Abort, QMessageBox::Ok);
        message->abortRequested = answer == QMessageBox::Abort;
    } else {
        QMessageBox::critical(parent, ErrorHandler::tr("Error"), text, QMessageBox::Ok);
    }
}

} // namespace Libraries::View::Exceptions
