// Keeping SIGINT and SIGTERM off the threads that SDL and the audio output start, so the
// signals reach the program's own thread and wake its key wait.
#pragma once

#include <signal.h>

// Blocks the two signals in this thread (threads started meanwhile inherit that); the
// mask as it was goes to before.
inline void HoldBreakSignals(sigset_t* before) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, before);
}

inline void ReleaseBreakSignals(const sigset_t* before) {
  pthread_sigmask(SIG_SETMASK, before, nullptr);
}
