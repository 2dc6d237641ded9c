/*
 * Checks how the save dialog derives its default suffix from the chosen name filter, and which
 * path a typed name turns into. Some tests drive a dialog object directly by picking filters;
 * others run it modally, where a callback registered beforehand with answerNextModal types a name
 * or closes the window. The folders are temporary and the dialogs only return paths.
 */
#include "ViewTestTools.h"

#include <Libraries/View/Dialogs/SaveFileDialog.h>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTemporaryDir>

using Libraries::View::Dialogs::SaveFileDialog;

namespace {

// Holds one filter for each suffix case: three characters, four characters, a wildcard, several
// patterns and mixed case. The first one sets the suffix a new dialog starts from.
const QString screenshotFilters = QStringLiteral(
    "High Dynamic Range Images (*.hdr);;OpenEXR Images (*.exr);;PNG Images (*.png);;"
    "JPEG Images (*.jpg);;Bitmap Images (*.bmp);;JPEG Images (*.jpeg);;All Files (*.*);;"
    "Images (*.png *.jpg);;Odd Case (*.TiF)");

/// What the dialog does when the user picks a filter from its list.
void pickFilter(SaveFileDialog& dialog, const QString& filter)
{
    dialog.selectNameFilter(filter);
    ASSERT_EQ(dialog.selectedNameFilter(), filter);
    // Selecting a filter from code does not emit filterSelected, which Qt sends for a user's
    // choice, so it is emitted by hand.
    emit dialog.filterSelected(filter);
}

/// Types the name into the dialog's file name field and accepts it.
void typeAndAccept(QWidget* modal, const QString& name)
{
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_TRUE(dialog);
    // The field is found by the object name Qt gives it in its own dialog; a native platform
    // dialog would have no such child.
    auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(nameField) << "Qt's own widget dialog expected";
    nameField->setText(name);
    // QFileDialog makes its accept protected; QDialog dispatches to it.
    static_cast<QDialog*>(dialog)->accept();
}

} // namespace

TEST(SaveFileDialog, TheDefaultSuffixFollowsFiltersOfThreeCharacterExtensions)
{
    QTemporaryDir folder;
    SaveFileDialog dialog(
        nullptr, QStringLiteral("Save Screenshot"), folder.path(), screenshotFilters);
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    const struct {
        const char* filter;
        const char* suffix;
    } picks[] = {
        { "OpenEXR Images (*.exr)", "exr" },
        { "PNG Images (*.png)", "png" },
        { "JPEG Images (*.jpeg)", "png" }, // four characters: kept
        { "All Files (*.*)", "png" },
        { "Images (*.png *.jpg)", "png" }, // several patterns: kept
        { "Odd Case (*.TiF)", "TiF" },
        { "Bitmap Images (*.bmp)", "bmp" },
    };
    // The rows share one dialog and their order matters: a row marked as kept expects the suffix
    // left by the row before. After "*.png" sets "png", "*.jpeg" must leave "png" in place.
    for (const auto& pick : picks) {
        SCOPED_TRACE(pick.filter);
        pickFilter(dialog, QString::fromLatin1(pick.filter));
        EXPECT_EQ(dialog.defaultSuffix(), QString::fromLatin1(pick.suffix));
    }
}

TEST(SaveFileDialog, ATypedNameGetsTheExtensionOfTheFirstFilter)
{
    QTemporaryDir folder;
    // Registered before the call, because getSaveFileName blocks until the dialog is closed.
    ViewTestTools::answerNextModal(
        [](QWidget* modal) { typeAndAccept(modal, QStringLiteral("kitchen")); });
    const QString path = SaveFileDialog::getSaveFileName(nullptr, QStringLiteral("Save Scene As"),
        folder.path(), QStringLiteral("Scene Files (*.mvs)"));
    EXPECT_EQ(path, folder.filePath(QStringLiteral("kitchen.mvs")));
}

TEST(SaveFileDialog, CancellingGivesAnEmptyPath)
{
    QTemporaryDir folder;
    ViewTestTools::answerNextModal([](QWidget* modal) { modal->close(); });
    EXPECT_TRUE(SaveFileDialog::getSaveFileName(
        nullptr, QStringLiteral("Save Screenshot"), folder.path(), screenshotFilters)
                    .isEmpty());
}

TEST(SaveFileDialog, AFirstFilterWithoutAThreeCharacterExtensionLeavesTheSuffixEmpty)
{
    QTemporaryDir folder;
    for (const char* filter : { "All Files (*.*)", "JPEG Images (*.jpeg)" }) {
        SCOPED_TRACE(filter);
        SaveFileDialog dialog(nullptr, QString(), folder.path(), QString::fromLatin1(filter));
        ViewTestTools::answerNextModal(
            [](QWidget* modal) { typeAndAccept(modal, QStringLiteral("shot")); });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_TRUE(dialog.defaultSuffix().isEmpty());
        // With no default suffix the typed name comes back unchanged, as "shot" and not
        // "shot.jpeg".
        EXPECT_EQ(dialog.selectedFiles().value(0), folder.filePath(QStringLiteral("shot")));
    }
}
