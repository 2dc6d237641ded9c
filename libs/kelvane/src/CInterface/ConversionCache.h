#pragma once

// The conversion frame of the C interface: one cached translation chain per
// function and thread, built on its first call from a source and a target
// descriptor, then applied to one colour per call.

#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/ColorTranslationChain.h>

#include <memory>

namespace kelvane::cinterface {

using DescriptorInit = ColorSpaceStruct& (*)(ColorSpaceStruct&);

/// A default descriptor of type `Type`.
template <int Type> ColorSpaceStruct& typedDescriptor(ColorSpaceStruct& descriptor)
{
    descriptor.copyFrom(ColorSpaceStruct());
    descriptor.setType(Type);
    return descriptor;
}

/// A chain from the space of `source` to that of `target`; the result of
/// building is not examined (a chain that could not be built converts nothing).
std::unique_ptr<ColorTranslationChain> makeChain(DescriptorInit source, DescriptorInit target);

/// The cached chain of one conversion on the calling thread: one instance
/// per pair of descriptors, `Owner` (so that two functions converting between
/// the same spaces keep chains of their own) and thread, built on the
/// thread's first call and kept until the thread ends. `apply` writes the
/// chain's work buffers, so each thread converts with buffers of its own.
template <DescriptorInit Source, DescriptorInit Target, int Owner = 0>
ColorTranslationChain& cachedChain()
{
    thread_local const std::unique_ptr<ColorTranslationChain> chain = makeChain(Source, Target);
    return *chain;
}

/// 1 when the chain converted `in` into `out`; 0 (the last error saying why,
/// `out` untouched) for a null pointer (the cache is built all the same), an
/// input that is not finite, a failing conversion, a result that is not
/// finite, or any exception.
int convertOne(ColorTranslationChain& (*chain)(), const double* in, double* out) noexcept;

} // namespace kelvane::cinterface
