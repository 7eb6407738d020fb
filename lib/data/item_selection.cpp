/*
 * Matches fields against "?" patterns and sorts index pointers into dead, usable and damaged.
 */
#include "lib/data/item_selection.h"

#include "lib/base/record_file.h"
#include "lib/base/run.h"

namespace cvx {

bool MatchesSelection(std::string_view pattern, std::string_view value, size_t width) {
  for (size_t i = 0; i < width; ++i) {
    // Missing places count as blanks: at width 3, "A?" matches "AB" but not "ABC", whose C meets a
    // blank. Characters past width are ignored.
    const char p = i < pattern.size() ? pattern[i] : ' ';
    const char v = i < value.size() ? value[i] : ' ';
    if (p != '?' && p != v) return false;
  }
  return true;
}

bool LiveItemPointer(Run& r, int index_file, int inventory_file, int32_t pointer) {
  if (pointer < 1) return false;
  if (pointer < 2 || pointer > r.files().whole_records(inventory_file))
    StopOnDamagedFile(r, index_file, "an entry points past the inventory file");
  return true;
}

}  // namespace cvx
