/*
 * Renders an exception record, and the records nested in it, as the readable text of a crash
 * report. For each record GetExceptionText writes the code with its name, the address, the module
 * holding that address if one is found, and details drawn from the record's parameters.
 * FilterAndHandleSEHException puts a decision in front of this: C++ exceptions are passed on
 * without any text, and everything else is reported and then handled.
 */
#include <ov/base/crash/ExceptionText.h>

#include "crash/FixedText.h"
#include "crash/ProcessMaps.h"

namespace ov {

namespace {

using crash::Appender;

const char* exceptionCodeName(std::uint32_t code)
{
    switch (code) {
    case ExceptionCode::AccessViolation:
        return "EXCEPTION_ACCESS_VIOLATION";
    case ExceptionCode::GuardPage:
        return "EXCEPTION_GUARD_PAGE";
    case ExceptionCode::DatatypeMisalignment:
        return "EXCEPTION_DATATYPE_MISALIGNMENT";
    case ExceptionCode::Breakpoint:
        return "EXCEPTION_BREAKPOINT";
    case ExceptionCode::SingleStep:
        return "EXCEPTION_SINGLE_STEP";
    case ExceptionCode::InPageError:
        return "EXCEPTION_IN_PAGE_ERROR";
    case ExceptionCode::IllegalInstruction:
        return "EXCEPTION_ILLEGAL_INSTRUCTION";
    case ExceptionCode::NoncontinuableException:
        return "EXCEPTION_NONCONTINUABLE_EXCEPTION";
    case ExceptionCode::InvalidDisposition:
        return "EXCEPTION_INVALID_DISPOSITION";
    case ExceptionCode::ArrayBoundsExceeded:
        return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
    case ExceptionCode::FloatDenormalOperand:
        return "EXCEPTION_FLT_DENORMAL_OPERAND";
    case ExceptionCode::FloatDivideByZero:
        return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
    case ExceptionCode::FloatInexactResult:
        return "EXCEPTION_FLT_INEXACT_RESULT";
    case ExceptionCode::FloatInvalidOperation:
        return "EXCEPTION_FLT_INVALID_OPERATION";
    case ExceptionCode::FloatOverflow:
        return "EXCEPTION_FLT_OVERFLOW";
    case ExceptionCode::FloatStackCheck:
        return "EXCEPTION_FLT_STACK_CHECK";
    case ExceptionCode::FloatUnderflow:
        return "EXCEPTION_FLT_UNDERFLOW";
    case ExceptionCode::IntegerDivideByZero:
        return "EXCEPTION_INT_DIVIDE_BY_ZERO";
    case ExceptionCode::IntegerOverflow:
        return "EXCEPTION_INT_OVERFLOW";
    case ExceptionCode::PrivilegedInstruction:
        return "EXCEPTION_PRIV_INSTRUCTION";
    case ExceptionCode::StackOverflow:
        return "EXCEPTION_STACK_OVERFLOW";
    case ExceptionCode::DelayLoadFailure:
        return "DLL_DELAYLOAD_FAILURE";
    // Codes without a name still get a text, so the caller can append the result without a null
    // check.
    default:
        return "Unknown Code";
    }
}

// Each line is built in its own small buffer, so one overlong line (a module
// name near the file-name limit) is cut without eating the rest of the report.
constexpr std::size_t LineCapacity = 256;

void appendModuleLine(std::uint64_t address, Appender& text)
{
    char name[256];
    std::uint64_t base = 0;
    // An address outside any file-backed mapping, such as a jump into anonymous memory, gets no
    // module line at all; the rest of the report goes on.
    if (!crash::findModule(address, name, sizeof name, base))
        return;
    char lineBuffer[LineCapacity];
    Appender line(lineBuffer, sizeof lineBuffer);
    line.append("Exception module: ").append(name).append(" (base: 0x");
    crash::appendHex(line, base, 16);
    line.append(")\n");
    text.append(line.text());
}

void appendAdditionalInformation(const ExceptionRecord& record, Appender& text)
{
    char lineBuffer[LineCapacity];
    Appender line(lineBuffer, sizeof lineBuffer);
    line.append("Additional Information: ");
    // The parameter count is checked before the parameters are used, so a record with too few of
    // them falls through to the generic texts. With parameters 0 and 0x10 the line reads "Attempt
    // to read from address 0x0000000000000010!".
    if (record.code == ExceptionCode::AccessViolation && record.parameterCount >= 2) {
        line.append("Attempt to ")
            .append(record.parameters[0] == 0 ? "read from" : "write to")
            .append(" address 0x");
        crash::appendHex(line, record.parameters[1], 16);
        line.append("!\n");
    } else if (record.code == ExceptionCode::DelayLoadFailure && record.parameterCount >= 1
        && record.parameters[0] != 0) {
        // Here the parameter is itself a pointer, so the DelayLoadInfo and its module name must
        // still be alive when the report is written.
        const auto* info = reinterpret_cast<const DelayLoadInfo*>(record.parameters[0]);
        if (info->moduleName != nullptr)
            line.append("Failed to load ").append(info->moduleName).append(".");
        else
            line.append("Failed to load unspecified module.");
    } else {
        // Tells a record that carries parameters this function does not interpret from one that
        // carries none.
        line.append(record.parameterCount > 0 ? "Unknown Information\n" : "None\n");
    }
    text.append(line.text());
}

} // namespace

void GetExceptionText(const ExceptionRecord* record, const ExceptionContext* context,
    detail::TextAppender<char>& text)
{
    // Goes from the outer record inwards. A null `nested` is what ends the loop, so the chain must
    // not lead back to itself; a null record at the start adds nothing.
    for (; record != nullptr; record = record->nested) {
        char lineBuffer[LineCapacity];
        Appender codeLine(lineBuffer, sizeof lineBuffer);
        codeLine.append("Exception code: 0x");
        // Eight digits show a 32-bit code at full width, so a code of 5 appears as 00000005.
        crash::appendHex(codeLine, record->code, 8);
        codeLine.append(" (").append(exceptionCodeName(record->code)).append(")\n");
        text.append(codeLine.text());

        // Starts again at the front of lineBuffer, overwriting the code line. That line therefore
        // has to be appended to `text` before this point.
        Appender addressLine(lineBuffer, sizeof lineBuffer);
        addressLine.append("Exception address: 0x");
        crash::appendHex(addressLine, record->address, 16);
        addressLine.append("\n");
        text.append(addressLine.text());

        appendModuleLine(record->address, text);
        appendAdditionalInformation(*record, text);
        // The heading is written only when another record follows, so the report never ends in an
        // empty section.
        if (record->nested != nullptr)
            text.append("\nNested Exception:\n");
    }
    // The registers go to the dump, not into the report.
    static_cast<void>(context);
}

int FilterAndHandleSEHException(const ExceptionPointers* pointers, detail::TextAppender<char>& text)
{
    // Both `pointers` and its record are used unchecked and must not be null. Answering before
    // GetExceptionText leaves `text` untouched for a C++ exception, which the search then offers
    // to the next handler.
    if (pointers->record->code == ExceptionCode::CppException)
        return ExceptionContinueSearch;
    GetExceptionText(pointers->record, pointers->context, text);
    return ExceptionExecuteHandler;
}

} // namespace ov
