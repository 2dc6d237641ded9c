/*
 * Tests which translations are offered as languages, which entry is preselected for a stored code,
 * and what the dialog does on OK. The listing test and the dialog test first build a
 * TranslationFolder, which fills a scratch data root and publishes it through the application's
 * DataRootPath property. The preselection tests need no files, as they pass hand-made lists of
 * choices. The dialog test clicks the real widgets and reads the outcome back from the "Language"
 * key in QSettings, which it removes at its end.
 */
#include <Main/Dialogs/LanguageChoices.h>
#include <Main/Dialogs/LanguageDialog.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <filesystem>
#include <fstream>

namespace Vistrel::View::Dialogs {
namespace {

namespace fs = std::filesystem;

// The content is no real translation, so the tests can rest only on file names and file kinds, not
// on loaded texts.
void touch(const fs::path& path)
{
    std::ofstream(path) << "qm";
}

/// A data root whose "Translations" folder holds German (plain and
/// Austrian), British English, French, a file of another program, a link
/// and a folder that look like translations.
class TranslationFolder {
public:
    TranslationFolder()
    {
        const fs::path folder = translations();
        fs::create_directories(folder);
        for (const char* name : { "LumfViewer_de.qm", "LumfViewer_de_AT.qm", "LumfViewer_en_GB.qm",
                 "LumfViewer_fr.qm", "Other_es.qm" })
            touch(folder / name);
        // The link points to an existing translation file, so a check that follows links would
        // take it for a plain file and offer "it".
        fs::create_symlink(folder / "LumfViewer_fr.qm", folder / "LumfViewer_it.qm");
        fs::create_directories(folder / "LumfViewer_nl.qm");
        qApp->setProperty("DataRootPath", QString::fromStdString(m_root.path().string()));
    }
    // An invalid QVariant removes the dynamic property. The destructor body runs before m_root is
    // destroyed, so the property does not outlive the object whose path it holds.
    ~TranslationFolder() { qApp->setProperty("DataRootPath", QVariant()); }
    fs::path translations() const { return m_root.path() / "Translations"; }

private:
    MIRAVEL::utils::test::ScratchFolder m_root;
};

QStringList codesOf(const QVector<LanguageChoice>& choices)
{
    QStringList codes;
    for (const auto& choice : choices)
        codes << choice.code;
    return codes;
}

TEST(LanguageChoices, EnglishFirstThenOneEntryPerTranslationOfAnotherLanguage)
{
    TranslationFolder root;
    const auto choices = listLanguageChoices(root.translations());
    ASSERT_FALSE(choices.isEmpty());
    EXPECT_EQ(choices[0].code, QStringLiteral("en"));
    EXPECT_EQ(choices[0].text, QStringLiteral("English"));
    // The first entry is checked on its own above. The others are sorted because a directory is
    // read in no fixed order.
    QStringList rest = codesOf(choices).mid(1);
    rest.sort();
    EXPECT_EQ(rest, (QStringList { "de", "de_AT", "fr" })) << "no British English, link or folder";
    for (const auto& choice : choices) {
        // Qt names the Austrian variant natively "Österreichisches Deutsch".
        if (choice.code == QStringLiteral("de")) {
            EXPECT_EQ(choice.text, QStringLiteral("Deutsch (German)"));
        } else if (choice.code == QStringLiteral("de_AT")) {
            // Only the ending is compared, so both "Deutsch (German)" and "Österreichisches
            // Deutsch (German)" pass.
            EXPECT_TRUE(choice.text.endsWith(QStringLiteral("Deutsch (German)")));
        } else if (choice.code == QStringLiteral("fr")) {
            EXPECT_EQ(choice.text, QStringLiteral("fran\u00E7ais (French)"));
        }
    }

    // A folder that does not exist gives the English entry alone.
    EXPECT_EQ(codesOf(listLanguageChoices(root.translations() / "missing")), QStringList { "en" });
}

TEST(LanguageChoices, PreselectionPrefersTheRegionThenTheLanguageThenEnglish)
{
    const QVector<LanguageChoice> choices { { "English", "en" }, { "Deutsch (German)", "de" },
        { "Deutsch (German)", "de_AT" }, { "fran\u00E7ais (French)", "fr" } };
    // The expected number is a row in `choices`. "de_AT" has an entry of its own in row 2, "de_CH"
    // has none and falls back to plain "de" in row 1, and "ja_JP" matches no language and ends at
    // English in row 0.
    const struct {
        const char* stored;
        int expected;
    } cases[] = { { "de_AT", 2 }, { "de_DE", 1 }, { "de_CH", 1 }, { "fr_CA", 3 }, { "ja_JP", 0 },
        { "en_US", 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(preselectedLanguageChoice(choices, QString::fromLatin1(c.stored)), c.expected)
            << c.stored;
    // An empty list has no English row to fall back on, so the result is -1 and must not be used
    // as an index unchecked.
    EXPECT_EQ(preselectedLanguageChoice({}, QStringLiteral("de")), -1);
}

TEST(LanguageChoices, PreselectionPrefersTheEntryThatStatesTheCountryAsTheStoredCodeDoes)
{
    // Qt places plain "de" in Germany too, and the folder's order is not sorted.
    const LanguageChoice english { "English", "en" };
    // Both German entries carry the same text, so only the code tells which one was picked.
    const LanguageChoice plain { "Deutsch (German)", "de" };
    const LanguageChoice germany { "Deutsch (German)", "de_DE" };
    // The swapped lists show that position does not decide between the German entries. A hyphen
    // counts like an underscore, "de" takes "de_DE" when that is the only German entry, and
    // "de_AT" goes to plain "de" rather than to Germany.
    const struct {
        QVector<LanguageChoice> choices;
        const char* stored;
        const char* expected;
    } cases[] = {
        { { english, plain, germany }, "de_DE", "de_DE" },
        { { english, germany, plain }, "de_DE", "de_DE" },
        { { english, plain, germany }, "de-DE", "de_DE" },
        { { english, germany, plain }, "de", "de" },
        { { english, plain, germany }, "de", "de" },
        { { english, germany }, "de", "de_DE" },
        { { english, plain }, "de_DE", "de" },
        { { english, plain, germany }, "de_AT", "de" },
    };
    for (const auto& c : cases) {
        const int selected = preselectedLanguageChoice(c.choices, QString::fromLatin1(c.stored));
        // Ends the test before a -1 could be used as an index below.
        ASSERT_GE(selected, 0) << c.stored;
        EXPECT_EQ(c.choices[selected].code, QString::fromLatin1(c.expected))
            << c.stored << " among " << codesOf(c.choices).join(' ').toStdString();
    }
}

/// Once the event loop runs, answers the open message box with No and
/// keeps its text in `asked`.
void answerNextQuestionWithNo(QString& asked)
{
    // The timer has to be set before the click that opens the box, because the click does not
    // return until the box is answered. The lambda holds `asked` by reference, so the string must
    // outlive the timer. It stays untouched when no message box is active.
    QTimer::singleShot(0, [&asked] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = box->text();
            box->button(QMessageBox::No)->click();
        }
    });
}

TEST(LanguageDialog, OkStoresTheChoiceAndAsksForARestartOnlyWhenItChanged)
{
    TranslationFolder root;
    LanguageDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Language"));
    QListWidget* list = dialog.languageList();
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    list->clearSelection();
    EXPECT_FALSE(dialog.okButton()->isEnabled());

    // The language at opening again: stored, no question.
    const int opening = list->currentRow();
    // clearSelection leaves the current row in place, so currentRow still gives the row selected
    // at opening. Selecting it again enables OK, without which click would do nothing.
    list->item(opening)->setSelected(true);
    QString asked = QStringLiteral("none");
    answerNextQuestionWithNo(asked);
    dialog.okButton()->click();
    // Lets the timer run out here, where no question is open, so that it does not linger into the
    // second half.
    QApplication::processEvents();
    EXPECT_EQ(asked, QStringLiteral("none"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(QSettings().value(QStringLiteral("Language")).toString(),
        list->item(opening)->data(Qt::UserRole).toString());

    // Another language: stored, and the restart question comes.
    const int other = opening == 1 ? 2 : 1;
    // The list has four entries, so rows 1 and 2 both exist: opening in row 0 gives row 1 here,
    // opening in row 1 gives row 2.
    list->clearSelection();
    list->item(other)->setSelected(true);
    answerNextQuestionWithNo(asked);
    dialog.okButton()->click();
    EXPECT_TRUE(asked.startsWith(QStringLiteral("The application must be restarted")));
    // The new code is stored even though the restart question was answered with No.
    EXPECT_EQ(QSettings().value(QStringLiteral("Language")).toString(),
        list->item(other)->data(Qt::UserRole).toString());
    QSettings().remove(QStringLiteral("Language"));
}

} // namespace
} // namespace Vistrel::View::Dialogs
