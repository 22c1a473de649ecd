/*
 * Exposes std::chrono's steady clock as a microsecond count and std::this_thread::sleep_for as a
 * microsecond sleep.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace platform {

int64_t ClockMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void ClockSleep(int64_t us) {
    if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
}

}  // namespace platform
