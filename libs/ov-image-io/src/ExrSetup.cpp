/*
 * Sets up OpenEXR through a once flag; if the setup throws, the next call retries.
 */
#include "ExrSetup.h"

#include <ImfHeader.h>
#include <ImfThreading.h>

#include <mutex>

namespace ov::detail {

void initialiseOpenEXR()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Imf::staticInitialize();
        Imf::setGlobalThreadCount(0);
    });
}

} // namespace ov::detail
