#include "platform/rtl/Clock.h"

#include <mutex>

namespace rtl {

namespace {

struct ClockSource {
    std::mutex mutex;
    std::function<TDateTime()> clock;
};

ClockSource& Source() {
    static ClockSource source;
    return source;
}

}  // namespace

TDateTime Now() {
    std::function<TDateTime()> clock;
    {
        auto& s = Source();
        std::lock_guard lock(s.mutex);
        clock = s.clock;
    }
    if (clock) return clock();
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

std::int64_t MilliSecondsBetween(TDateTime a, TDateTime b) {
    auto d = (b - a).count();
    return d < 0 ? -d : d;
}

void SetClock(std::function<TDateTime()> clock) {
    auto& s = Source();
    std::lock_guard lock(s.mutex);
    s.clock = std::move(clock);
}

}  // namespace rtl
