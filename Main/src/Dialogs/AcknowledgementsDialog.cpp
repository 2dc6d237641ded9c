/*
 * Stacks a logo bar, a text browser and a button bar, then fills the browser from the
 * acknowledgements page on disk. The page is chosen by the language setting and read once, in the
 * constructor, so a later change of language shows only in a new dialog.
 */
#include "Main/Dialogs/AcknowledgementsDialog.h"

#include "Main/MainResources.h"

#include <Libraries/Basics/DataPaths.h>
#include <Libraries/Basics/PathText.h>
#include <Libraries/View/Application/LanguageSetting.h>
#include <Libraries/View/Helpers/IconPixmaps.h>
#include <miravel/utils/Paths.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <fstream>
#include <iterator>
#include <string>

namespace Vistrel::View::Dialogs {

AcknowledgementsDialog::AcknowledgementsDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    , m_textBrowser(new QTextBrowser())
{
    setWindowTitle(tr("Patents and Acknowledgements"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(createLogoBar());

    auto* textArea = new QGridLayout();
    textArea->setContentsMargins(15, 12, 15, 0);
    // Hands web links to the desktop's browser instead of loading them in this widget.
    m_textBrowser->setOpenExternalLinks(true);
    m_textBrowser->setMinimumSize(800, 496);
    m_textBrowser->setProperty("style", QStringLiteral("acknowledmentTextArea"));
    textArea->addWidget(m_textBrowser, 0, 0);
    // Gives the dialog ownership of the browser, which was created without a parent.
    layout->addLayout(textArea);
    layout->addWidget(createButtonBar());

    loadAcknowledgements();
}

QWidget* AcknowledgementsDialog::createLogoBar()
{
    // Needed before the ":/Main/..." pictures below can be found.
    registerMainResources();
    auto* bar = new QWidget();
    bar->setProperty("style", QStringLiteral("aboutLogoBar"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(15, 10, 10, 10);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addSpacing(100);
    // Takes up the spare width and so pushes both logos to the right edge.
    layout->addStretch();
    auto* makerLogo = new QLabel();
    makerLogo->setPixmap(Libraries::View::Helpers::createSvgPixmap(
        QStringLiteral(":/Main/Images/Orvane Logo.svg"), this, 30));
    auto* sisterLogo = new QLabel();
    sisterLogo->setPixmap(Libraries::View::Helpers::createSvgPixmap(
        QStringLiteral(":/Main/Images/Huemark Logo.svg"), this, 30));
    sisterLogo->setContentsMargins(10, 0, 6, 0);
    layout->addWidget(makerLogo);
    layout->addWidget(sisterLogo);
    return bar;
}

QWidget* AcknowledgementsDialog::createButtonBar()
{
    auto* bar = new QWidget();
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(10, 6, 15, 12);
    layout->addStretch();
    auto* okButton = new QPushButton(tr("OK"));
    // Lets the Enter key close the dialog.
    okButton->setDefault(true);
    okButton->setProperty("style", QStringLiteral("aboutOkButton"));
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(okButton);
    return bar;
}

void AcknowledgementsDialog::loadAcknowledgements()
{
    const std::filesystem::path path = MIRAVEL::utils::findLocalizedFile(
        Libraries::Basics::getDataPath("Licenses/All-Licenses.htm"),
        QString::fromStdWString(Libraries::View::Application::readLanguageSetting()).toStdString(),
        "_");
    // Read by the name's own bytes, which a QFile would need as a QString.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // A page that cannot be opened leaves the text empty; the dialog still opens.
        m_textBrowser->setHtml(QString());
        return;
    }
    const std::string bytes { std::istreambuf_iterator<char>(file),
        std::istreambuf_iterator<char>() };
    // Latin-1 maps each byte to one character, so decoding cannot fail, but a page saved as UTF-8
    // would show its non-ASCII letters wrongly.
    QString text = QString::fromLatin1(bytes.data(), static_cast<int>(bytes.size()));
    // Relative picture references resolve inside the page's own folder
    // (which, if its name is not UTF-8, Qt cannot name: they show none).
    const QString folder = Libraries::Basics::toDisplayQString(path.parent_path());
    // With the page in /data/Licenses, the source "logo.png" becomes "/data/Licenses/logo.png".
    // Only image tags with `src` as their first attribute, in exactly this spelling, are matched,
    // and an absolute source would get the prefix too, so the page has to keep to relative ones.
    text.replace(QStringLiteral("<img src=\""), QStringLiteral("<img src=\"") + folder + "/");
    m_textBrowser->setHtml(text);
}

} // namespace Vistrel::View::Dialogs
