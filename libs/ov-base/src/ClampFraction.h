#pragma once

namespace ov {

/// Clamps a progress fraction to [0, 1]. Not-a-number passes unchanged, so a
/// listener can see that a computation went wrong.
inline double clampFraction(double fraction)
{
    if (fraction > 1.0)
        return 1.0;
    if (fraction < 0.0)
        return 0.0;
    return fraction;
}

} // namespace ov
