// Linked into every test program: keeps each shared object the program
// loads mapped until the process ends, so that the leak check at exit sees
// the static data of third-party modules that were unloaded before it.
//
// Some drivers (Mesa's software rasteriser on some processors) allocate in a
// one-time initialisation, keep the pointer in their own static data and are
// unloaded with dlclose when the display closes. Once unmapped, that pointer
// is gone and the frames of the allocation can no longer be named, so the
// allocation reads as a direct leak that no suppression can match. Kept
// mapped, the pointer stays a root like any other global of a library that
// lives as long as the process, and no frame of ours is hidden: a leak of
// our own code is reported as before.

#include <dlfcn.h>
#include <link.h>

extern "C" int dlclose(void* handle)
{
    using Close = int (*)(void*);
    // The next definition is the sanitizer runtime's, or the C library's.
    static const Close next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
    link_map* module = nullptr;
    // Marking the module never-delete keeps dlclose's count and errors as
    // they are; only the unmapping is dropped. The extra reference this takes
    // is never given back on purpose.
    if (dlinfo(handle, RTLD_DI_LINKMAP, &module) == 0 && module && module->l_name
        && module->l_name[0] != '\0'
        && !dlopen(module->l_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
        dlerror(); // the caller asks dlerror about its own call only
    return next ? next(handle) : -1;
}
