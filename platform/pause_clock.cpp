// Pause deadlines on the monotonic clock.
//
// Design note: the animations pause 1 or 10 ms a frame, hundreds of times in a row, and
// their length is the sum of their pauses. Every wake-up comes a few tens of microseconds
// late, which over 1000 pauses of 1 ms would add 3 % or more, and the window presents a
// frame (a millisecond or two) inside some of the pauses. So a pause that begins within
// kChainNs of the previous pause's deadline is measured from that deadline, not from now:
// the lateness, the presenting and the drawing between two frames are taken out of the
// next pause, and a run of pauses ends when the sum of its lengths says. A pause that
// begins later than that (after a key wait, say) is measured from now.
#include "platform/pause_clock.h"

#include <sys/prctl.h>
#include <time.h>

#include <cerrno>

static constexpr int64_t kChainNs =
    5 * kNsPerMs;  // how late a pause may start and still be in step;
                   // a present under load can take over 2 ms

static int64_t lastDeadline = INT64_MIN / 2;  // no pause yet

int64_t ClockNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * kNsPerSecond + now.tv_nsec;
}

void UseFineTimerSlack() { prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }

int64_t PauseDeadline(uint16_t milliseconds) {
  int64_t now = ClockNs();
  int64_t start = (now >= lastDeadline && now - lastDeadline <= kChainNs) ? lastDeadline : now;
  lastDeadline = start + milliseconds * kNsPerMs;
  return lastDeadline;
}

bool SleepUntilSignal(int64_t deadlineNs) {
  timespec until{};
  until.tv_sec = static_cast<time_t>(deadlineNs / kNsPerSecond);
  until.tv_nsec = static_cast<long>(deadlineNs % kNsPerSecond);
  return clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != EINTR;
}

void SleepUntil(int64_t deadlineNs) {
  while (!SleepUntilSignal(deadlineNs)) {
  }
}
