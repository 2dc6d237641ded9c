/*
 * Boost's timer counts nanoseconds, so dividing by 1e6 turns 2,500,000 into 2.5.
 */
#include <Libraries/Basics/ElapsedTime.h>

namespace Libraries::Basics {

double elapsedMilliseconds(const boost::timer::cpu_timer& timer)
{
    return static_cast<double>(timer.elapsed().wall) / 1e6;
}

} // namespace Libraries::Basics
