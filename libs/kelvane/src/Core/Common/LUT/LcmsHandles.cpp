/*
 * Errors raised in this context end in an empty handler; a failed creation comes back as a null
 * handle.
 */
#include "Core/Common/LUT/LcmsHandles.h"

namespace kelvane::lcms {

namespace {

void dropError(cmsContext, cmsUInt32Number, const char*)
{
}

} // namespace

Context makeQuietContext()
{
    Context context(cmsCreateContext(nullptr, nullptr));
    if (context)
        cmsSetLogErrorHandlerTHR(context.get(), dropError);
    return context;
}

} // namespace kelvane::lcms
