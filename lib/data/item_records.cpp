/*
 * Reads, looks up and rewrites item records by record number. FindIndexedItem turns a code and
 * division into that number, and the read functions decode a record without a lock.
 * ChangeItemRecord goes through HeldItems, which creates its lock object on construction and gives
 * it up in release; WriteItem takes no lock itself.
 */
#include "lib/data/item_records.h"

#include "formats/codec.h"
#include "formats/index.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/index_search.h"

namespace cvx {

ItemRecord ReadItem(Run& r, int inventory_file, int32_t record) {
  return decode_item_record(r.files().read(inventory_file, record));
}

bool ReadLiveItem(Run& r, int inventory_file, int32_t record, ItemRecord* rec) {
  if (record < 2 || record > r.files().records_in_file(inventory_file)) return false;
  *rec = ReadItem(r, inventory_file, record);
  const std::string code = PadRight(rec->product_code, 12);
  // The length 2 puts the NUL into the set; without it the literal would end at the blank, and a
  // code of NUL bytes would pass as an item.
  return !is_deleted_item(*rec) && code.find_first_not_of(std::string(" \0", 2)) != std::string::npos;
}

void WriteItem(Run& r, int inventory_file, int32_t record, const ItemRecord& rec) {
  r.files().write(inventory_file, record, encode(rec));
}

void ChangeItemRecord(Run& r, int inventory_file, int32_t record,
                      const std::function<bool(std::string&)>& change) {
  if (record < 2) return;
  HeldItems held(r, inventory_file);
  std::string rec = held.read(record);
  if (change(rec)) held.write(record, rec);
  held.release();
}

HeldItems::HeldItems(Run& r, int inventory_file)
    : r_(r), file_(inventory_file), lock_(std::make_unique<ScopedFileLock>(r, inventory_file)) {}
// Defined here because the header only declares ScopedFileLock, and unique_ptr needs the full type
// to destroy it.
HeldItems::~HeldItems() = default;

std::string HeldItems::read(int32_t record) { return r_.files().read(file_, record); }

void HeldItems::write(int32_t record, const std::string& rec) { r_.files().write(file_, record, rec); }

// A second call does nothing, as lock_ is null by then. read and write do not look at lock_, so
// they belong before this call.
void HeldItems::release() {
  if (lock_) lock_->release();
  lock_.reset();
}

int32_t FindIndexedItem(Run& r, int index_file, int inventory_file, std::string_view code,
                        std::string_view division) {
  // The count as it stands now: item maintenance may have merged new keys in since start-up.
  const int count = r.files().checked_count(index_file, FileTable::CountRule::AtMost);
  if (count <= 0) return 0;
  IndexSearchInput in;
  in.key_length = static_cast<int>(kIndexKeyLength);
  in.rest_length = 0;
  in.entry_count = count;
  in.file_number = index_file;
  in.search_key = index_key(std::string(code), std::string(division));
  const IndexSearchResult found = FindIndexEntry(r, in);
  if (!found.found || found.record_pointer < 2) return 0;
  const ItemRecord item = ReadItem(r, inventory_file, found.record_pointer);
  // The arguments are padded to the stored widths first, so a short code such as AB1 compares as
  // 12 characters.
  if (item.product_code != PadRight(std::string(code), 12) || item.division != PadRight(std::string(division), 2))
    return 0;
  return found.record_pointer;
}

}  // namespace cvx
