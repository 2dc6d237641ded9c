#pragma once

// Owning handles of the Little CMS objects the LUT builder works with. The
// context is declared before the objects made in it, so it is closed last.

#include <lcms2.h>

#include <memory>
#include <type_traits>

namespace kelvane::lcms {

struct ContextCloser {
    void operator()(cmsContext context) const { cmsDeleteContext(context); }
};
struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct TransformCloser {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};

using Context = std::unique_ptr<std::remove_pointer_t<cmsContext>, ContextCloser>;
using Profile = std::unique_ptr<void, ProfileCloser>;
using Transform = std::unique_ptr<void, TransformCloser>;

/// A context whose errors are dropped: no function of the library prints.
Context makeQuietContext();

} // namespace kelvane::lcms
