/*
 * Opens and deletes the display's work files so that stations sharing a directory never share a
 * file. Both openers turn the clock into a starting second and let open_free try names from there
 * until one can be held exclusively. The file stays held until DeleteHeldWorkFile removes it.
 */
#include "items/zqvw/work_files.h"

#include "lib/base/errors.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "items/zqvw/zqvw.h"

namespace cvx::zqvw {

namespace {

constexpr size_t kOrderWorkRecordLength = 61;
constexpr int kDaySeconds = 24 * 3600;
constexpr int kHourSeconds = 3600;

std::string two(int v) { return {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)}; }

int clock_second(Run& r) { return static_cast<int>(r.st.clock().seconds_since_midnight()) % kDaySeconds; }

// Tries the names of `span` seconds from `start` on; when every one is held (far more stations
// than seconds), the last name is opened the ordinary way, which waits for it.
template <class NameOf>
std::string open_free(Run& r, int n, size_t len, int start, int span, NameOf name_of) {
  for (int i = 0; i < span; ++i) {
    // The modulo wraps round the span: after 23:59:59 the order file tries BF000000.
    const std::string name = name_of((start + i) % span);
    if (r.files().try_open_exclusive(n, name, len)) return name;
  }
  const std::string name = name_of(start % span);
  r.files().open(n, name, len, Share::Exclusive);
  return name;
}

}  // namespace

std::string OpenOrderWorkFile(Run& r, int n) {
  return open_free(r, n, kOrderWorkRecordLength, clock_second(r), kDaySeconds, [&](int s) {
    return DataFileName(r.cb, "BF" + two(s / 3600) + two(s / 60 % 60) + two(s % 60));
  });
}

std::string OpenSerialWorkFile(Run& r, int n) {
  int taken = 0;
  const std::string name = open_free(r, n, kSerialWorkRecordLength, clock_second(r) % kHourSeconds, kHourSeconds,
                                     [&](int s) {
                                       // Overwritten at each attempt, so it ends as the second of
                                       // the name returned, and the tag set below matches the
                                       // file.
                                       taken = s;
                                       return WorkFileName(r.cb, "ZQVW" + two(s / 60) + two(s % 60));
                                     });
  r.cb.work_tag = two(taken / 60) + two(taken % 60);
  return name;
}

void DeleteHeldWorkFile(Run& r, int n) {
  // The path is looked up through the open number, so this must come before the close.
  const std::string host = r.st.host_path(r.files().system_name(n));
  with_retry(r, [&] { return err::code_for(r.st.fs().remove(host), err::Action::Other); });
  r.files().close(n);
}

}  // namespace cvx::zqvw
