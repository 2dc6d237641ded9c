/*
 * Translates a signal and its saved registers into an exception record, and records the call
 * stack. describeSignal comes first: it sets the record's address, which the signal handler then
 * passes to captureBacktrace to cut off the handler's own frames. prepareBacktrace has to run
 * earlier, before the signal handlers are installed.
 */
#include "crash/CrashSnapshot.h"

#include "crash/ThreadCrashStack.h"

#include <execinfo.h>
#include <ucontext.h>

namespace ov::crash {

namespace {

// A fault this close below the lowest stack address, or in the stack's
// lowest pages, is the stack running out (the guard gap below a stack is at
// most a few hundred pages).
constexpr std::uint64_t StackGuardReach = 2 * 1024 * 1024;
// Counted upwards from the lowest stack address, so a fault just inside the stack counts as well.
constexpr std::uint64_t StackLowPages = 64 * 1024;

struct MachineState {
    std::uint64_t instruction = 0;
    bool isWrite = false;
};

// Appends the registers to `context` from its current registerCount on, so the caller must pass a
// fresh context. On other processors nothing is read and the state stays zero.
MachineState readRegisters(const void* userContext, ExceptionContext& context)
{
    MachineState state;
#if defined(__x86_64__)
    const auto& registers = static_cast<const ucontext_t*>(userContext)->uc_mcontext.gregs;
    static constexpr struct {
        const char* name;
        int index;
    } Layout[] = {
        { "rip", REG_RIP },
        { "rsp", REG_RSP },
        { "rbp", REG_RBP },
        { "rax", REG_RAX },
        { "rbx", REG_RBX },
        { "rcx", REG_RCX },
        { "rdx", REG_RDX },
        { "rsi", REG_RSI },
        { "rdi", REG_RDI },
        { "r8", REG_R8 },
        { "r9", REG_R9 },
        { "r10", REG_R10 },
        { "r11", REG_R11 },
        { "r12", REG_R12 },
        { "r13", REG_R13 },
        { "r14", REG_R14 },
        { "r15", REG_R15 },
        { "eflags", REG_EFL },
        { "err", REG_ERR },
        { "trapno", REG_TRAPNO },
    };
    for (const auto& entry : Layout)
        context.registers[context.registerCount++]
            = { entry.name, static_cast<std::uint64_t>(registers[entry.index]) };
    state.instruction = static_cast<std::uint64_t>(registers[REG_RIP]);
    // Bit 1 of the page-fault error code is set for writes.
    state.isWrite = (registers[REG_ERR] & 0x2) != 0;
#elif defined(__aarch64__)
    const auto& machine = static_cast<const ucontext_t*>(userContext)->uc_mcontext;
    static constexpr const char* Names[31] = { "x0", "x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8",
        "x9", "x10", "x11", "x12", "x13", "x14", "x15", "x16", "x17", "x18", "x19", "x20", "x21",
        "x22", "x23", "x24", "x25", "x26", "x27", "x28", "x29", "x30" };
    context.registers[context.registerCount++] = { "pc", machine.pc };
    context.registers[context.registerCount++] = { "sp", machine.sp };
    for (int i = 0; i < 31; ++i)
        context.registers[context.registerCount++] = { Names[i], machine.regs[i] };
    state.instruction = machine.pc;
#else
    static_cast<void>(userContext);
    static_cast<void>(context);
#endif
    return state;
}

// With a low end of 0x7f0000000000, faults from 0x7effffe00000 up to 0x7f000000ffff count as
// overflow. A low end of 0 answers false, so the fault is then reported as an access violation.
// The reach is added to the fault address, because taking it from a small low end would wrap
// around.
bool isStackOverflow(std::uint64_t faultAddress)
{
    const std::uint64_t low = currentStackLowEnd();
    return low != 0 && faultAddress + StackGuardReach >= low && faultAddress < low + StackLowPages;
}

// For memory faults the first parameter is 1 for a write and 0 for a read, and the second is the
// address touched: a write through a null pointer gives 1 and 0.
void setParameters(ExceptionRecord& record, std::uint64_t first, std::uint64_t second)
{
    record.parameterCount = 2;
    record.parameters[0] = first;
    record.parameters[1] = second;
}

// SIGFPE also stands for integer faults, so the signal code decides. Codes without a case of their
// own, FPE_FLTINV among them, become an invalid operation.
std::uint32_t floatingPointCode(int signalCode)
{
    switch (signalCode) {
    case FPE_INTDIV:
        return ExceptionCode::IntegerDivideByZero;
    case FPE_INTOVF:
        return ExceptionCode::IntegerOverflow;
    case FPE_FLTDIV:
        return ExceptionCode::FloatDivideByZero;
    case FPE_FLTOVF:
        return ExceptionCode::FloatOverflow;
    case FPE_FLTUND:
        return ExceptionCode::FloatUnderflow;
    case FPE_FLTRES:
        return ExceptionCode::FloatInexactResult;
    case FPE_FLTSUB:
        return ExceptionCode::ArrayBoundsExceeded;
    default:
        return ExceptionCode::FloatInvalidOperation;
    }
}

} // namespace

void describeSignal(
    int signalNumber, const siginfo_t& info, const void* userContext, CrashSnapshot& snapshot)
{
    ExceptionRecord& record = snapshot.record;
    // Both are reset because the registers are appended and the parameters are set for some
    // signals only; values of an earlier use would otherwise remain. The frames are left to
    // captureBacktrace.
    record = ExceptionRecord {};
    snapshot.context = ExceptionContext {};
    snapshot.hasContext = userContext != nullptr;
    MachineState state;
    if (userContext != nullptr)
        state = readRegisters(userContext, snapshot.context);
    record.address = state.instruction;

    // Signals sent by another process (or by raise) carry no fault details.
    const bool fromFault = info.si_code > 0;
    // Holds an address only for a real fault. A sent signal keeps other data in the same place of
    // siginfo_t, hence the fromFault checks before each use.
    const auto faultAddress = reinterpret_cast<std::uint64_t>(info.si_addr);
    switch (signalNumber) {
    case SIGSEGV:
        record.code = fromFault && isStackOverflow(faultAddress) ? ExceptionCode::StackOverflow
                                                                 : ExceptionCode::AccessViolation;
        if (fromFault)
            setParameters(record, state.isWrite ? 1 : 0, faultAddress);
        break;
    case SIGBUS:
        // Other bus errors, such as touching a mapped file beyond its end, are reported as failed
        // page accesses.
        record.code = fromFault && info.si_code == BUS_ADRALN ? ExceptionCode::DatatypeMisalignment
                                                              : ExceptionCode::InPageError;
        if (fromFault)
            setParameters(record, state.isWrite ? 1 : 0, faultAddress);
        break;
    case SIGFPE:
        record.code
            = fromFault ? floatingPointCode(info.si_code) : ExceptionCode::FloatInvalidOperation;
        break;
    case SIGILL:
        record.code = fromFault && (info.si_code == ILL_PRVOPC || info.si_code == ILL_PRVREG)
            ? ExceptionCode::PrivilegedInstruction
            : ExceptionCode::IllegalInstruction;
        break;
    case SIGTRAP:
        // On x86-64 a breakpoint instruction is one byte long: stopped with rip at 0x401001, the
        // record names 0x401000. The check for 0 there keeps the subtraction from wrapping.
        record.code
            = info.si_code == TRAP_TRACE ? ExceptionCode::SingleStep : ExceptionCode::Breakpoint;
#if defined(__x86_64__)
        // The processor reports the instruction after a breakpoint; the
        // report names the breakpoint itself.
        if (record.code == ExceptionCode::Breakpoint && info.si_code == SI_KERNEL
            && record.address != 0)
            --record.address;
#endif
        break;
    default:
        record.code = 0;
        break;
    }
}

// When no frame matches, the whole stack is kept. With four frames, the third being 0x401001, and
// a firstAddress of 0x401000, the match is at index 2: two frames are dropped and two remain.
void captureBacktrace(CrashSnapshot& snapshot, std::uint64_t firstAddress)
{
    // A stack deeper than MaxFrames loses its outermost callers, and the handler's own frames
    // count towards the limit.
    const int count = ::backtrace(snapshot.frames, static_cast<int>(CrashSnapshot::MaxFrames));
    snapshot.frameCount = count > 0 ? static_cast<std::size_t>(count) : 0;
    for (std::size_t i = 0; i < snapshot.frameCount; ++i) {
        const auto address = reinterpret_cast<std::uint64_t>(snapshot.frames[i]);
        // A breakpoint's frame holds the instruction after it.
        if (address == firstAddress || address == firstAddress + 1) {
            // Copying forwards is right here, since each target lies at or before its source and
            // nothing is overwritten before it is read.
            for (std::size_t j = i; j < snapshot.frameCount; ++j)
                snapshot.frames[j - i] = snapshot.frames[j];
            snapshot.frameCount -= i;
            return;
        }
    }
}

void prepareBacktrace()
{
    // The first call to backtrace in glibc may load the unwinder library and allocate memory;
    // asking for a single frame is enough to get that done.
    void* frame[1];
    ::backtrace(frame, 1);
}

} // namespace ov::crash
