/*
 * Provokes processor faults and traps for the crash tests, one kind per function. Several of them
 * mix the volatile g_zero into an address, divisor or condition; the compiler has to read it at
 * run time and so cannot work out the result beforehand.
 */
#include "crash/Crashers.h"

#include <cfenv>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#define OV_UNCHECKED __attribute__((noinline, no_sanitize("address", "undefined")))

namespace ov::crash::testing {

namespace {
// Opaque to the optimiser, so nothing is folded away.
volatile int g_zero = 0;
// Gives overflowStack a visible use for its frame.
volatile std::uintptr_t g_sink = 0;
} // namespace

OV_UNCHECKED void writeToAddress(std::uintptr_t address)
{
    *reinterpret_cast<volatile int*>(address + g_zero) = 1;
}

OV_UNCHECKED int readFromAddress(std::uintptr_t address)
{
    return *reinterpret_cast<volatile int*>(address + g_zero);
}

OV_UNCHECKED int divideIntegerByZero()
{
    const int numerator = 7;
    return numerator / g_zero;
}

OV_UNCHECKED double divideFloatByZero()
{
    // By default this division quietly yields infinity; unmasking the exception makes it raise a
    // signal.
    feenableexcept(FE_DIVBYZERO);
    volatile double zero = g_zero;
    return 1.0 / zero;
}

OV_UNCHECKED void executeIllegalInstruction()
{
    __builtin_trap();
}

OV_UNCHECKED void hitBreakpoint()
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("int3");
#elif defined(__aarch64__)
    asm volatile("brk #0");
#endif
}

OV_UNCHECKED void overflowStack()
{
    // Each call takes at least 4 KiB of stack, so the recursion reaches the limit quickly.
    volatile char frame[4096];
    frame[0] = static_cast<char>(g_zero);
    if (g_zero == 0)
        overflowStack();
    // Using the frame after the recursive call keeps that call from becoming a jump that reuses
    // the same stack.
    g_sink = reinterpret_cast<std::uintptr_t>(&frame[g_zero]);
}

OV_UNCHECKED int readBeyondMappedFile(const char* scratchFile)
{
    const int fd = ::open(scratchFile, O_RDWR | O_CREAT | O_TRUNC, 0600);
    const long page = ::sysconf(_SC_PAGESIZE);
    if (fd < 0 || ::ftruncate(fd, page) != 0)
        return -1;
    void* memory = ::mmap(nullptr, static_cast<std::size_t>(page), PROT_READ, MAP_SHARED, fd, 0);
    // The mapping outlives the cut, but no file data backs its page any more, so the read below
    // raises SIGBUS. A return of -1 means the setup failed and nothing crashed.
    if (memory == MAP_FAILED || ::ftruncate(fd, 0) != 0)
        return -1;
    return *static_cast<volatile int*>(memory);
}

} // namespace ov::crash::testing
