/*
 * Lets the user pick the program's language and stores the choice. The constructor fills the list
 * with the entries listLanguageChoices finds in the Translations data folder, each item carrying
 * its language code, and preselects the one closest to the stored setting. OK and a double click
 * both end in onOkButtonClicked, which writes the code and closes the dialog. If the code differs
 * from the one preselected at opening, the user is asked about a restart, and a yes closes the
 * main window and starts a new process.
 */
#include "Main/Dialogs/LanguageDialog.h"

#include "Main/Dialogs/LanguageChoices.h"

#include <Libraries/Basics/DataPaths.h>
#include <Libraries/View/Application/LanguageSetting.h>
#include <Libraries/View/Helpers/GridBuilders.h>
#include <Libraries/View/Helpers/WindowHelpers.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

namespace Vistrel::View::Dialogs {

LanguageDialog::LanguageDialog(QWidget* parent)
    : Libraries::View::Base::Dialog(parent)
    , m_okButton(new QPushButton(tr("OK")))
    , m_cancelButton(new QPushButton(tr("Cancel")))
    , m_languageList(new QListWidget())
{
    setWindowTitle(tr("Select Language"));
    m_gridLayout->setHorizontalSpacing(12);
    Libraries::View::Helpers::addLabel(
        tr("Available Languages:"), Qt::AlignLeft | Qt::AlignVCenter, m_gridLayout, 1, 0);
    m_languageList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_gridLayout->addWidget(m_languageList, 0, 1, 3, 1);
    m_gridLayout->setRowStretch(2, 1);
    addButtonRow();
    m_gridLayout->setRowStretch(3, 0);
    m_okButton->setDefault(true);
    m_buttonLayout->addWidget(m_okButton);
    m_buttonLayout->addWidget(m_cancelButton);

    connect(m_languageList, &QListWidget::itemSelectionChanged, this,
        &LanguageDialog::onItemSelectionChanged);
    connect(
        m_languageList, &QListWidget::itemDoubleClicked, this, &LanguageDialog::onOkButtonClicked);
    connect(m_okButton, &QPushButton::clicked, this, &LanguageDialog::onOkButtonClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &LanguageDialog::reject);

    fillLanguageList();
    // Sets the state of OK explicitly, so that it is right even if filling the list changed no
    // selection.
    onItemSelectionChanged();
}

void LanguageDialog::fillLanguageList()
{
    const QVector<LanguageChoice> choices
        = listLanguageChoices(Libraries::Basics::getDataPath("Translations"));
    for (const LanguageChoice& choice : choices) {
        auto* item = new QListWidgetItem(choice.text, m_languageList);
        item->setData(Qt::UserRole, choice.code);
    }
    // The items were appended in the order of `choices`, so the index found there is also the row
    // in the list.
    const int selected = preselectedLanguageChoice(
        choices, QString::fromStdWString(Libraries::View::Application::readLanguageSetting()));
    if (selected >= 0) {
        m_languageList->setCurrentRow(selected);
        m_languageList->item(selected)->setSelected(true);
        m_languageAtOpening = choices[selected].code;
    }
}

void LanguageDialog::onItemSelectionChanged()
{
    m_okButton->setEnabled(m_languageList->selectedItems().size() == 1);
}

void LanguageDialog::onOkButtonClicked()
{
    // A double click gets here without passing the OK button, so the button being disabled does
    // not guarantee one selected item.
    const QList<QListWidgetItem*> selected = m_languageList->selectedItems();
    if (selected.size() != 1)
        return;
    const QString code = selected.front()->data(Qt::UserRole).toString();
    Libraries::View::Application::writeLanguageSetting(code.toStdWString());
    accept();
    // Compared with the preselected entry, not with the stored text: with "de_AT" stored and just
    // "de" on offer, "de" is preselected and confirming it asks for no restart.
    if (code == m_languageAtOpening)
        return;
    // The main window is the parent because accept() has already hidden this dialog.
    const auto answer
        = QMessageBox::question(Libraries::View::Helpers::getMainWindow(), tr("Restart"),
            tr("The application must be restarted for the changes to take effect. Do you want to "
               "restart the application now?"),
            QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        restartApplication();
}

void LanguageDialog::restartApplication()
{
    // The window must close first: MainWindow::closeEvent closes the single-instance guard, which
    // could otherwise make the new process hand over to this one and end.
    QMainWindow* mainWindow = Libraries::View::Helpers::getMainWindow();
    if (!mainWindow || !mainWindow->close())
        return;
    // A failed start is not reported: this process ends all the same, its
    // window being closed already.
    QProcess::startDetached(
        QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
}

} // namespace Vistrel::View::Dialogs
