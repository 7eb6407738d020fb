#include "lib/data/product_index.h"

#include <algorithm>
#include <limits>

#include "formats/codec.h"
#include "formats/index.h"
#include "formats/inventor.h"
#include "lib/common.h"
#include "lib/base/errors.h"
#include "lib/data/heap_sort.h"
#include "lib/data/index_search.h"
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
  FileTable& ft = r.files();
  ProductLookup res;
  res.key = key;
  // The deleted marker is no code: it would find the killed entries of the overflow.
  if (key.compare(0, kIndexCodeKeyLength, kIndexDeletedCode) == 0) return res;
  {
    HeldLock lock(r, px.index_file);
    px.index_count = ft.count(px.index_file);
    IndexSearchResult f = FindIndexEntry(r, {kKey, 0, px.index_count, px.index_file, key});
    if (f.found) {
      res.where = ProductLookup::Where::Index;
      res.index_record = f.record_number;
      res.item_record = f.record_pointer;
      return res;
    }
  }
  HeldLock lock(r, px.overflow_file);
  px.overflow_count = ft.count(px.overflow_file);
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
  HeldLock lock(r, n);
  IndexEntry e = decode_index_entry(ft.read(n, found.index_record));
  const int32_t count = ft.count(n);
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
  px.index_count = r.files().count(px.index_file);
  reopen_overflow(r, px);
  px.overflow_count = r.files().count(px.overflow_file);
}

void LoadOverflowList(Run& r, ProductIndex& px) {
  px.overflow_list.clear();
  px.overflow_count = r.files().count(px.overflow_file);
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

  HeldLock lock(r, px.overflow_file);
  const int32_t count = ft.count(px.overflow_file);
  if (count >= kMaxEntries) fatal(r, err::kBadRecordNumber);
  ft.write(px.overflow_file, count + 2, rec);
  // A list that is still full (the shuffle could not run under the caller's locks) does without the
  // key: the look-up still finds it in the file.
  if (static_cast<int>(px.overflow_list.size()) < kListCapacity) px.overflow_list.push_back(rec);
  ft.write(px.overflow_file, 1, header_with_count(count + 1));
  px.overflow_count = count + 1;
  if (lock.taken()) {
    lock.release();
    reopen_overflow(r, px);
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
  const int ix = px.index_file, ov = px.overflow_file, inv = px.inventory_file;
  reopen_index(r, px);
  ft.lock(ix);
  reopen_overflow(r, px);
  ft.lock(ov);
  ft.open(inv, inventory_name(r), kItemRecordLength);
  ft.lock(inv);
  const int32_t index_count = ft.count(ix);
  const int32_t overflow_count = ft.count(ov);

  Progress progress{r.scr()};
  progress.start();

  // Pass 1: dead entries dropped, the order kept.
  int32_t n = 0;
  for (int32_t i = 1; i <= index_count; ++i) {
    std::string rec = ft.read(ix, i + 1);
    progress.key(rec);
    if (decode_index_entry(rec).item_record > 0) {
      ++n;
      if (n != i) ft.write(ix, n + 1, rec);
    }
  }

  // INDEX's count has two bytes: when the live overflow keys do not fit, they stay where they are.
  int32_t live = 0;
  for (int32_t i = 1; i <= overflow_count; ++i)
    if (!is_dead_overflow_entry(decode_index_entry(ft.read(ov, i + 1)))) ++live;
  const bool fits = n + live <= kMaxEntries;

  // Passes 2 to 4, in rounds of at most 200 overflow keys, the bound of the work list. Equal keys
  // of later rounds go before those merged earlier, as overflow keys go before index keys.
  std::vector<std::string> work;
  work.reserve(kOverflowListCapacity);
  for (int32_t next = 1; fits && next <= overflow_count;) {
    progress.pass(2);
    work.clear();
    for (; next <= overflow_count && work.size() < kOverflowListCapacity; ++next) {
      std::string rec = ft.read(ov, next + 1);
      progress.key(rec);
      if (!is_dead_overflow_entry(decode_index_entry(rec))) work.push_back(std::move(rec));
    }
    progress.pass(3);
    sort_list(work);
    progress.pass(4);
    // From the end backward, so that no entry is overwritten before it is read.
    int32_t i = static_cast<int32_t>(work.size()), j = n, k = n + i;
    while (i > 0 && j > 0) {
      std::string entry = ft.read(ix, j + 1);
      if (work[i - 1].compare(0, kIndexKeyLength, entry, 0, kIndexKeyLength) > 0) {
        progress.key(work[i - 1]);
        ft.write(ix, k + 1, work[i - 1]);
        --i;
      } else {
        progress.key(entry);
        ft.write(ix, k + 1, entry);
        --j;
      }
      --k;
    }
    for (; i > 0; --i, --k) {
      progress.key(work[i - 1]);
      ft.write(ix, k + 1, work[i - 1]);
    }
    // The index entries left below are already in their places.
    n += static_cast<int32_t>(work.size());
  }
  ft.write(ix, 1, header_with_count(n));
  px.index_count = n;
  ft.unlock(inv);
  ft.open(inv, inventory_name(r), kItemRecordLength);

  if (fits) {
    // Emptied in place under the lock rather than deleted and made again: a station that has
    // INOVER open keeps the same file, and its next append lands where this station looks.
    ft.write(ov, 1, header_with_count(0));
    ft.truncate(ov, 0);
    px.overflow_list.clear();
    px.overflow_count = 0;
  }
  ft.unlock(ov);
  reopen_overflow(r, px);
  ft.unlock(ix);
  reopen_index(r, px);
  progress.clear();
  if (!fits)
    ShowMessageAndWait(r, "The product index is full. New items stay in the overflow index.", 24,
                       r.cb.colour_message);
}

bool IndexHasDeadEntry(Run& r, ProductIndex& px) {
  FileTable& ft = r.files();
  px.index_count = ft.count(px.index_file);
  for (int32_t i = 1; i <= px.index_count; ++i)
    if (decode_index_entry(ft.read(px.index_file, i + 1)).item_record < 1) return true;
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
