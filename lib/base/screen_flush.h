// Sending the screen to the terminal. Screen memory reaches the terminal only at a flush (a key read
// flushes by itself); what a program shows before slow work (file I/O, a wait for another station's
// file, a pause, a chain, the end of a session) must be flushed before that work starts, and long work
// flushes as it goes, at most every 50 ms, so that its progress shows without one terminal write per
// step. The terminal gets only the cells that changed: a flush of an unchanged screen writes nothing.
#pragma once

namespace cvx {

class Run;

// The least time between two throttled flushes.
inline constexpr double kFlushIntervalSeconds = 0.05;

// Flushes now: before a wait, a pause, a chain or the end of the program.
void flush_screen_now(Run& r);
// Flushes when the last flush is kFlushIntervalSeconds or more ago: the per-step call of long work
// (postings, shuffles, rebuilds); every record-file operation makes it too.
void flush_screen_throttled(Run& r);

}  // namespace cvx
