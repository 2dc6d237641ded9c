#pragma once

#include <cstdint>

namespace ov::measurement {

/// The spectral correction applied to a measurement. Other values may be
/// stored (read from an archive, for example); they have no display text.
enum class SpectralCorrectionMode : std::uint32_t {
    None = 0,
    /// The correction named after the Altair98 multi-angle instrument.
    Altair98 = 1,
};

} // namespace ov::measurement
