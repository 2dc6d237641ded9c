#pragma once

#include <Libraries/View/Base/Dialog.h>

class QListWidget;
class QPushButton;

namespace Vistrel::View::Dialogs {

/// Lets the user pick the user-interface language among English and the
/// installed translations, stores it as "Language" and offers a restart,
/// since translations are installed only at start-up. GUI thread only.
class LanguageDialog : public Libraries::View::Base::Dialog {
    Q_OBJECT
public:
    explicit LanguageDialog(QWidget* parent);

    QListWidget* languageList() const { return m_languageList; }
    QPushButton* okButton() const { return m_okButton; }

protected slots:
    void onOkButtonClicked() override;

private slots:
    void onItemSelectionChanged();

private:
    void fillLanguageList();
    /// Closes the main window and starts this program again with the same
    /// arguments; nothing when there is no main window or it stays open.
    static void restartApplication();

    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
    QListWidget* m_languageList;
    QString m_languageAtOpening;
};

} // namespace Vistrel::View::Dialogs
