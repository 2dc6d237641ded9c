#pragma once

// Which conversion step serves which colour-space type, for the translation
// chain.

#include <kelvane/KelvaneFwd.h>

#include <memory>

namespace kelvane::chainsteps {

/// The step of a plain type built from `descriptor`; null for a type that has
/// none of its own (spectral, density, compound, n-channel, ...).
std::unique_ptr<cColorSpace> makeStep(const ColorSpaceStruct& descriptor);

/// The one-step direct converter between two forms of one space under one
/// white (Lab, LCh and their hue-linear forms); null for other pairs.
std::unique_ptr<cColorSpace> makeDirectConverter(int sourceType, int destinationType);

} // namespace kelvane::chainsteps
