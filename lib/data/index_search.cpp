/*
 * Searches an index file for a key, walks an index file and an in-memory list as one merged order,
 * and loads an unsorted file into such a list. File reads go through read_entry, which maps entry
 * i to record i + 1. The step functions keep no state: the caller passes the same StepPositions
 * again, and a call moves them past the key it returned. In these walks a file entry is dead by
 * its pointer, a list element by the marker in its key.
 */
#include "lib/data/index_search.h"

#include <algorithm>
#include <cmath>

#include "formats/codec.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"

namespace cvx {

namespace {

struct Entry {
  std::string key;
  int16_t pointer = 0;
};

// Key and pointer of entry i (record i + 1). A record past the end of the file reads as zeros,
// that is as a dead entry.
Entry read_entry(Run& r, int file_number, int key_length, int rest_length, int32_t entry) {
  // Negative lengths count as 0, since their sum becomes an unsigned offset. With lengths 14 and 0
  // the pointer is read at offset 14.
  key_length = std::max(0, key_length);
  rest_length = std::max(0, rest_length);
  std::string rec = r.files().read(file_number, entry + 1);
  return {codec::get_text(rec, 0, key_length), codec::get_i16(rec, static_cast<size_t>(key_length + rest_length))};
}

int nonnegative(int v) { return v < 0 ? 0 : v; }

// Whole-number midpoint, an exact half going to the even neighbour.
int32_t midpoint(int32_t low, int32_t high) {
  int32_t sum = low + high;
  int32_t half = sum / 2;
  if (sum % 2 == 0) return half;
  // 1 and 4 give sum 5 and half 2, which is even and stays; 3 and 4 give sum 7 and half 3, which
  // goes up to 4. The choice decides which of several equal keys FindIndexEntry meets first.
  return half % 2 == 0 ? half : half + 1;
}

std::string list_key(const std::string& element, int key_length) {
  key_length = std::max(0, key_length);
  return element.substr(0, std::min(element.size(), static_cast<size_t>(key_length)));
}

int16_t list_pointer(const std::string& element, int key_length) {
  key_length = std::max(0, key_length);
  if (element.size() <= static_cast<size_t>(key_length)) return 0;
  return codec::get_i16(element, element.size() - 2);
}

// Negative, unset or absurd positions start over at 0.
float sane_position(float p) { return (p >= 0.000000001f && p <= 1000000000.0f) ? p : 0.0f; }

struct Bounds {
  int lowest_file, lowest_list, file_count, list_count;
  bool use_file, use_list;
};

// Lowest entries below 1 would address the header or before it; counts beyond the list would
// read past its end.
Bounds bounds_of(const StepInput& in) {
  Bounds b;
  b.lowest_file = std::max(1, in.lowest_file_entry);
  b.lowest_list = std::max(1, in.lowest_list_entry);
  b.file_count = nonnegative(in.file_count);
  // No list counts as size 0, which turns use_list off, so look_at_list does not meet a null
  // pointer.
  int list_size = in.index_list ? static_cast<int>(std::min<size_t>(in.index_list->size(), 32767)) : 0;
  b.list_count = std::min(nonnegative(in.list_count), list_size);
  b.use_file = in.file_number > 0;
  b.use_list = b.list_count > 0;
  return b;
}

struct Offer {
  bool live = false;
  std::string key;
  int16_t pointer = 0;
};

StepResult take(const Offer& o, bool from_file) {
  StepResult res;
  res.from_file = from_file;
  res.from_list = !from_file;
  res.key = o.key;
  res.record_pointer = o.pointer;
  return res;
}

Offer look_at_list(const StepInput& in, int element, const std::string& marker) {
  const std::string& e = (*in.index_list)[static_cast<size_t>(element - 1)];
  Offer o;
  o.key = list_key(e, in.key_length);
  o.pointer = list_pointer(e, in.key_length);
  o.live = o.key != marker;
  return o;
}

Offer read_file(Run& r, const StepInput& in, int entry) {
  Entry e = read_entry(r, in.file_number, in.key_length, in.rest_length, entry);
  return {e.pointer >= 1, e.key, e.pointer};
}

}  // namespace

std::string IndexDeletedMarker(int key_length) {
  int n = nonnegative(key_length);
  int pairs = n / 2;
  if (n % 2 == 1 && pairs % 2 == 1) ++pairs;  // n / 2 = pairs + 0.5 goes to the even neighbour
  std::string m;
  for (int i = 0; i < pairs; ++i) m += "*@";
  return m;
}

float RoundPositionDown(float position) {
  float mag = std::fabs(position);
  if (mag < 0.000001f) return 0.0f;
  // A half goes down, as 3.5 becomes 3.99 and gives 3, but 3.6 becomes 4.09 and gives 4.
  float v = std::floor(mag + 0.49f);
  return position < 0 ? -v : v;
}

float RoundPositionUp(float position) {
  float mag = std::fabs(position);
  if (mag < 0.000001f) return 0.0f;
  // 3.5 becomes 4.01 and gives 4, while 3 becomes 3.51 and stays 3. The sign is put back
  // afterwards, so -2.5 goes to -3.
  float v = std::floor(mag + 0.51f);
  return position < 0 ? -v : v;
}

// The entries must be in ascending key order. After a miss record_number is on the last entry
// probed, a neighbour of the place where the key belongs, and the walk back starts there.
IndexSearchResult FindIndexEntry(Run& r, const IndexSearchInput& in) {
  IndexSearchResult res;
  int32_t low = 1, high = nonnegative(in.entry_count);
  Entry last;
  while (high >= low && !res.found) {
    int32_t mid = midpoint(low, high);
    res.record_number = mid + 1;
    last = read_entry(r, in.file_number, in.key_length, in.rest_length, mid);
    res.record_pointer = last.pointer;
    if (in.search_key < last.key)
      high = mid - 1;
    else if (in.search_key > last.key)
      low = mid + 1;
    else
      res.found = true;
  }
  // A match on a dead entry is not a find, and the walk back does not set the flag again: with A
  // at pointer 7 and A at pointer -8 the search probes the second, ends on the first and reports
  // not found.
  if (res.record_pointer < 1) res.found = false;
  // Back to the nearest live entry not above the key; record 1 (the header) ends the walk.
  while ((last.key > in.search_key || res.record_pointer < 1) && res.record_number > 1) {
    --res.record_number;
    // Entry record_number - 1 is the record just stepped to. At record 1 this reads the header as
    // if it were an entry, so the pointer returned then comes from header bytes.
    last = read_entry(r, in.file_number, in.key_length, in.rest_length, res.record_number - 1);
    res.record_pointer = last.pointer;
  }
  return res;
}

IndexSearchResult FindIndexEntryLinear(Run& r, const IndexSearchInput& in) {
  IndexSearchResult res;
  for (int32_t i = 1; i <= in.entry_count; ++i) {
    Entry e = read_entry(r, in.file_number, in.key_length, in.rest_length, i);
    if (e.key != in.search_key) continue;
    res.record_number = i + 1;
    res.record_pointer = e.pointer;
    res.found = e.pointer >= 1;
    break;
  }
  return res;
}

StepResult StepToHigherKey(Run& r, const StepInput& in, StepPositions& pos) {
  Bounds b = bounds_of(in);
  const std::string marker = IndexDeletedMarker(in.key_length);
  auto floor_at_lowest = [&] {
    // One below the lowest entry, because the loop adds 1 before it reads.
    if (pos.file_position < b.lowest_file) pos.file_position = static_cast<float>(b.lowest_file - 1);
    if (pos.list_position < b.lowest_list) pos.list_position = static_cast<float>(b.lowest_list - 1);
  };
  // A NaN fails the comparisons in sane_position and becomes 0 too; the upper limit keeps the
  // later conversions to int in range.
  pos.file_position = sane_position(pos.file_position);
  pos.list_position = sane_position(pos.list_position);
  floor_at_lowest();
  pos.file_position = RoundPositionDown(pos.file_position);
  pos.list_position = RoundPositionDown(pos.list_position);

  Offer file, list;
  if (b.use_file)
    while (pos.file_position < b.file_count && !file.live) {
      // Dead entries are passed for good. With no live entry left the position stays on the count,
      // so a further call reads nothing more from the file.
      pos.file_position += 1;
      file = read_file(r, in, static_cast<int>(pos.file_position));
    }
  if (b.use_list)
    while (pos.list_position < b.list_count && !list.live) {
      pos.list_position += 1;
      list = look_at_list(in, static_cast<int>(pos.list_position), marker);
    }

  StepResult res;
  if (file.live && list.live) {
    if (file.key > list.key) {
      res = take(list, false);
      // The entry was read but not used, so the next call must read it again. With B in both
      // sources the file's B is taken first, and the next call finds C against the list's B.
      pos.file_position -= 1;
    } else {
      res = take(file, true);
      pos.list_position -= 1;
    }
  } else if (file.live) {
    res = take(file, true);
  } else if (list.live) {
    res = take(list, false);
  }
  floor_at_lowest();
  return res;
}

StepResult StepToLowerKey(Run& r, const StepInput& in, StepPositions& pos) {
  Bounds b = bounds_of(in);
  const std::string marker = IndexDeletedMarker(in.key_length);
  auto cap_above_count = [&] {
    // With 6 entries a position of 40 becomes 7, and the first step down reads entry 6.
    if (pos.file_position > b.file_count) pos.file_position = static_cast<float>(b.file_count + 1);
    if (pos.list_position > b.list_count) pos.list_position = static_cast<float>(b.list_count + 1);
  };
  pos.file_position = sane_position(pos.file_position);
  pos.list_position = sane_position(pos.list_position);
  cap_above_count();
  pos.file_position = RoundPositionUp(pos.file_position);
  pos.list_position = RoundPositionUp(pos.list_position);

  Offer file, list;
  if (b.use_file)
    while (pos.file_position > b.lowest_file && !file.live) {
      pos.file_position -= 1;
      file = read_file(r, in, static_cast<int>(pos.file_position));
    }
  if (b.use_list)
    while (pos.list_position > b.lowest_list && !list.live) {
      pos.list_position -= 1;
      list = look_at_list(in, static_cast<int>(pos.list_position), marker);
    }

  StepResult res;
  if (file.live && list.live) {
    if (file.key < list.key) {
      res = take(list, false);
      pos.file_position += 1;
    } else {
      res = take(file, true);
      pos.list_position += 1;
    }
  } else if (file.live) {
    res = take(file, true);
  } else if (list.live) {
    res = take(list, false);
  }
  cap_above_count();
  return res;
}

LoadIndexResult LoadIndexArray(Run& r, const LoadIndexInput& in) {
  LoadIndexResult res;
  const std::string marker = IndexDeletedMarker(in.key_length);
  const bool bounded = in.capacity != kIndexListUnbounded;
  const int capacity = std::max(1, in.capacity);
  auto element_of = [&](const Entry& e) {
    std::string el = e.key;
    // The pointer goes right behind the key and the rest is dropped; list_pointer later takes it
    // from the last two bytes.
    codec::put_i16(el, el.size(), e.pointer);
    return el;
  };

  int32_t i = 1;
  Entry first;
  bool have_first = false;
  for (; i <= in.entry_count; ++i) {
    first = read_entry(r, in.file_number, in.key_length, in.rest_length, i);
    // The pointer is not looked at: an entry with a live key and pointer -6 goes into the list.
    if (first.key != marker) {
      have_first = true;
      break;
    }
  }
  if (!have_first) {
    res.index_list.assign(1, std::string());
    return res;
  }
  res.index_list.push_back(element_of(first));
  std::vector<std::string> keys{first.key};
  bool sorted = true;
  // Entries before the first live one were all deleted, so the scan goes on after it.
  for (++i; i <= in.entry_count; ++i) {
    Entry e = read_entry(r, in.file_number, in.key_length, in.rest_length, i);
    if (e.key == marker) continue;
    // The repeat test must come before the capacity test: a repeated key takes no place in a full
    // list and must not set overflowed.
    if (std::find(keys.begin(), keys.end(), e.key) != keys.end()) continue;
    if (bounded && static_cast<int>(keys.size()) >= capacity) {
      res.overflowed = true;
      break;
    }
    if (e.key < keys.back()) sorted = false;
    keys.push_back(e.key);
    res.index_list.push_back(element_of(e));
  }
  // Keys are unique by now, so any sort on them gives the order of the heap sort.
  if (!sorted) {
    size_t kl = static_cast<size_t>(nonnegative(in.key_length));
    // Comparing kl characters keeps the pointer bytes out of the order.
    std::sort(res.index_list.begin(), res.index_list.end(),
              [kl](const std::string& a, const std::string& b) { return a.compare(0, kl, b, 0, kl) < 0; });
  }
  res.count = static_cast<int>(res.index_list.size());
  return res;
}

}  // namespace cvx
