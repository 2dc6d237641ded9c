#pragma once

#include <functional>

namespace MIRAVEL::mview {

/// The GL vendor string of the current context; null without a context.
using GLVendorQuery = std::function<const char*()>;

/// The multisample count the frame uses for `requested` samples: -1 (logged
/// as an error "getSupportedNumMultisamples() called without OpenGL
/// context") without a context, 0 on the vendor whose multisampled targets
/// the renderer avoids ("Intel", compared without case), else
/// min(requested, GL_MAX_FRAMEBUFFER_SAMPLES - 1). An empty `vendor` asks
/// the current context.
int getSupportedNumMultisamples(int requested, const GLVendorQuery& vendor = {});

} // namespace MIRAVEL::mview
