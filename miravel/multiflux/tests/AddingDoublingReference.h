#pragma once

#include "DecoderSetup.h"

#include <vector>

namespace MIRAVEL::multiflux::test {

/// The decoder setup's outputs by adding-doubling, independent of the engine's eigen
/// decomposition: the transfer matrix exponential of a slice thin enough to be exact
/// (|M| tau <= 0.05) gives its reflection and transmission blocks, slices are doubled up to the
/// thickness, and the boundaries are added last.
std::vector<double> addingDoublingOutputs(
    const DecoderSetup& setup, double absorption, double scattering, double thickness);

} // namespace MIRAVEL::multiflux::test
