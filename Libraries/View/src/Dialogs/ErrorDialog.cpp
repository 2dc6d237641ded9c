/*
 * Shows a message with an icon, a check box, an OK button and, when asked for, an Abort button. OK
 * accepts the dialog and records the check box, while Abort rejects it and records false, so a
 * ticked box counts only together with OK.
 */
#include <Libraries/View/Dialogs/ErrorDialog.h>

#include <Libraries/View/Widgets/WrapLabel.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace Libraries::View::Dialogs {

ErrorDialog::ErrorDialog(QWidget* parent, const QString& message, bool abortVisible,
    const QString& title, QStyle::StandardPixmap icon)
    : Dialog(parent)
    , m_message(message)
    , m_icon(icon)
{
    setWindowTitle(title.isEmpty() ? tr("Error") : title);
    // The layout holds the dialog at its size hint, so the user cannot resize it and its height
    // follows the wrapped message.
    m_gridLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_gridLayout->setHorizontalSpacing(10);
    m_gridLayout->setVerticalSpacing(12);

    auto* iconLabel = new QLabel();
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    iconLabel->setPixmap(style()
                             ->standardIcon(m_icon, nullptr, this)
                             .pixmap(iconSize, iconSize, QIcon::Normal, QIcon::Off));
    // The icon spans rows 0 and 1 beside the message and the check box, so addButtonRow() finds
    // two rows, makes row 2 its spacer and puts the buttons in row 3.
    m_gridLayout->addWidget(iconLabel, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignTop);

    m_messageLabel = new Widgets::WrapLabel(m_message);
    m_gridLayout->addWidget(m_messageLabel, 0, 2);

    m_doNotShowAgainCheckBox = new QCheckBox(tr("Do not show again"));
    m_gridLayout->addWidget(m_doNotShowAgainCheckBox, 1, 2, 1, 1);

    addButtonRow();
    // The base's spacer row would add height to a dialog of fixed size.
    m_gridLayout->setRowMinimumHeight(2, 0);

    m_okButton = new QPushButton(tr("OK"));
    m_abortButton = new QPushButton(tr("Abort"));
    m_buttonLayout->addWidget(m_okButton);
    m_buttonLayout->addWidget(m_abortButton);
    m_okButton->setDefault(true);
    m_abortButton->setVisible(abortVisible);

    connect(m_okButton, &QPushButton::clicked, this, &ErrorDialog::onOkButtonClicked);
    connect(m_abortButton, &QPushButton::clicked, this, &ErrorDialog::onAbortButtonClicked);
}

ErrorDialog::~ErrorDialog() = default;

void ErrorDialog::onOkButtonClicked()
{
    m_doNotShowAgain = m_doNotShowAgainCheckBox->isChecked();
    accept();
}

void ErrorDialog::onAbortButtonClicked()
{
    m_doNotShowAgain = false;
    reject();
}

} // namespace Libraries::View::Dialogs
