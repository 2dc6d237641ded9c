/*
 * These tests cover the helpers that load style sheet files into widgets, and the contents of the
 * common sheet itself. A file that cannot be opened is reported in a modal message box, which
 * blocks the caller, so a watch must be set up before the helper is called and is read afterwards.
 * The common sheet is checked as plain text against its image folder and against the selector
 * values it has to contain.
 */
#include "ViewTestTools.h"

#include <Libraries/View/Helpers/StyleSheets.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

using namespace Libraries::View::Helpers;

namespace {

const QString commonSheet = QStringLiteral(":/Libraries/View/Styles/Common/CommonStylesheet.qss");
const QString imageFolder = QStringLiteral(":/Libraries/View/Styles/Common/Images");

// Returns a null string when the file cannot be opened, so callers must check for an empty result
// before searching it.
QString readAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

/// The text of the next message box, closed with OK.
struct MessageBoxWatch {
    MessageBoxWatch()
    {
        // The handler writes into this object, so the watch has to stay alive until the box has
        // been answered.
        ViewTestTools::answerNextModal([this](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return;
            // The fields are copied before the click, because the click ends the box.
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            box->button(QMessageBox::Ok)->click();
        });
    }
    QString text;
    // The start value differs from an empty title, so a test that expects an empty title also
    // proves that a box appeared.
    QString title = QStringLiteral("none");
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

TEST(StyleSheetTest, AMissingSheetIsReportedAndChangesNothing)
{
    QWidget widget;
    widget.setStyleSheet(QStringLiteral("QWidget { color: red; }"));
    MessageBoxWatch watch;
    applyStyleSheetFile(&widget, QStringLiteral(":/nope.qss"));
    EXPECT_EQ(watch.text, QStringLiteral("Unable to open style sheet ':/nope.qss'"));
    EXPECT_TRUE(watch.title.isEmpty());
    EXPECT_EQ(watch.icon, QMessageBox::Critical);
    EXPECT_EQ(widget.styleSheet(), QStringLiteral("QWidget { color: red; }"));
}

// The texts are joined without a separator, so "A{}" and "B{}" give "A{}B{}". Appending adds to
// the widget's present sheet, while applying replaces it.
TEST(StyleSheetTest, TwoSheetsAreJoinedOnlyWhenBothOpen)
{
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("first.qss"));
    const QString second = folder.filePath(QStringLiteral("second.qss"));
    for (const auto& [name, text] :
        { std::make_pair(first, QByteArray("A{}")), std::make_pair(second, QByteArray("B{}")) }) {
        // The file is closed at the end of each pass, which writes its contents out before the
        // helpers read it.
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QWidget widget;
    applyStyleSheetFiles(&widget, first, second);
    EXPECT_EQ(widget.styleSheet(), QStringLiteral("A{}B{}"));
    appendStyleSheetFile(&widget, first);
    EXPECT_EQ(widget.styleSheet(), QStringLiteral("A{}B{}A{}"));
    applyStyleSheetFile(&widget, second);
    EXPECT_EQ(widget.styleSheet(), QStringLiteral("B{}"));

    {
        MessageBoxWatch watch;
        applyStyleSheetFiles(&widget, folder.filePath(QStringLiteral("gone.qss")), second);
        EXPECT_TRUE(watch.text.endsWith(QStringLiteral("gone.qss'")));
    }
    {
        // Here the first file opens and only the second is missing. The first must not be applied
        // alone, so the widget still has "B{}" after both failures.
        MessageBoxWatch watch;
        applyStyleSheetFiles(&widget, first, folder.filePath(QStringLiteral("lost.qss")));
        EXPECT_TRUE(watch.text.endsWith(QStringLiteral("lost.qss'")));
    }
    EXPECT_EQ(widget.styleSheet(), QStringLiteral("B{}"));

    // Both helpers must accept a null widget. Refreshing a real one must leave its sheet text as
    // it was.
    refreshStyleSheet(nullptr);
    repolish(nullptr);
    refreshStyleSheet(&widget);
    EXPECT_EQ(widget.styleSheet(), QStringLiteral("B{}"));
}

// The common sheet and its 59 images are one set: every image is used,
// every image used exists and loads.
TEST(CommonStyleSheetTest, NamesEveryImageOfItsFolderAndNoOther)
{
    const QString sheet = readAll(commonSheet);
    ASSERT_FALSE(sheet.isEmpty());
    QSet<QString> used;
    // Captures the resource path between the brackets: "url(:/a/b.png)" gives ":/a/b.png". Quoted
    // or relative paths do not match, so an image named that way would count as unused. The set
    // drops repeated uses.
    const QRegularExpression url(QStringLiteral(R"(url\((:/[^)]+)\))"));
    for (auto match = url.globalMatch(sheet); match.hasNext();)
        used.insert(match.next().captured(1));
    QSet<QString> present;
    // The folder lists bare file names, so the folder path is put in front to make them comparable
    // with the paths in the sheet.
    for (const QString& name : QDir(imageFolder).entryList(QDir::Files))
        present.insert(imageFolder + QStringLiteral("/") + name);
    // Adding or removing an image means changing this number together with the sheet.
    EXPECT_EQ(present.size(), 59);
    EXPECT_EQ(used, present);
    // A file can exist and still not decode; QImage is null in that case.
    for (const QString& image : present)
        EXPECT_FALSE(QImage(image).isNull()) << image.toStdString();
}

// The checks compare exact text, spaces included, so merely reformatting the sheet can fail them.
TEST(CommonStyleSheetTest, SelectsTheFixedLookValues)
{
    const QString sheet = readAll(commonSheet);
    EXPECT_TRUE(sheet.contains(QStringLiteral("background-color: rgb(80, 80, 80)")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("color: rgb(140, 140, 140)")));
    const char* values[] = { "textLabel", "titleLabel", "image", "emptyListContentsLabel", "error",
        "warning", "info", "readOnlyLineEdit", "roundedSpinBox", "flatPushButton", "iconButton",
        "toolBoxButton", "sideBarExpansionButton", "menuButton", "wizardButton", "localToolBar",
        "localToolBarButton", "LayoutView", "sideBar", "GLViewer", "flatHeader", "loggingView",
        "horizontalDivider", "verticalDivider", "optionsList", "dateEdit", "colorPicker",
        "dropMaterialMenu", "shrinkBox", "treeViewEditorWidget", "wide", "last", "open",
        "openable" };
    for (const char* value : values)
        EXPECT_TRUE(sheet.contains(QStringLiteral("[style=\"%1\"]").arg(QLatin1String(value))))
            << value;
    // The ~= selector matches one word in a list separated by spaces, so these states can be
    // combined in one property. "open" is needed in both forms.
    for (const char* word : { "collapsible", "collapsed", "open" })
        EXPECT_TRUE(sheet.contains(QStringLiteral("[style~=\"%1\"]").arg(QLatin1String(word))))
            << word;
    EXPECT_TRUE(sheet.contains(QStringLiteral("[autoStyle=\"section\"]")));
    // Qt style sheets write the :: of a C++ class name as two hyphens, so renaming the class or
    // its namespace breaks this selector without a compile error.
    EXPECT_TRUE(sheet.contains(QStringLiteral("Libraries--View--Widgets--SingleLineTextEdit")));
}

} // namespace
