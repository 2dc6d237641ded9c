#include "crash/ThreadCrashStack.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace ov::crash {

namespace {

// The crash procedure and, outside a guard, the crash handler run on this
// stack; it must hold their fixed text buffers even with sanitizer redzones.
constexpr std::size_t AlternateStackSize = 512 * 1024;

__attribute__((tls_model("initial-exec"))) thread_local std::uintptr_t t_stackLowEnd = 0;

class AlternateStack {
public:
    AlternateStack()
    {
        void* memory = ::mmap(nullptr, AlternateStackSize, PROT_READ | PROT_WRITE,
            MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (memory == MAP_FAILED)
            return;
        stack_t stack {};
        stack.ss_sp = memory;
        stack.ss_size = AlternateStackSize;
        if (::sigaltstack(&stack, &m_previous) != 0) {
            ::munmap(memory, AlternateStackSize);
            return;
        }
        m_memory = memory;
    }

    ~AlternateStack()
    {
        if (m_memory == nullptr)
            return;
        // Give back whatever was there before (a sanitizer runtime frees its
        // own stack later), and only then our memory.
        if (m_previous.ss_flags & SS_DISABLE) {
            stack_t disable {};
            disable.ss_flags = SS_DISABLE;
            ::sigaltstack(&disable, nullptr);
        } else {
            ::sigaltstack(&m_previous, nullptr);
        }
        ::munmap(m_memory, AlternateStackSize);
    }

    AlternateStack(const AlternateStack&) = delete;
    AlternateStack& operator=(const AlternateStack&) = delete;

private:
    void* m_memory = nullptr;
    stack_t m_previous {};
};

std::uintptr_t readStackLowEnd()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return 0;
    void* address = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &address, &size) == 0;
    pthread_attr_destroy(&attributes);
    return known ? reinterpret_cast<std::uintptr_t>(address) : 0;
}

} // namespace

void prepareThreadForCrashes()
{
    thread_local AlternateStack stack;
    if (t_stackLowEnd == 0)
        t_stackLowEnd = readStackLowEnd();
}

std::uintptr_t currentStackLowEnd()
{
    return t_stackLowEnd;
}

} // namespace ov::crash
