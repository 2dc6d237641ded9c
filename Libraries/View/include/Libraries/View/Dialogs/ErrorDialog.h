#pragma once

#include <Libraries/View/Base/Dialog.h>

#include <QString>
#include <QStyle>

class QCheckBox;
class QPushButton;

namespace Libraries::View::Widgets {
class WrapLabel;
}

namespace Libraries::View::Dialogs {

/// The modal error dialog with an icon, the wrapped message, "Do not show
/// again", OK (default) and Abort (shown only when asked for). exec() gives
/// 1 after OK and 0 after Abort, Escape or closing. Texts are translated in
/// this class's context; an empty title becomes "Error".
class ErrorDialog : public Base::Dialog {
    Q_OBJECT
public:
    ErrorDialog(QWidget* parent, const QString& message, bool abortVisible, const QString& title,
        QStyle::StandardPixmap icon);
    ~ErrorDialog() override;

    /// The check box's state when OK closed the dialog; false otherwise.
    bool doNotShowAgain() const { return m_doNotShowAgain; }

private slots:
    void onOkButtonClicked() override;
    void onAbortButtonClicked();

private:
    QString m_message;
    QStyle::StandardPixmap m_icon;
    bool m_doNotShowAgain = false;
    Widgets::WrapLabel* m_messageLabel;
    QCheckBox* m_doNotShowAgainCheckBox;
    QPushButton* m_okButton;
    QPushButton* m_abortButton;
};

} // namespace Libraries::View::Dialogs
