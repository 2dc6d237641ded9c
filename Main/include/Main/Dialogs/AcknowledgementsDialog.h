#pragma once

#include <QDialog>

class QTextBrowser;

namespace Vistrel::View::Dialogs {

/// The licence and patent acknowledgements: the data folder's
/// "Licenses/All-Licenses.htm" in the user's language, under a bar with the
/// maker's logos. GUI thread only.
class AcknowledgementsDialog : public QDialog {
    Q_OBJECT
public:
    explicit AcknowledgementsDialog(QWidget* parent);

    QTextBrowser* textBrowser() const { return m_textBrowser; }

private:
    QWidget* createLogoBar();
    QWidget* createButtonBar();
    void loadAcknowledgements();

    QTextBrowser* m_textBrowser;
};

} // namespace Vistrel::View::Dialogs
