// Clock: the monotonic microsecond clock and the sleep of the main loop.
#pragma once

#include <cstdint>

namespace platform {

// Microseconds since an arbitrary fixed point; never goes backwards.
int64_t ClockMicroseconds();
// Sleeps at least `us` microseconds (nothing for a value <= 0).
void ClockSleep(int64_t us);

}  // namespace platform
