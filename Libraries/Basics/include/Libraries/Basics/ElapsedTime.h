#pragma once

#include <boost/timer/timer.hpp>

namespace Libraries::Basics {

/// Wall time of a running timer, in milliseconds.
double elapsedMilliseconds(const boost::timer::cpu_timer& timer);

} // namespace Libraries::Basics
