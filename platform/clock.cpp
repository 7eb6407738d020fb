/*
 * Reads the system clocks for the real clock, and moves the fake one by hand so that a pause in a
 * test takes no real time.
 */
#include "platform/clock.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <chrono>
#include <thread>

namespace cvx {

std::string Clock::time_of_day() {
  // The fraction is cut off, not rounded, and 86400 folds to 00:00:00: 34205.9 gives "09:30:05".
  int s = static_cast<int>(seconds_since_midnight()) % 86400;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  return buf;
}

double SystemClock::seconds_since_midnight() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  time_t t = ts.tv_sec;
  localtime_r(&t, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ts.tv_nsec / 1e9;
}

void SystemClock::pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

double SystemClock::monotonic_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Wraps at midnight: 86399 plus 2 gives 1.
void FakeClock::advance(double seconds) { now_ = std::fmod(now_ + seconds, 86400.0); }

void FakeClock::pause_ms(int ms) {
  if (on_pause) on_pause();
  ++pauses_;
  advance(ms / 1000.0);
}

}  // namespace cvx
