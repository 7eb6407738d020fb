#include "lib/base/screen_flush.h"

#include "lib/base/run.h"

namespace cvx {

void flush_screen_now(Run& r) {
  r.scr().flush();
  r.last_flush = r.st.clock().monotonic_seconds();
}

void flush_screen_throttled(Run& r) {
  const double now = r.st.clock().monotonic_seconds();
  // A clock that went back (a test's clock set anew) counts as time passed.
  if (r.last_flush < 0 || now < r.last_flush || now - r.last_flush >= kFlushIntervalSeconds) {
    r.scr().flush();
    r.last_flush = now;
  }
}

}  // namespace cvx
