#pragma once
// The local clock with millisecond resolution; tests replace it to control time.
#include <chrono>
#include <cstdint>
#include <functional>

namespace rtl {

using TDateTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::milliseconds>;

TDateTime Now();
// Milliseconds from `a` to `b`, never negative (as MilliSecondsBetween).
std::int64_t MilliSecondsBetween(TDateTime a, TDateTime b);
// Replaces the clock; an empty function restores the system clock.
void SetClock(std::function<TDateTime()> clock);

}  // namespace rtl
