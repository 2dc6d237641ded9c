// Loads the stand-in driver, starts it and unloads it as a display's close
// unloads a GL driver; with "own-leak" it also leaks a block of its own.
// Usage: leak-probe <driver module> [own-leak]

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace {

// Kept out of line so that the leak report names it.
__attribute__((noinline)) void leakABlockOfOurOwn()
{
    char* volatile block = new char[64];
    block[0] = 1;
    block = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    void* driver = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!driver) {
        std::fprintf(stderr, "leak-probe: %s\n", dlerror());
        return 2;
    }
    using Start = void (*)();
    const auto start = reinterpret_cast<Start>(dlsym(driver, "leak_probe_driver_start"));
    if (!start)
        return 2;
    start();
    if (dlclose(driver) != 0)
        return 2;
    if (argc > 2 && std::strcmp(argv[2], "own-leak") == 0)
        leakABlockOfOurOwn();
    return 0;
}
