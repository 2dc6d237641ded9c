/*
 * Checks how an error message is presented and how the user's answer gets back into it. The helper
 * present() arranges an answer for the next modal window, calls the presenter and reports which
 * kind of window opened; the tests then read the flags that were written to the message. Further
 * tests build the error dialog directly, to check its titles, translations, default button and
 * looks.
 */
#include "ViewTestTools.h"

#include <Libraries/View/Dialogs/ErrorDialog.h>
#include <Libraries/View/Exceptions/ShowErrorMessage.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace Libraries::View;
using Libraries::Control::Messages::ErrorMessage;

namespace {

// A message that allows "do not show again" opens the program's own dialog. Otherwise a message
// box opens, with Abort when aborting is allowed and with OK alone when not.
enum class Presentation { Dialog, BoxWithAbort, BoxWithOkOnly };

// What the simulated user does: set the tick or not, then end the window by a button or by a key.
struct Answer {
    bool tick = false;
    /// Clicks the button with this text, or sends the key when empty.
    QString button;
    // A Qt::Key value, used when the button text is empty.
    int key = 0;
};

/// Shows `message` through the presenter, answers whatever opens as told
/// and reports what opened.
Presentation present(const std::shared_ptr<ErrorMessage>& message, const Answer& answer,
    bool* abortVisible = nullptr)
{
    Presentation shown = Presentation::BoxWithOkOnly;
    // Has to be arranged before the presenter is called, because the callback runs while the
    // presenter's window is open. The locals it captures by reference live on until that call has
    // returned.
    ViewTestTools::answerNextModal([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<Dialogs::ErrorDialog*>(modal)) {
            shown = Presentation::Dialog;
            // isVisibleTo() tells whether the button would show along with its dialog, so an
            // explicitly hidden button counts as hidden whatever the state of the window on
            // screen.
            if (abortVisible)
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                    if (button->text() == QStringLiteral("Abort"))
                        *abortVisible = button->isVisibleTo(dialog);
            // The tick applies to the dialog alone; for a message box it is ignored.
            if (answer.tick)
                dialog->findChild<QCheckBox*>()->setChecked(true);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            shown = box->button(QMessageBox::Abort) ? Presentation::BoxWithAbort
                                                    : Presentation::BoxWithOkOnly;
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Error"));
            EXPECT_EQ(box->icon(), QMessageBox::Critical);
        }
        if (!answer.button.isEmpty()) {
            // Button texts can contain a mnemonic mark, as in "&OK". The mark is removed from a
            // copy of the text, so one answer fits both kinds of window.
            for (QPushButton* button : modal->findChildren<QPushButton*>())
                if (button->text().remove(QLatin1Char('&')) == answer.button) {
                    button->click();
                    // Must leave here, or the failure below would be reported although the button
                    // was found.
                    return;
                }
            ADD_FAILURE() << "no button " << answer.button.toStdString();
        } else {
            // The key goes to the window and not to a button, so this exercises the window's own
            // choice of default and escape button.
            QTest::keyClick(modal, static_cast<Qt::Key>(answer.key));
        }
    });
    Exceptions::showErrorMessage(nullptr, message, QStringLiteral("The file could not be read."));
    return shown;
}

// One row of the table below: the two flags offered, the answer given, then the window and the two
// flags expected afterwards.
struct PresenterCase {
    const char* title;
    bool allowAbort;
    bool allowDoNotShowAgain;
    Answer answer;
    Presentation shown;
    bool abortRequested;
    bool doNotShowAgain;
};

TEST(ShowErrorMessageTest, WritesTheAnswerBackAsOffered)
{
    // The tick counts together with OK only: "tick and Abort" leaves doNotShowAgain false. Escape
    // means Abort where aborting is allowed; where it is not, it closes the dialog, requests
    // nothing and drops the tick. Enter acts as OK in both kinds of window.
    const PresenterCase cases[] = {
        { "tick and OK", true, true, { true, QStringLiteral("OK") }, Presentation::Dialog, false,
            true },
        { "OK without tick", true, true, { false, QStringLiteral("OK") }, Presentation::Dialog,
            false, false },
        { "tick and Abort", true, true, { true, QStringLiteral("Abort") }, Presentation::Dialog,
            true, false },
        { "Escape", true, true, { false, {}, Qt::Key_Escape }, Presentation::Dialog, true, false },
        { "Enter is OK", true, true, { true, {}, Qt::Key_Return }, Presentation::Dialog, false,
            true },
        { "Escape, not abortable", false, true, { true, {}, Qt::Key_Escape }, Presentation::Dialog,
            false, false },
        { "box, Abort", true, false, { false, QStringLiteral("Abort") }, Presentation::BoxWithAbort,
            true, false },
        { "box, OK", true, false, { false, QStringLiteral("OK") }, Presentation::BoxWithAbort,
            false, false },
        { "box, Enter", true, false, { false, {}, Qt::Key_Return }, Presentation::BoxWithAbort,
            false, false },
        { "neither flag", false, false, { false, QStringLiteral("OK") },
            Presentation::BoxWithOkOnly, false, false },
    };
    for (const PresenterCase& c : cases) {
        SCOPED_TRACE(c.title);
        // A new message for each case, so no flag is left over from the one before. The
        // exception's own text plays no part, since present() passes the text to show.
        auto message = std::make_shared<ErrorMessage>(
            std::make_exception_ptr(std::runtime_error("x")), c.allowAbort, c.allowDoNotShowAgain);
        // Has to come first: the flags compared below are written during this call.
        EXPECT_EQ(present(message, c.answer), c.shown);
        EXPECT_EQ(message->abortRequested, c.abortRequested);
        EXPECT_EQ(message->doNotShowAgain, c.doNotShowAgain);
    }
}

TEST(ShowErrorMessageTest, ABoxWithoutFlagsOffersOkAlone)
{
    // A null exception will do here, as the text to show is passed separately.
    auto message = std::make_shared<ErrorMessage>(std::exception_ptr(), false, false);
    std::vector<QMessageBox::StandardButton> buttons;
    ViewTestTools::answerNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        // The buttons are noted while the box is still open, before the click ends it.
        for (QAbstractButton* button : box->buttons())
            buttons.push_back(box->standardButton(button));
        box->button(QMessageBox::Ok)->click();
    });
    Exceptions::showErrorMessage(nullptr, message, QStringLiteral("text"));
    EXPECT_EQ(buttons, std::vector<QMessageBox::StandardButton> { QMessageBox::Ok });
}

TEST(ShowErrorMessageTest, AbortShowsOnlyWhenOffered)
{
    for (const bool allowAbort : { false, true }) {
        auto message = std::make_shared<ErrorMessage>(std::exception_ptr(), allowAbort, true);
        // Starts as the opposite of what is expected, so the check passes only if present() found
        // the Abort button and wrote its state. With allowAbort false this starts as true and must
        // become false: the button exists but is hidden.
        bool abortVisible = !allowAbort;
        present(message, { false, QStringLiteral("OK") }, &abortVisible);
        EXPECT_EQ(abortVisible, allowAbort);
    }
}

TEST(ErrorDialogTest, BuildsItsRowsWithTranslatedTexts)
{
    // Must exist before the dialog, whose texts are looked up while it is being built.
    ViewTestTools::RecordingTranslator translator;
    Dialogs::ErrorDialog dialog(
        nullptr, QStringLiteral("message"), true, QString(), QStyle::SP_MessageBoxCritical);
    // An empty title falls back to the translated "Error"; the second dialog shows that a given
    // title is kept.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Error"));
    EXPECT_FALSE(dialog.doNotShowAgain());
    const QString context = QStringLiteral("Libraries::View::Dialogs::ErrorDialog");
    for (const char* text : { "Error", "Do not show again", "OK", "Abort" })
        EXPECT_TRUE(translator.saw(context, QLatin1String(text))) << text;

    Dialogs::ErrorDialog titled(nullptr, QStringLiteral("message"), false, QStringLiteral("Import"),
        QStyle::SP_MessageBoxWarning);
    EXPECT_EQ(titled.windowTitle(), QStringLiteral("Import"));
    QPushButton* ok = nullptr;
    for (QPushButton* button : titled.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("OK"))
            ok = button;
    ASSERT_NE(ok, nullptr);
    // As the default button, OK is what Enter triggers.
    EXPECT_TRUE(ok->isDefault());
}

TEST(ErrorDialogTest, BoxTitleIsTranslatedInTheHandlerContext)
{
    ViewTestTools::RecordingTranslator translator;
    // Allowing Abort but no "do not show again" selects the message box, whose title is looked up
    // in another context than the dialog's.
    auto message = std::make_shared<ErrorMessage>(std::exception_ptr(), true, false);
    present(message, { false, QStringLiteral("OK") });
    EXPECT_TRUE(translator.saw(
        QStringLiteral("Libraries::View::Exceptions::ErrorHandler"), QStringLiteral("Error")));
}

// What the user sees: icon, wrapped message, the box and both buttons.
TEST(ErrorDialogGrabTest, LooksLikeTheReference)
{
    // The message is long enough to need wrapping, and allowing Abort brings both buttons into the
    // picture.
    Dialogs::ErrorDialog dialog(nullptr,
        QStringLiteral("The file \"/materials/fabrics/upholstery/woven-wool-blue-grey.lumf\" could "
                       "not be read. The system cannot find the file specified."),
        true, QString(), QStyle::SP_MessageBoxCritical);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QString failure
        = ViewTestTools::compareWithReference(&dialog, QStringLiteral("ErrorDialog"));
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}

} // namespace
