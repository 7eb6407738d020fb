// The shuffle as it was written before the work copy and the block reads: in place, a record read
// or written per call, under the same three locks (no progress line). The block form must leave
// the same bytes, and the benchmarks measure it beside this.
#pragma once

#include <string>
#include <vector>

#include "formats/index.h"
#include "formats/inventor.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/heap_sort.h"
#include "lib/data/product_index.h"

namespace cvx {

inline void RecordAtATimeShuffle(Run& r, ProductIndex& px) {
  FileTable& ft = r.files();
  const int ix = px.index_file, ov = px.overflow_file, inv = px.inventory_file;
  ft.lock(ix);
  ft.lock(ov);
  ft.open(inv, DataFileName(r.cb, "INVENTOR"), kItemRecordLength);
  ft.lock(inv);
  const int32_t index_count = ft.count(ix), overflow_count = ft.count(ov);
  int32_t n = 0;
  for (int32_t i = 1; i <= index_count; ++i) {
    std::string rec = ft.read(ix, i + 1);
    if (decode_index_entry(rec).item_record > 0 && ++n != i) ft.write(ix, n + 1, rec);
  }
  int32_t live = 0;
  for (int32_t i = 1; i <= overflow_count; ++i)
    if (!is_dead_overflow_entry(decode_index_entry(ft.read(ov, i + 1)))) ++live;
  const bool fits = n + live <= 32767;
  std::vector<std::string> work;
  for (int32_t next = 1; fits && next <= overflow_count;) {
    work.assign(1, std::string());
    for (; next <= overflow_count && work.size() <= kOverflowListCapacity; ++next) {
      std::string rec = ft.read(ov, next + 1);
      if (!is_dead_overflow_entry(decode_index_entry(rec))) work.push_back(std::move(rec));
    }
    const int32_t m = static_cast<int32_t>(work.size()) - 1;
    SortArrayByKey(1, static_cast<int>(kIndexKeyLength), m, work);
    int32_t i = m, j = n, k = n + m;
    while (i > 0 && j > 0) {
      std::string entry = ft.read(ix, j + 1);
      if (work[i].compare(0, kIndexKeyLength, entry, 0, kIndexKeyLength) > 0) {
        ft.write(ix, k + 1, work[i--]);
      } else {
        ft.write(ix, k + 1, entry);
        --j;
      }
      --k;
    }
    for (; i > 0; --i, --k) ft.write(ix, k + 1, work[i]);
    n += m;
  }
  ft.write(ix, 1, encode(IndexHeader{static_cast<int16_t>(n), std::string(14, ' ')}));
  ft.unlock(inv);
  if (fits) ft.truncate(ov, 0);
  ft.unlock(ov);
  ft.unlock(ix);
}

}  // namespace cvx
