#include "lib/data/product_index.h"

#include <algorithm>
#include <limits>

#include "formats/codec.h"
#include "formats/index.h"
#include "formats/inventor.h"
#include "lib/common.h"
#include "lib/base/errors.h"
#include "lib/base/held_step.h"
#include "lib/data/heap_sort.h"
#include "lib/data/index_search.h"
#include "lib/data/item_records.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "platform/screen.h"

namespace cvx {

namespace {

constexpr int kKey = static_cast<int>(kIndexKeyLength);
constexpr int kListCapacity = static_cast<int>(kOverflowListCapacity);
constexpr int32_t kMaxEntries = std::numeric_limits<int16_t>::max();

std::string index_name(Run& r) { return DataFileName(r.cb, "INDEX"); }
std::string overflow_name(Run& r) { return DataFileName(r.cb, "INOVER"); }
std::string inventory_name(Run& r) { return DataFileName(r.cb, "INVENTOR"); }
// Not INDEX's own ".NEW": a rebuild of INDEX uses that name for its work copy.
std::string work_copy_name(Run& r) { return WorkFileName(r.cb, "INSHUF"); }

constexpr size_t kLen = kIndexRecordLength;

// The work copy: record 1 holds the new INDEX count, the tag, the entries that stay as they are
// in INDEX (the copy holds those after them) and whether INOVER is to be emptied. The header is
// written after the entries, so a copy with its tag and its records is complete.
constexpr const char* kWorkTag = "SHUFFLED";
struct WorkHeader {
  int32_t count = 0;  // INDEX's new entry count
  int32_t kept = 0;   // entries 1..kept of INDEX are already right
  bool empty_overflow = false;
  uint16_t sum = 0;   // of the entries: a copy torn by a power cut is not taken for whole
};

// Fletcher's 16-bit sum, reduced every 360 bytes (the sums stay well inside 32 bits).
uint16_t entries_sum(std::string_view bytes) {
  uint32_t a = 0, b = 0;
  for (size_t off = 0; off < bytes.size(); off += 360) {
    for (unsigned char c : bytes.substr(off, 360)) {
      a += c;
      b += a;
    }
    a %= 255;
    b %= 255;
  }
  return static_cast<uint16_t>((b << 8) | a);
}
std::string encode_work_header(const WorkHeader& h) {
  std::string rec(kLen, ' ');
  codec::put_i16(rec, 0, static_cast<int16_t>(h.count));
  codec::put_text(rec, 2, 8, kWorkTag);
  codec::put_i16(rec, 10, static_cast<int16_t>(h.kept));
  rec[12] = h.empty_overflow ? 'Y' : 'N';
  codec::put_i16(rec, 14, static_cast<int16_t>(h.sum));
  return rec;
}

void reopen_index(Run& r, ProductIndex& px) { r.files().open(px.index_file, index_name(r), kIndexRecordLength); }
void reopen_overflow(Run& r, ProductIndex& px) {
  r.files().open(px.overflow_file, overflow_name(r), kIndexRecordLength);
}

[[noreturn]] void fatal(Run& r, int code, const std::source_location& loc = std::source_location::current()) {
  const int line = static_cast<int>(loc.line());
  CommonErrorHandler(r, code, line);
  throw ProgramEnd{ProgramEnd::Kind::Fatal, "", code, line};
}

std::string header_with_count(int count) {
  IndexHeader h;
  h.entry_count = static_cast<int16_t>(count);
  h.reserved = std::string(14, ' ');
  return encode(h);
}

// Takes the whole-file lock unless this station holds it already; the destructor gives back only
// a lock it took.
class HeldLock {
 public:
  HeldLock(Run& r, int n) : r_(r), n_(n), taken_(!r.files().locked(n)) {
    if (taken_) r_.files().lock(n_);
  }
  ~HeldLock() {
    // Also on the way out of a stop: the other stations must not stay locked out.
    try {
      if (taken_ && r_.files().locked(n_)) r_.files().unlock(n_);
    } catch (...) {
    }
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool taken() const { return taken_; }
  void release() {
    if (taken_) r_.files().unlock(n_);
    taken_ = false;
  }

 private:
  Run& r_;
  int n_;
  bool taken_;
};

// Takes the lock of n unless this station holds it, the file closed and opened afresh first; the
// destructor gives it back and opens the file afresh again.
class FreshLock {
 public:
  FreshLock(Run& r, int n, void (*reopen)(Run&, ProductIndex&), ProductIndex& px)
      : r_(r), px_(px), reopen_(reopen), taken_(!r.files().locked(n)), n_(n) {
    if (!taken_) return;
    reopen_(r_, px_);
    r_.files().lock(n_);
  }
  ~FreshLock() {
    if (!taken_) return;
    try {
      if (r_.files().locked(n_)) r_.files().unlock(n_);
      if (std::uncaught_exceptions() == 0) reopen_(r_, px_);
    } catch (...) {
    }
  }
  FreshLock(const FreshLock&) = delete;
  FreshLock& operator=(const FreshLock&) = delete;

 private:
  Run& r_;
  ProductIndex& px_;
  void (*reopen_)(Run&, ProductIndex&);
  bool taken_;
  int n_;
};

void reopen_inventory(Run& r, ProductIndex& px) {
  r.files().open(px.inventory_file, inventory_name(r), kItemRecordLength);
}

// The shuffle's three locks in their order (INDEX, INOVER, INVENTOR), given back in the reverse.
struct ShuffleLocks {
  ShuffleLocks(Run& r, ProductIndex& px)
      : index(r, px.index_file, reopen_index, px),
        overflow(r, px.overflow_file, reopen_overflow, px),
        inventory(r, px.inventory_file, reopen_inventory, px) {}
  FreshLock index, overflow, inventory;
};

const std::string& work_copy_host(Run& r, ProductIndex& px) {
  if (px.work_copy_host.empty()) px.work_copy_host = r.st.host_path(work_copy_name(r));
  return px.work_copy_host;
}

bool shuffle_pending(Run& r, ProductIndex& px) { return r.st.fs().exists(work_copy_host(r, px)); }

// True when the entry is a key of the live item it names: its code or its vendor code (an alias),
// in its division, and the item counted in INVENTOR.
bool names_its_live_item(Run& r, ProductIndex& px, const IndexEntry& e) {
  FileTable& ft = r.files();
  if (!ft.is_open(px.inventory_file) || e.item_record < 2) return false;
  const int32_t items = decode_inventory_header(ft.read(px.inventory_file, 1)).item_count;
  ItemRecord item;
  if (e.item_record > items + 1 || !ReadLiveItem(r, px.inventory_file, e.item_record, &item)) return false;
  return PadRight(item.division, 2) == e.key_division &&
         (PadRight(item.product_code, 12) == e.key_code || PadRight(item.vendor_product_code, 12) == e.key_code);
}

// INOVER's count under its lock. An append writes its record before the count, so a stop between
// the two leaves one whole entry past the count. When it is a key of the live item it names, the
// append is finished, so that the item keeps its key. Otherwise it is an add stopped before its
// item was counted (or a key that names nothing): it stays uncounted, for item maintenance's add
// to undo or drop under the three locks. Any other count the file does not bear out is damage.
int32_t overflow_count_locked(Run& r, ProductIndex& px) {
  FileTable& ft = r.files();
  const int n = px.overflow_file;
  const int32_t count = codec::get_i16(ft.read(n, 1), 0);
  if (count >= 0 && count < kMaxEntries - 1 && ft.whole_records(n) == count + 2 &&
      ft.records_in_file(n) == count + 2) {
    const IndexEntry e = decode_index_entry(ft.read(n, count + 2));
    if (!names_its_live_item(r, px, e)) return count;
    ft.write(n, 1, header_with_count(count + 1));
  }
  return ft.checked_count(n, FileTable::CountRule::Exact);
}

int32_t index_count_checked(Run& r, ProductIndex& px) {
  return r.files().checked_count(px.index_file, FileTable::CountRule::AtMost);
}

// Entries 1..count of a file in one string, 16 bytes each, read in blocks; `each_block` sees the
// last entry of every block (the progress line).
template <typename F>
std::string read_entries(Run& r, ProductIndex& px, int n, int32_t count, F each_block) {
  const int32_t block = std::max<int32_t>(1, px.scan_block);
  std::string all;
  all.reserve(static_cast<size_t>(count) * kLen);
  for (int32_t first = 1; first <= count; first += block) {
    const int32_t take = std::min(block, count - first + 1);
    all += r.files().read_block(n, first + 1, take);
    each_block(std::string_view(all).substr(all.size() - kLen));
  }
  return all;
}

// Entries written from entry `first` on, in blocks.
void write_entries(Run& r, ProductIndex& px, int n, int32_t first, std::string_view entries) {
  const size_t block = static_cast<size_t>(std::max<int32_t>(1, px.scan_block)) * kLen;
  for (size_t off = 0; off < entries.size(); off += block)
    r.files().write_block(n, first + 1 + static_cast<int32_t>(off / kLen), entries.substr(off, block));
}

std::string_view entry_at(std::string_view entries, int32_t i) { return entries.substr((i - 1) * kLen, kLen); }

// The work copy's header and entries when it is complete; false when it is not (a stop before its
// header was written, or a torn file).
bool read_work_copy(Run& r, ProductIndex& px, WorkHeader& h, std::string& entries) {
  FileTable& ft = r.files();
  const int w = px.work_file;
  const std::string head = ft.read(w, 1);
  if (codec::get_text(head, 2, 8) != kWorkTag) return false;
  h.count = codec::get_i16(head, 0);
  h.kept = codec::get_i16(head, 10);
  h.empty_overflow = head[12] == 'Y';
  if (h.count < 0 || h.kept < 0 || h.kept > h.count) return false;
  const int32_t records = h.count - h.kept;
  if (ft.whole_records(w) != records + 1 || ft.records_in_file(w) != records + 1) return false;
  entries = ft.read_block(w, 2, records);
  return entries_sum(entries) == static_cast<uint16_t>(codec::get_i16(head, 14));
}

// INDEX written from the result, then INOVER emptied: each step may run again after a stop.
void apply_shuffle(Run& r, ProductIndex& px, const WorkHeader& h, std::string_view entries) {
  FileTable& ft = r.files();
  write_entries(r, px, px.index_file, h.kept + 1, entries);
  ft.write(px.index_file, 1, header_with_count(h.count));
  px.index_count = h.count;
  if (h.empty_overflow) {
    // Emptied in place under the lock rather than deleted and made again: a station that has
    // INOVER open keeps the same file, and its next append lands where this station looks.
    ft.truncate(px.overflow_file, 0);
    px.overflow_list.clear();
    px.overflow_count = 0;
  }
}

// Under the shuffle's locks: a work copy found is finished or dropped, then removed.
bool finish_pending(Run& r, ProductIndex& px) {
  if (!shuffle_pending(r, px)) return false;
  FileTable& ft = r.files();
  ft.open(px.work_file, work_copy_name(r), kLen, Share::Exclusive);
  ft.lock(px.work_file);
  WorkHeader h;
  std::string entries;
  if (read_work_copy(r, px, h, entries)) apply_shuffle(r, px, h, entries);
  ft.remove(work_copy_name(r));
  return true;
}

std::string padded_code(std::string_view code) {
  std::string c(code.substr(0, std::min<size_t>(code.size(), kIndexCodeKeyLength)));
  c.resize(kIndexCodeKeyLength, ' ');
  return c;
}

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The progress line of the shuffle on row 24.
struct Progress {
  Screen& s;
  void start() {
    s.locate(24, 16);
    s.print("Shuffling indices, pass [1] index [            ]");
  }
  void pass(int p) {
    s.locate(24, 41);
    s.print(std::string(1, static_cast<char>('0' + p)));
  }
  void key(std::string_view rec) {
    s.locate(24, 51);
    s.print(codec::get_text(rec, 0, kIndexCodeKeyLength));
  }
  void clear() {
    s.locate(24, 1);
    s.print(std::string(80, ' '));
  }
};

void sort_list(std::vector<std::string>& list) {
  // The heap sort works on elements 1..count; element 0 is a spare slot.
  std::vector<std::string> one_based;
  one_based.reserve(list.size() + 1);
  one_based.emplace_back();
  for (auto& e : list) one_based.push_back(std::move(e));
  SortArrayByKey(1, kKey, static_cast<int>(list.size()), one_based);
  list.assign(std::make_move_iterator(one_based.begin() + 1), std::make_move_iterator(one_based.end()));
}

ProductLookup search(Run& r, ProductIndex& px, const std::string& key) {
  ProductLookup res;
  res.key = key;
  // The deleted marker is no code: it would find the killed entries of the overflow.
  if (key.compare(0, kIndexCodeKeyLength, kIndexDeletedCode) == 0) return res;
  {
    HeldLock lock(r, px.index_file);
    if (shuffle_pending(r, px)) FinishInterruptedShuffle(r, px);
    px.index_count = index_count_checked(r, px);
    IndexSearchResult f = FindIndexEntry(r, {kKey, 0, px.index_count, px.index_file, key});
    if (f.found) {
      res.where = ProductLookup::Where::Index;
      res.index_record = f.record_number;
      res.item_record = f.record_pointer;
      return res;
    }
  }
  HeldLock lock(r, px.overflow_file);
  px.overflow_count = overflow_count_locked(r, px);
  IndexSearchResult f = FindIndexEntryLinear(r, {kKey, 0, px.overflow_count, px.overflow_file, key});
  if (f.found) {
    res.where = ProductLookup::Where::Overflow;
    res.index_record = f.record_number;
    res.item_record = f.record_pointer;
  }
  return res;
}

// Kills the entry when the record still holds the key and item found; false when another station
// moved it meanwhile.
bool kill_at(Run& r, ProductIndex& px, const ProductLookup& found) {
  FileTable& ft = r.files();
  const bool in_index = found.where == ProductLookup::Where::Index;
  const int n = in_index ? px.index_file : px.overflow_file;
  if (shuffle_pending(r, px)) FinishInterruptedShuffle(r, px);
  HeldLock lock(r, n);
  // A shuffle stopped meanwhile: the entry may have moved, so the caller looks again.
  if (shuffle_pending(r, px)) return false;
  const int32_t count = in_index ? index_count_checked(r, px) : overflow_count_locked(r, px);
  IndexEntry e = decode_index_entry(ft.read(n, found.index_record));
  if (found.index_record < 2 || found.index_record > count + 1 || e.key() != found.key ||
      e.item_record != found.item_record || e.item_record < 1)
    return false;
  if (in_index)
    e.item_record = static_cast<int16_t>(-e.item_record);
  else
    e.key_code = kIndexDeletedCode;
  ft.write(n, found.index_record, encode(e));
  if (lock.taken()) {
    lock.release();
    in_index ? reopen_index(r, px) : reopen_overflow(r, px);
  }
  return true;
}

}  // namespace

void OpenProductIndex(Run& r, ProductIndex& px) {
  reopen_index(r, px);
  reopen_overflow(r, px);
  // The repair first: a stop must not leave the files refused for ever.
  FinishInterruptedShuffle(r, px);
  {
    HeldLock lock(r, px.index_file);
    px.index_count = index_count_checked(r, px);
  }
  HeldLock lock(r, px.overflow_file);
  px.overflow_count = overflow_count_locked(r, px);
}

bool MendStoppedAdd(Run& r, ProductIndex& px) {
  FileTable& ft = r.files();
  const int inv = px.inventory_file, n = px.overflow_file;
  // As they stand: a negative count is the count check's to report.
  const int32_t items = decode_inventory_header(ft.read(inv, 1)).item_count;
  const int32_t keys = codec::get_i16(ft.read(n, 1), 0);
  if (items < 0 || keys < 0 || ft.records_in_file(n) != keys + 2) return false;
  const IndexEntry key = decode_index_entry(ft.read(n, keys + 2));
  HeldStep hold(r);
  if (ft.records_in_file(inv) == items + 2 && key.item_record == items + 2) {
    const ItemRecord rec = ReadItem(r, inv, items + 2);
    if (PadRight(rec.product_code, 12) != key.key_code || PadRight(rec.division, 2) != key.key_division) return false;
    // Stopped before the item was counted: the add is undone, the item first, so that a stop here
    // leaves an uncounted key that the next mend drops.
    ft.truncate(inv, items + 1);
    ft.truncate(n, keys == 0 ? 0 : keys + 1);
    return true;
  }
  if (ft.records_in_file(inv) == items + 2) return false;
  if (names_its_live_item(r, px, key)) {
    ft.write(n, 1, header_with_count(keys + 1));
    px.overflow_count = keys + 1;
    if (px.overflow_list.size() < kOverflowListCapacity) {
      px.overflow_list.push_back(encode(key));
      SortOverflowList(px);
    }
  } else {
    ft.truncate(n, keys == 0 ? 0 : keys + 1);
  }
  return true;
}

bool ShuffleCopyPending(Run& r, ProductIndex& px) { return shuffle_pending(r, px); }

bool FinishInterruptedShuffle(Run& r, ProductIndex& px) {
  if (!shuffle_pending(r, px)) return false;
  HeldStep hold(r);
  ShuffleLocks locks(r, px);
  return finish_pending(r, px);
}

bool FinishInterruptedShuffle(Run& r, int index_file, int overflow_file, int inventory_file) {
  ProductIndex px;
  px.index_file = index_file;
  px.overflow_file = overflow_file;
  px.inventory_file = inventory_file;
  if (!FinishInterruptedShuffle(r, px)) return false;
  r.files().close(overflow_file);
  return true;
}

void LoadOverflowList(Run& r, ProductIndex& px) {
  px.overflow_list.clear();
  HeldLock lock(r, px.overflow_file);
  px.overflow_count = overflow_count_locked(r, px);
  if (px.overflow_count < 1) return;
  LoadIndexResult loaded = LoadIndexArray(r, {kKey, 0, px.overflow_file, px.overflow_count, kListCapacity});
  for (int k = 0; k < loaded.count; ++k) {
    const std::string& el = loaded.index_list[k];
    // A killed overflow key has the marker in its code only, so the 14-character test lets it by.
    if (el.compare(0, kIndexCodeKeyLength, kIndexDeletedCode) == 0) continue;
    px.overflow_list.push_back(el);
  }
}

void SortOverflowList(ProductIndex& px) { sort_list(px.overflow_list); }

ProductLookup LookUpProduct(Run& r, ProductIndex& px, std::string_view code, std::string_view division) {
  return search(r, px, index_key(padded_code(code), division));
}

void AppendProductKey(Run& r, ProductIndex& px, std::string_view code, std::string_view division, int item_record) {
  if (item_record < 1 || item_record > kMaxEntries) fatal(r, err::kBadRecordNumber);
  FileTable& ft = r.files();
  const bool any_held =
      ft.locked(px.index_file) || ft.locked(px.overflow_file) || ft.locked(px.inventory_file);
  if (static_cast<int>(px.overflow_list.size()) >= kListCapacity && !any_held) ShuffleProductIndex(r, px);

  IndexEntry e;
  e.key_code = padded_code(code);
  e.key_division = std::string(division.substr(0, std::min<size_t>(division.size(), 2)));
  e.key_division.resize(2, ' ');
  e.item_record = static_cast<int16_t>(item_record);
  const std::string rec = encode(e);

  for (;;) {
    if (shuffle_pending(r, px)) FinishInterruptedShuffle(r, px);
    HeldLock lock(r, px.overflow_file);
    // A shuffle stopped since the look above would empty INOVER over this key: finished first.
    if (shuffle_pending(r, px)) {
      if (lock.taken()) continue;
      FinishInterruptedShuffle(r, px);
    }
    const int32_t count = overflow_count_locked(r, px);
    if (count >= kMaxEntries) fatal(r, err::kBadRecordNumber);
    HeldStep hold(r);
    ft.write(px.overflow_file, count + 2, rec);
    // A list that is still full (the shuffle could not run under the caller's locks) does without
    // the key: the look-up still finds it in the file.
    if (static_cast<int>(px.overflow_list.size()) < kListCapacity) px.overflow_list.push_back(rec);
    ft.write(px.overflow_file, 1, header_with_count(count + 1));
    px.overflow_count = count + 1;
    if (lock.taken()) {
      lock.release();
      reopen_overflow(r, px);
    }
    return;
  }
}

void KillProductKey(Run& r, ProductIndex& px, const ProductLookup& found) {
  if (!found.found()) return;
  ProductLookup target = found;
  if (!kill_at(r, px, target)) {
    // Another station's shuffle moved the key: find it again where it is now.
    target = search(r, px, found.key);
    if (!target.found() || target.item_record != found.item_record || !kill_at(r, px, target)) return;
  }
  if (target.where == ProductLookup::Where::Overflow) {
    // The whole key gets the marker, so that the steppers and the browse window skip it.
    const std::string marker = IndexDeletedMarker(kKey);
    for (auto& el : px.overflow_list)
      if (el.compare(0, kIndexKeyLength, target.key) == 0) el.replace(0, kIndexKeyLength, marker);
  }
}

bool AddVendorAlias(Run& r, ProductIndex& px, bool alias_on, std::string_view vendor_product_code,
                    std::string_view product_code, std::string_view division, int item_record) {
  const std::string v = padded_code(vendor_product_code);
  if (!alias_on || blank(v) || v == padded_code(product_code)) return false;
  if (LookUpProduct(r, px, v, division).found()) return false;
  AppendProductKey(r, px, v, division, item_record);
  SortOverflowList(px);
  return true;
}

bool RemoveVendorAlias(Run& r, ProductIndex& px, bool alias_on, std::string_view vendor_product_code,
                       std::string_view product_code, std::string_view division, int item_record) {
  const std::string v = padded_code(vendor_product_code);
  if (!alias_on || blank(v) || v == padded_code(product_code)) return false;
  ProductLookup found = LookUpProduct(r, px, v, division);
  if (!found.found() || found.item_record != item_record) return false;
  KillProductKey(r, px, found);
  return true;
}

void MoveVendorAlias(Run& r, ProductIndex& px, bool alias_on, std::string_view old_vendor_product_code,
                     std::string_view new_vendor_product_code, std::string_view product_code,
                     std::string_view division, int item_record) {
  if (!alias_on || padded_code(old_vendor_product_code) == padded_code(new_vendor_product_code)) return;
  RemoveVendorAlias(r, px, alias_on, old_vendor_product_code, product_code, division, item_record);
  AddVendorAlias(r, px, alias_on, new_vendor_product_code, product_code, division, item_record);
}

void ShuffleProductIndex(Run& r, ProductIndex& px) {
  FileTable& ft = r.files();
  const int ix = px.index_file, ov = px.overflow_file;
  HeldStep hold(r);
  bool fits = true;
  {
    ShuffleLocks locks(r, px);
    // An earlier shuffle cut short is finished before its result is read.
    finish_pending(r, px);
    const int32_t index_count = index_count_checked(r, px);
    const int32_t overflow_count = overflow_count_locked(r, px);

    Progress progress{r.scr()};
    progress.start();
    auto show = [&](std::string_view rec) { progress.key(rec); };

    // Pass 1: dead entries dropped, the order kept. The work is done in memory; INDEX is written
    // only once the whole result is in the work copy.
    const std::string old_index = read_entries(r, px, ix, index_count, show);
    std::string merged;
    merged.reserve(old_index.size() + static_cast<size_t>(overflow_count) * kLen);
    for (int32_t i = 1; i <= index_count; ++i) {
      const std::string_view rec = entry_at(old_index, i);
      if (codec::get_i16(rec, kKey) > 0) merged += rec;
    }
    int32_t n = static_cast<int32_t>(merged.size() / kLen);

    progress.pass(2);
    const std::string overflow = read_entries(r, px, ov, overflow_count, show);
    // INDEX's count has two bytes: when the live overflow keys do not fit, they stay where they are.
    int32_t live = 0;
    for (int32_t i = 1; i <= overflow_count; ++i)
      if (!is_dead_overflow_entry(decode_index_entry(entry_at(overflow, i)))) ++live;
    fits = n + live <= kMaxEntries;

    // Passes 2 to 4, in rounds of at most 200 overflow keys, the bound of the work list. Equal keys
    // of later rounds go before those merged earlier, as overflow keys go before index keys.
    std::vector<std::string> work;
    work.reserve(kOverflowListCapacity);
    std::string next_merged;
    for (int32_t next = 1; fits && next <= overflow_count;) {
      progress.pass(2);
      work.clear();
      for (; next <= overflow_count && work.size() < kOverflowListCapacity; ++next) {
        const std::string_view rec = entry_at(overflow, next);
        if (!is_dead_overflow_entry(decode_index_entry(rec))) work.emplace_back(rec);
      }
      progress.pass(3);
      sort_list(work);
      progress.pass(4);
      // From the end backward: an INDEX entry takes the higher place of two equal keys.
      int32_t i = static_cast<int32_t>(work.size()), j = n, k = n + i;
      next_merged.assign(static_cast<size_t>(k) * kLen, '\0');
      while (i > 0 && j > 0) {
        const std::string_view entry = entry_at(merged, j);
        if (work[i - 1].compare(0, kIndexKeyLength, entry.substr(0, kIndexKeyLength)) > 0) {
          next_merged.replace((k - 1) * kLen, kLen, work[i - 1]);
          --i;
        } else {
          next_merged.replace((k - 1) * kLen, kLen, entry);
          --j;
        }
        --k;
      }
      for (; i > 0; --i, --k) next_merged.replace((k - 1) * kLen, kLen, work[i - 1]);
      next_merged.replace(0, static_cast<size_t>(j) * kLen, merged, 0, static_cast<size_t>(j) * kLen);
      merged.swap(next_merged);
      n = static_cast<int32_t>(merged.size() / kLen);
      if (n > 0) show(entry_at(merged, 1));
    }

    // The entries that are already right in INDEX are not written again.
    WorkHeader h;
    h.count = n;
    h.empty_overflow = fits;
    const int32_t same = std::min(n, index_count);
    while (h.kept < same && entry_at(merged, h.kept + 1) == entry_at(old_index, h.kept + 1)) ++h.kept;
    const std::string_view changed = std::string_view(merged).substr(static_cast<size_t>(h.kept) * kLen);
    h.sum = entries_sum(changed);

    // The work copy, its header last: from here on a stop is finished by the next reader.
    const int w = px.work_file;
    ft.open(w, work_copy_name(r), kLen, Share::Exclusive);
    // Locked like the shared files it stands in for, though no other station opens it meanwhile.
    ft.lock(w);
    ft.truncate(w, 0);
    write_entries(r, px, w, 1, changed);
    ft.write(w, 1, encode_work_header(h));
    apply_shuffle(r, px, h, changed);
    ft.remove(work_copy_name(r));
  }
  ft.close(ov);
  reopen_overflow(r, px);
  reopen_index(r, px);
  Progress{r.scr()}.clear();
  if (!fits)
    ShowMessageAndWait(r, "The product index is full. New items stay in the overflow index.", 24,
                       r.cb.colour_message);
}

bool IndexHasDeadEntry(Run& r, ProductIndex& px) {
  FileTable& ft = r.files();
  // A shuffle cut short leaves INDEX half written until it is finished.
  FinishInterruptedShuffle(r, px);
  px.index_count = index_count_checked(r, px);
  const int32_t block = std::max<int32_t>(1, px.scan_block);
  for (int32_t first = 1; first <= px.index_count; first += block) {
    const int32_t take = std::min(block, px.index_count - first + 1);
    const std::string block = ft.read_block(px.index_file, first + 1, take);
    for (int32_t i = 0; i < take; ++i)
      if (codec::get_i16(block, static_cast<size_t>(i) * kLen + kKey) < 1) return true;
  }
  return false;
}

bool ShuffleAfterAddIfDue(Run& r, ProductIndex& px) {
  if (px.overflow_count >= kListCapacity || IndexHasDeadEntry(r, px)) {
    ShuffleProductIndex(r, px);
    return true;
  }
  return false;
}

bool ShuffleOnLeavingIfDue(Run& r, ProductIndex& px) {
  reopen_overflow(r, px);
  if (r.files().records_in_file(px.overflow_file) > 0 || IndexHasDeadEntry(r, px)) {
    ShuffleProductIndex(r, px);
    return true;
  }
  return false;
}

}  // namespace cvx
