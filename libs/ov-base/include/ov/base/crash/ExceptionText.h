#pragma once

#include <ov/base/Export.h>
#include <ov/base/crash/TextAppender.h>

#include <cstddef>
#include <cstdint>

/// The description of a processor or system exception (on this platform a
/// fatal signal) and the text a crash report gives of it.
namespace ov {

/// Codes that crash reports name. Fatal signals are mapped onto them, so a
/// report reads the same on every platform.
namespace ExceptionCode {
inline constexpr std::uint32_t AccessViolation = 0xC0000005;
inline constexpr std::uint32_t GuardPage = 0x80000001;
inline constexpr std::uint32_t DatatypeMisalignment = 0x80000002;
inline constexpr std::uint32_t Breakpoint = 0x80000003;
inline constexpr std::uint32_t SingleStep = 0x80000004;
inline constexpr std::uint32_t InPageError = 0xC0000006;
inline constexpr std::uint32_t IllegalInstruction = 0xC000001D;
inline constexpr std::uint32_t NoncontinuableException = 0xC0000025;
inline constexpr std::uint32_t InvalidDisposition = 0xC0000026;
inline constexpr std::uint32_t ArrayBoundsExceeded = 0xC000008C;
inline constexpr std::uint32_t FloatDenormalOperand = 0xC000008D;
inline constexpr std::uint32_t FloatDivideByZero = 0xC000008E;
inline constexpr std::uint32_t FloatInexactResult = 0xC000008F;
inline constexpr std::uint32_t FloatInvalidOperation = 0xC0000090;
inline constexpr std::uint32_t FloatOverflow = 0xC0000091;
inline constexpr std::uint32_t FloatStackCheck = 0xC0000092;
inline constexpr std::uint32_t FloatUnderflow = 0xC0000093;
inline constexpr std::uint32_t IntegerDivideByZero = 0xC0000094;
inline constexpr std::uint32_t IntegerOverflow = 0xC0000095;
inline constexpr std::uint32_t PrivilegedInstruction = 0xC0000096;
inline constexpr std::uint32_t StackOverflow = 0xC00000FD;
inline constexpr std::uint32_t DelayLoadFailure = 0xC06D007E;
/// A thrown C++ exception: never a crash inside a guard.
inline constexpr std::uint32_t CppException = 0xE06D7363;
} // namespace ExceptionCode

/// One exception. For an access violation, parameter 0 is 0 for a read and 1
/// for a write, parameter 1 the address accessed.
struct ExceptionRecord {
    static constexpr std::size_t MaxParameters = 15;

    std::uint32_t code = 0;
    /// Address of the instruction that raised the exception.
    std::uint64_t address = 0;
    std::uint32_t parameterCount = 0;
    std::uint64_t parameters[MaxParameters] = {};
    /// An exception raised while this one was dispatched, or null.
    const ExceptionRecord* nested = nullptr;
};

/// The registers of the interrupted thread, by name, in the processor's order.
struct ExceptionContext {
    struct Register {
        const char* name;
        std::uint64_t value;
    };
    static constexpr std::size_t MaxRegisters = 40;

    std::size_t registerCount = 0;
    Register registers[MaxRegisters] = {};
};

struct ExceptionPointers {
    const ExceptionRecord* record;
    const ExceptionContext* context;
};

/// What the first parameter of a `ExceptionCode::DelayLoadFailure` points to.
struct DelayLoadInfo {
    /// The module that could not be loaded, or null.
    const char* moduleName;
};

/// Results of `FilterAndHandleSEHException`.
inline constexpr int ExceptionContinueSearch = 0;
inline constexpr int ExceptionExecuteHandler = 1;

/// Lets thrown C++ exceptions pass (`ExceptionContinueSearch`, nothing
/// appended); for any other code appends `GetExceptionText` and answers
/// `ExceptionExecuteHandler`.
OV_BASE_EXPORT int FilterAndHandleSEHException(
    const ExceptionPointers* pointers, detail::TextAppender<char>& text);

/// Appends the exception section of a crash report: code and its name,
/// address, the module holding the address, additional information and any
/// nested exception. Allocates nothing, so it works on a damaged heap.
OV_BASE_EXPORT void GetExceptionText(const ExceptionRecord* record, const ExceptionContext* context,
    detail::TextAppender<char>& text);

} // namespace ov
