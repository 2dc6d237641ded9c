/*
 * Checks the texts that users get for exceptions. The main test wraps exceptions of many types in
 * exception pointers, passes them to getErrorMessage and compares the result, including lists of
 * errors, unknown codes and names that are not UTF-8. Other tests cover the wording of system
 * errors and the context in which each handler looks up its texts. The last one follows a message
 * through showError to the box on screen.
 */
#include "ViewTestTools.h"

#include <Libraries/Basics/Exceptions/DeviceException.h>
#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/Exceptions/LumfException.h>
#include <Libraries/Control/Processes/ProcessException.h>
#include <Libraries/View/Exceptions/DeviceErrorHandler.h>
#include <Libraries/View/Exceptions/DeviceErrors.h>
#include <Libraries/View/Exceptions/ErrorHandler.h>

#include <ov/base/LocalizableException.h>
#include <ov/base/PathText.h>

#include <boost/filesystem/exception.hpp>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTranslator>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <system_error>

using namespace Libraries::Basics::Exceptions;
using Libraries::Control::Processes::ProcessException;
using Libraries::View::Exceptions::ErrorHandler;

namespace {

// Builds a standard filesystem error from an errno value. An empty second path counts as absent:
// the expected texts then quote the first path alone.
std::filesystem::filesystem_error systemError(int value, const char* path1, const char* path2 = "")
{
    return { "operation", path1, path2, std::error_code(value, std::generic_category()) };
}

// The exception is made by a function, so a row can hold one of a family's types or a thrown int
// or struct alike.
struct MessageCase {
    const char* title;
    std::function<std::exception_ptr()> make;
    QString expected;
};

// E is deduced from the argument, so the exception keeps its exact type. Taking it by a common
// base class would slice it, and the handler for its own family would no longer be chosen.
template <typename E> std::function<std::exception_ptr()> thrown(E exception)
{
    return [exception] { return std::make_exception_ptr(exception); };
}

// The entries are numbered from 1, so a count of 2 gives e1 and e2, and a count of 0 gives an
// empty list.
std::exception_ptr internalList(int count)
{
    std::vector<std::exception_ptr> list;
    for (int index = 1; index <= count; ++index)
        list.push_back(std::make_exception_ptr(InternalException(L"e" + std::to_wstring(index))));
    return std::make_exception_ptr(ExceptionList(list));
}

/// Not derived from the program's exceptions: row 10 takes its own name.
class StrangeFailure : public Exception {
public:
    // The expected text is "StrangeFailure: odd", the class name without its namespace followed by
    // this message.
    StrangeFailure() { setMessage(L"odd"); }
};

// Has no base class at all, so no handler can get a text from it and the general one is used.
struct NotAnException { };

// The texts for entries first to last, both included, with a blank line between them. For 1 and 1
// it is a single text without a separator.
QString expectedInternal(int first, int last)
{
    QStringList texts;
    for (int index = first; index <= last; ++index)
        texts << QStringLiteral("Internal error: e%1").arg(index);
    return texts.join(QStringLiteral("\n\n"));
}

TEST(ErrorHandlerTest, EveryExceptionFamilyGetsItsText)
{
    // These are named objects because FilesystemException is given their addresses; they must
    // outlive the table, whose rows are turned into text at the end of the test.
    const std::filesystem::filesystem_error notFound = systemError(ENOENT, "/d/a.lumf");
    const std::filesystem::filesystem_error notEmpty = systemError(ENOTEMPTY, "/d");
    const std::filesystem::filesystem_error inputOutput = systemError(EIO, "/d");
    const std::filesystem::filesystem_error full = systemError(ENOSPC, "/d/a", "/e/b");
    // A list of six errors names both counts and shows the first five; five are shown in full, one
    // gets no heading, and none gives an empty text. A code without a text of its own yields its
    // family's numbered text, such as "Lumf exception 14.". Bytes that are not UTF-8 become U+FFFD
    // one by one: the name \xff\xfe.lumf gives two of them, and after the lone \xc3 the dot is
    // kept.
    const MessageCase cases[] = {
        { "six errors", [] { return internalList(6); },
            QStringLiteral("6 errors occurred. Showing the first 5 errors:\n\n")
                + expectedInternal(1, 5) },
        { "five errors", [] { return internalList(5); },
            QStringLiteral("5 errors occurred:\n\n") + expectedInternal(1, 5) },
        { "one error", [] { return internalList(1); }, expectedInternal(1, 1) },
        { "no error", [] { return internalList(0); }, QString() },
        { "nested list",
            [] {
                // The outer list has two entries, a list and a single error. The inner list counts
                // as one, so the outer heading says 2 although three errors are shown, and the
                // inner heading is repeated in its place.
                return std::make_exception_ptr(ExceptionList(
                    { internalList(2), std::make_exception_ptr(InternalException(L"e3")) }));
            },
            QStringLiteral("2 errors occurred:\n\n2 errors occurred:\n\nInternal error: e1\n\n"
                           "Internal error: e2\n\nInternal error: e3") },
        { "code 1 with ENOENT", thrown(FilesystemException(FileNotFound, "/d/a.lumf", &notFound)),
            QStringLiteral("The file \"/d/a.lumf\" was not found. The system cannot find the file "
                           "specified.") },
        { "code 0 alone", thrown(FilesystemException(SystemErrorOnly)),
            QStringLiteral("File system exception 0.") },
        { "code 0 with ENOTEMPTY", thrown(FilesystemException(SystemErrorOnly, &notEmpty)),
            QStringLiteral("The directory cannot be removed: \"/d\".") },
        { "code 0 with EIO", thrown(FilesystemException(SystemErrorOnly, &inputOutput)),
            QStringLiteral("Input/output error: \"/d\".") },
        { "code 0 with two paths", thrown(FilesystemException(SystemErrorOnly, &full)),
            QStringLiteral("The disk is full: \"/d/a\", \"/e/b\".") },
        { "code 7", thrown(FilesystemException(FileNotCopied, "/a", "/b")),
            QStringLiteral("The file \"/a\" could not be copied to \"/b\".") },
        { "code 13", thrown(FilesystemException(static_cast<FilesystemExceptionCode>(13), "/a")),
            QStringLiteral("File system exception 13.") },
        { "boost error",
            thrown(boost::filesystem::filesystem_error("op", "/x", "/y",
                boost::system::error_code(EACCES, boost::system::generic_category()))),
            QStringLiteral("Access is denied: \"/x\", \"/y\".") },
        { "boost error without paths",
            thrown(boost::filesystem::filesystem_error(
                "op", boost::system::error_code(EROFS, boost::system::system_category()))),
            QStringLiteral("The media is write protected.") },
        { "format, nothing known", thrown(FileFormatException(L"", L"")),
            QStringLiteral("The file has an invalid format.") },
        { "format with path and detail", thrown(FileFormatException(L"/s.xml", L"bad tag")),
            QStringLiteral("The file \"/s.xml\" has an invalid format (bad tag).") },
        { "lumf 8", thrown(LumfException(MaterialNotRenamed, L"/m.lumf", L"A", L"B")),
            QStringLiteral(
                "The material \"A\" could not be renamed to \"B\" in the file \"/m.lumf\".") },
        { "lumf 3", thrown(LumfException(VersionTooOld, L"/m.lumf", L"", L"", L"0.9")),
            QStringLiteral(
                "The Lumf file \"/m.lumf\" has version 0.9. Editing and other manipulations "
                "are only supported for Lumf file versions 1.0 and above.") },
        { "lumf 4", thrown(LumfException(MaterialNotFound, L"/m.lumf", L"Wool")),
            QStringLiteral("Material \"Wool\" not found in file \"/m.lumf\".") },
        { "lumf 14", thrown(LumfException(static_cast<LumfExceptionCode>(14), L"/m.lumf")),
            QStringLiteral("Lumf exception 14.") },
        { "name not UTF-8", thrown(ov::NameNotUtf8Error("/d/Caf\xe9.lumf")),
            QStringLiteral("The file name \"/d/Caf\uFFFD.lumf\" is not valid UTF-8.") },
        { "format, a name's byte that is not UTF-8",
            thrown(FileFormatException(ov::path_to_wstring("/d/Caf\xe9.xml"), L"")),
            QStringLiteral("The file \"/d/Caf\uFFFD.xml\" has an invalid format.") },
        { "lumf 0, a name's byte that is not UTF-8",
            thrown(LumfException(NotALumfFile, ov::path_to_wstring("/d/\xff\xfe.lumf"))),
            QStringLiteral("The file \"/d/\uFFFD\uFFFD.lumf\" is not a valid Lumf file.") },
        { "code 1, a name's byte that is not UTF-8",
            thrown(FilesystemException(FileNotFound, "/d/Caf\xc3.lumf")),
            QStringLiteral("The file \"/d/Caf\uFFFD.lumf\" was not found.") },
        { "process exited",
            thrown(ProcessException(Libraries::Control::Processes::ProcessExited, 3)),
            QStringLiteral("The process exited with code 3.") },
        { "process 7",
            thrown(ProcessException(
                static_cast<Libraries::Control::Processes::ProcessExceptionCode>(7))),
            QStringLiteral("Process exception 7.") },
        { "device code 0 hides its message", thrown(DeviceException(0, L"cable")),
            QStringLiteral("No connection to the device") },
        { "device code 4", thrown(DeviceException(4, L"timeout")),
            QStringLiteral("A problem with the hardware occurred (timeout)") },
        { "device code -1", thrown(DeviceException(-1, L"")),
            QStringLiteral("Device exception -1") },
        { "hardware error", thrown(ov::device::HarwareError("timeout")),
            QStringLiteral("A problem with the hardware occurred (timeout)") },
        { "blocked device", thrown(ov::device::DeviceBlocked("busy")),
            QStringLiteral("The device is blocked by another application") },
        { "unknown device error", thrown(ov::device::DeviceException("lost")),
            QStringLiteral("An unknown error occurred (lost)") },
        { "other program exception", thrown(StrangeFailure()),
            QStringLiteral("StrangeFailure: odd") },
        { "standard exception", thrown(std::runtime_error("plain")), QStringLiteral("plain") },
        { "localizable",
            thrown(ov::LocalizableException(
                ov::LocalizableString("Test::Context", "Value %1% is bad") % 7)),
            QStringLiteral("Value 7 is bad") },
        { "thrown int", [] { return std::make_exception_ptr(42); },
            QStringLiteral("Unhandled exception.") },
        { "something else", [] { return std::make_exception_ptr(NotAnException {}); },
            QStringLiteral("Unhandled exception.") },
    };
    // Compared as std::string so that a mismatch is printed as readable text. The title names the
    // failing row, and the loop goes on to the next one.
    for (const MessageCase& c : cases)
        EXPECT_EQ(ErrorHandler::getErrorMessage(c.make()).toStdString(), c.expected.toStdString())
            << c.title;
    // No exception gives a null string, which is stricter than empty; the comparison in the loop
    // above could not tell the two apart.
    EXPECT_TRUE(ErrorHandler::getErrorMessage(std::exception_ptr()).isNull());
}

// Each system error text is picked by what the error means.
TEST(ErrorHandlerTest, SystemErrorsAreToldByMeaning)
{
    // Several errno values share a text: EACCES and EPERM both tell of denied access, ENOSPC and
    // EDQUOT both of a full disk. EIO stands for the values without a special text, for which the
    // system's own wording is expected.
    const std::pair<int, const char*> cases[] = {
        { ENOENT, "The system cannot find the file specified" },
        { ENOTDIR, "The system cannot find the path specified" },
        { EMFILE, "The system cannot open the file" },
        { ENFILE, "The system cannot open the file" },
        { EACCES, "Access is denied" },
        { EPERM, "Access is denied" },
        { ENODEV, "The system cannot find the drive specified" },
        { ENOTEMPTY, "The directory cannot be removed" },
        { EBUSY, "The directory cannot be removed" },
        { EROFS, "The media is write protected" },
        { ENOSPC, "The disk is full" },
        { EDQUOT, "The disk is full" },
        { ENETUNREACH, "The network path was not found" },
        { EHOSTUNREACH, "The network path was not found" },
        { EEXIST, "The file exists." },
        { EIO, "Input/output error" },
    };
    for (const auto& [value, text] : cases) {
        const std::filesystem::filesystem_error error = systemError(value, "/p");
        // Code 0 adds no sentence of its own, so what remains is the system error's text, the
        // quoted path and a full stop. ENOSPC, for example, gives: The disk is full: "/p".
        EXPECT_EQ(ErrorHandler::getErrorMessage(
                      std::make_exception_ptr(FilesystemException(SystemErrorOnly, &error)))
                      .toStdString(),
            std::string(text) + ": \"/p\".")
            << value;
    }
}

TEST(ErrorHandlerTest, TextsAreTranslatedInTheirHandlersContext)
{
    // Has to be there before the calls below, which are made for their lookups alone; the texts
    // they return are dropped.
    ViewTestTools::RecordingTranslator translator;
    const std::filesystem::filesystem_error notFound = systemError(ENOENT, "/a");
    // Six entries are needed for the heading that names both counts. The entries themselves also
    // cause the lookup of "Internal error: %1".
    ErrorHandler::getErrorMessage(internalList(6));
    // With the system error attached, two texts are looked up: the sentence for the code and the
    // one for ENOENT.
    ErrorHandler::getErrorMessage(
        std::make_exception_ptr(FilesystemException(FileNotFound, "/a", &notFound)));
    ErrorHandler::getErrorMessage(std::make_exception_ptr(FileFormatException(L"", L"")));
    ErrorHandler::getErrorMessage(std::make_exception_ptr(LumfException(NotALumfFile, L"/a")));
    ErrorHandler::getErrorMessage(
        std::make_exception_ptr(ProcessException(Libraries::Control::Processes::ProcessCrashed)));
    ErrorHandler::getErrorMessage(std::make_exception_ptr(DeviceException(9, L"")));
    ErrorHandler::getErrorMessage(std::make_exception_ptr(42));
    // These are source texts as they are looked up, with %1 and %2 not yet filled in. Some lack
    // the full stop that the finished message has, as in "The file has an invalid format", because
    // it is added after translation. Changing the wording or the context in a handler means
    // changing it here and in the translations too.
    const std::pair<const char*, const char*> expected[] = {
        { "ExceptionListHandler", "%1 errors occurred. Showing the first %2 errors:" },
        { "DefaultErrorHandler", "Internal error: %1" },
        { "DefaultErrorHandler", "Unhandled exception." },
        { "FilesystemErrorHandler", "The file \"%1\" was not found." },
        { "FilesystemErrorHandler", "The system cannot find the file specified" },
        { "FileFormatErrorHandler", "The file has an invalid format" },
        { "LumfErrorHandler", "The file \"%1\" is not a valid Lumf file." },
        { "ProcessErrorHandler", "The process crashed." },
        { "DeviceErrorHandler", "An unknown error occurred" },
    };
    for (const auto& [handler, text] : expected)
        EXPECT_TRUE(
            translator.saw(QStringLiteral("Libraries::View::Exceptions::") + QLatin1String(handler),
                QLatin1String(text)))
            << handler << ": " << text;
}

/// Translates one text of one context.
class OneTextTranslator : public QTranslator {
public:
    // A null string tells Qt that this translator has no entry, and Qt then falls back to other
    // translators or to the source text.
    QString translate(
        const char* context, const char* sourceText, const char*, int n) const override
    {
        // The context and the source text must both match. The count is put in here through %1, so
        // a count of 3 gives "3 Dateien".
        if (QLatin1String(context) == QLatin1String("Test::Context")
            && QLatin1String(sourceText) == QLatin1String("%n files"))
            return QStringLiteral("%1 Dateien").arg(n);
        return {};
    }
    // Nothing is loaded from a file, so the base class would report this translator as empty.
    bool isEmpty() const override { return false; }
};

TEST(ErrorHandlerTest, LocalizableTextsGoThroughTheApplicationsTranslators)
{
    OneTextTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // The count 3 travels with the text and reaches translate() as n.
    const auto text = with_plural_count(ov::LocalizableString("Test::Context", "%n files"), 3);
    EXPECT_EQ(
        ErrorHandler::getErrorMessage(std::make_exception_ptr(ov::LocalizableException(text))),
        QStringLiteral("3 Dateien"));
    // The same source text in another context finds no translation and comes back as it is. No
    // count is given, so %n stays in place.
    EXPECT_EQ(Libraries::View::Exceptions::translateLocalizable("Other", L"%n files", std::nullopt),
        L"%n files");
    // Translators are shared by the whole application; left installed, this one could affect tests
    // that run later.
    QCoreApplication::removeTranslator(&translator);
}

TEST(ErrorHandlerTest, ShowErrorPresentsTheTextOfTheMessagesException)
{
    // With both flags false a plain message box opens, which is what the callback below expects.
    auto message = std::make_shared<Libraries::Control::Messages::ErrorMessage>(
        std::make_exception_ptr(InternalException(L"lost")), false, false);
    QString shown;
    // Set up before showError is called, since the box is read and closed while that call is
    // running.
    ViewTestTools::answerNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        // The text is copied before the click that closes the box.
        shown = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    ErrorHandler::showError(nullptr, message);
    // The prefix shows that showError got the text from the message's exception in the same way as
    // getErrorMessage does.
    EXPECT_EQ(shown, QStringLiteral("Internal error: lost"));
}

} // namespace
