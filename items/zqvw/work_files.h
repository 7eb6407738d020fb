// The item display's two private work files in the shared data directory. Their names carry the
// time of day, so two stations can start one in the same second: each file is held exclusively,
// and a name another station holds gives way to the next second's.
#pragma once

#include <string>

namespace cvx {

class Run;

namespace zqvw {

// "BF" + hhmmss from the clock, as a data file of 61-byte records under number n. Returns its name.
std::string OpenOrderWorkFile(Run& r, int n);
// "ZQVW" + the work tag (minutes and seconds) with ".NEW", 58-byte records under number n; the
// block's work_tag becomes the tag of the name taken. Returns its name.
std::string OpenSerialWorkFile(Run& r, int n);
// Deletes the file open under n while it is still held, so that no other station's file of the
// same name can be met, and closes the number.
void DeleteHeldWorkFile(Run& r, int n);

}  // namespace zqvw
}  // namespace cvx
