/*
 * Checks what the acknowledgements and about dialogs show, using real widgets, so a QApplication
 * must exist. The acknowledgements page comes from the Licenses folder below the data root, which
 * DataRoot redirects to a scratch folder through a property of qApp. A DataRoot must therefore be
 * alive before that dialog is constructed.
 */
#include <Main/Dialogs/AboutDialog.h>
#include <Main/Dialogs/AcknowledgementsDialog.h>

#include <Splash/SplashWidget.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>

#include <filesystem>
#include <fstream>

namespace Vistrel::View::Dialogs {
namespace {

namespace fs = std::filesystem;

/// A data root of the test's own for the dialogs' data files.
class DataRoot {
public:
    DataRoot() { qApp->setProperty("DataRootPath", QString::fromStdString(path().string())); }
    // An invalid QVariant removes the property, so later tests do not look into a folder that
    // belonged to this one.
    ~DataRoot() { qApp->setProperty("DataRootPath", QVariant()); }
    fs::path path() const { return m_folder.path(); }

private:
    MIRAVEL::utils::test::ScratchFolder m_folder;
};

TEST(AcknowledgementsDialog, PicturesOfThePageLoadFromItsOwnFolder)
{
    DataRoot root;
    const fs::path licenses = root.path() / "Licenses";
    fs::create_directories(licenses);
    // The temporary stream is closed at the end of the statement, so the page is on disk before
    // the dialog reads it.
    std::ofstream(licenses / "All-Licenses.htm") << "<p>Thanks</p><img src=\"logo.png\">";
    QImage logo(4, 2, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(QString::fromStdString((licenses / "logo.png").string())));

    AcknowledgementsDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Patents and Acknowledgements"));
    QTextBrowser* browser = dialog.textBrowser();
    // Just the first six characters are compared, because the picture adds characters of its own
    // to the plain text.
    EXPECT_EQ(browser->toPlainText().left(6), QStringLiteral("Thanks"));
    const QString picture = QString::fromStdString(licenses.generic_string()) + "/logo.png";
    EXPECT_TRUE(browser->toHtml().contains(picture)) << "joined with a slash";
    const QVariant loaded
        = browser->document()->resource(QTextDocument::ImageResource, QUrl(picture));
    // The size of the saved logo shows that the file was really loaded and decoded, not merely
    // named in the page.
    EXPECT_EQ(loaded.value<QImage>().size(), QSize(4, 2));

    int logos = 0;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (!label->pixmap(Qt::ReturnByValue).isNull()) {
            ++logos;
            EXPECT_EQ(label->pixmap(Qt::ReturnByValue).height(), 30);
        }
    EXPECT_EQ(logos, 2);
}

TEST(AcknowledgementsDialog, AMissingPageLeavesTheTextEmpty)
{
    // Nothing is written into this data root, so the dialog finds no page to load.
    DataRoot root;
    AcknowledgementsDialog dialog(nullptr);
    EXPECT_TRUE(dialog.textBrowser()->toPlainText().isEmpty());
}

TEST(AboutDialog, ShowsTheTeamAndClosesWithClose)
{
    AboutDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About"));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    ASSERT_NE(dialog.splashWidget(), nullptr);
    EXPECT_FALSE(dialog.splashWidget()->teamNamesText().isEmpty());
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    dialog.show();
    buttons->button(QDialogButtonBox::Close)->click();
    EXPECT_FALSE(dialog.isVisible());
    // Close has the reject role in a QDialogButtonBox, hence Rejected and not Accepted.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
} // namespace Vistrel::View::Dialogs
