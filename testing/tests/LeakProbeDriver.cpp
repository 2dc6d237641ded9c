// A stand-in for a graphics driver: a module that allocates once, the first
// time it is started, and keeps the only pointer in its own static data until
// it is unloaded.

#include <cstdlib>

namespace {
void* g_affinityMask = nullptr;
}

extern "C" __attribute__((visibility("default"))) void leak_probe_driver_start()
{
    if (!g_affinityMask)
        g_affinityMask = std::realloc(nullptr, 128);
}
