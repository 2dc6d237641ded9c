#pragma once

namespace lumf::resource::detail {

/// The mode in which colour transforms match wavelengths: every caller of
/// this system matches them in the same one.
constexpr unsigned kWavelengthMatching = 1;

} // namespace lumf::resource::detail
