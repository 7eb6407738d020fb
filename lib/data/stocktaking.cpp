/*
 * Reads a division's stocktaking files for its callers: a check of the header alone, the opening
 * of both files with checked counts, and the tags of one stock record. The counts from the opening
 * are needed by ReadTagChain, which tests every link against the number of tags.
 */
#include "lib/data/stocktaking.h"

#include <set>

#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/heap_sort.h"

namespace cvx {

StocktakingFileCheck CheckStocktakingFile(Run& r, int file_number, const std::string& division) {
  FileTable& f = r.files();
  f.open(file_number, DataFileName(r.cb, stocktake_base_name(division)), kStocktakeRecordLength);
  StocktakingFileCheck out;
  // An empty file has no header to decode, so it is told apart from a header with a count of 0.
  if (f.records_in_file(file_number) > 0) {
    const StocktakeHeader h = decode_stocktake_header(f.read(file_number, 1));
    out.initialized = true;
    out.record_count = h.record_count;
    out.stocktake_date = h.stocktake_date;
  }
  f.close(file_number);
  return out;
}

StocktakingFiles OpenStocktakingFiles(Run& r, int stock_file, int tag_file, const std::string& division) {
  FileTable& f = r.files();
  f.open(stock_file, DataFileName(r.cb, stocktake_base_name(division)), kStocktakeRecordLength);
  f.open(tag_file, DataFileName(r.cb, count_tag_base_name(division)), kCountTagRecordLength);
  // Both files are written outside the module; records past the count are no damage.
  StocktakingFiles out;
  out.stock_records = f.checked_count(stock_file, FileTable::CountRule::AtMost);
  out.tag_records = f.checked_count(tag_file, FileTable::CountRule::AtMost);
  return out;
}

std::vector<CountTagRecord> ReadTagChain(Run& r, int tag_file, int32_t tag_records, int32_t first_tag) {
  std::vector<CountTagRecord> tags;
  std::vector<std::string> raw(1);  // raw[0] unused: the sort works on 1..count
  std::set<int32_t> met;
  std::string previous;
  bool in_order = true;
  for (int32_t tag = first_tag; tag > 0;) {
    // With one tag only record 2 is valid. This test comes before the capacity test, so a bad link
    // stops the program even when the list is full.
    if (tag == 1 || tag > tag_records + 1)
      StopOnDamagedFile(r, tag_file, "a tag link of " + std::to_string(tag) + " is outside its " +
                                         std::to_string(tag_records) + " tags");
    // Slot 0 is unused, so a size above the capacity means that the list already holds that many
    // tags.
    if (static_cast<int>(raw.size()) > kTagListCapacity || !met.insert(tag).second) break;
    const std::string rec = r.files().read(tag_file, tag);
    const CountTagRecord t = decode_count_tag_record(rec);
    raw.push_back(rec);
    // Here previous is the highest number so far; equal numbers count as in order.
    if (previous > t.tag_number) in_order = false;
    else previous = t.tag_number;
    tag = t.next_tag;
  }
  const int count = static_cast<int>(raw.size()) - 1;
  if (count > 0 && !in_order) SortArrayByKey(1, 6, count, raw);
  for (int i = 1; i <= count; ++i) tags.push_back(decode_count_tag_record(raw[static_cast<size_t>(i)]));
  return tags;
}

}  // namespace cvx
