// The clock behind PauseMs on both devices: a monotonic nanosecond clock and pause
// deadlines kept in step from one pause to the next.
#pragma once

#include <cstdint>

constexpr int64_t kNsPerMs = 1000000;
constexpr int64_t kNsPerSecond = 1000000000;

int64_t ClockNs();  // monotonic, nanoseconds
// Asks the kernel to wake sleepers within a microsecond of their deadline.
void UseFineTimerSlack();
// The absolute end of a pause of the given length that starts now (see pause_clock.cpp).
int64_t PauseDeadline(uint16_t milliseconds);
// Sleeps until the deadline (or returns at once when it has passed); signals do not cut it short.
void SleepUntil(int64_t deadlineNs);
// The same, but a caught signal ends the sleep early: false then.
bool SleepUntilSignal(int64_t deadlineNs);
