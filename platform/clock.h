// Clock: time of day only; no program reads the date.
#pragma once

#include <functional>
#include <string>

namespace cvx {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since midnight, with a fraction.
  virtual double seconds_since_midnight() = 0;
  // A short pause (lock retries); the fake clock advances by it instead of sleeping.
  virtual void pause_ms(int ms) = 0;
  // Seconds on a clock that never goes back, for intervals (the throttle of screen flushes).
  virtual double monotonic_seconds() { return seconds_since_midnight(); }
  // "hh:mm:ss"
  std::string time_of_day();
};

class SystemClock : public Clock {
 public:
  double seconds_since_midnight() override;
  void pause_ms(int ms) override;
  double monotonic_seconds() override;
};

class FakeClock : public Clock {
 public:
  explicit FakeClock(double seconds = 9 * 3600.0) : now_(seconds) {}
  double seconds_since_midnight() override { return now_; }
  void pause_ms(int ms) override;
  void set(double seconds) { now_ = seconds; }
  void advance(double seconds);
  int pauses() const { return pauses_; }
  // Called at each pause before the clock advances: a test looks at the station while it waits.
  std::function<void()> on_pause;

 private:
  double now_;
  int pauses_ = 0;
};

}  // namespace cvx
