#include <ov/base/crash/ThreadName.h>

#include "crash/ThreadIdentity.h"

#include <pthread.h>
#include <unistd.h>

namespace ov {

namespace {

// Trivial and initial-exec, so a signal handler can read it without the
// lazy set-up (and allocation) other thread-locals may need.
__attribute__((tls_model("initial-exec"))) thread_local const char* t_nameText = nullptr;

struct ThreadName {
    std::string text;
    ~ThreadName() { t_nameText = nullptr; }
};

thread_local ThreadName t_name;

void mirrorToSystem(const std::string& name)
{
    // The system keeps 15 bytes; cutting inside a UTF-8 sequence would leave
    // a broken character in debuggers and process lists.
    std::string shortName = name.substr(0, 15);
    if (name.size() > 15) {
        while (!shortName.empty()
            && (static_cast<unsigned char>(name[shortName.size()]) & 0xC0) == 0x80)
            shortName.pop_back();
    }
    pthread_setname_np(pthread_self(), shortName.c_str());
}

void assignName(std::string name)
{
    t_name.text = std::move(name);
    t_nameText = t_name.text.c_str();
}

} // namespace

void set_this_thread_name(const char* name)
{
    assignName(name != nullptr ? name : "");
    mirrorToSystem(t_name.text);
}

const std::string& this_thread_name()
{
    if (t_nameText == nullptr)
        assignName("Thread" + std::to_string(crash::currentThreadId()));
    return t_name.text;
}

namespace crash {

pid_t currentThreadId()
{
    return ::gettid();
}

const char* currentThreadNameIfSet()
{
    return t_nameText;
}

} // namespace crash

} // namespace ov
