/*
 * Removes old item history records from INBKET by copying the ones to keep into a work file,
 * rebuilding the item, customer and vendor chains from that copy and putting it in INBKET's place.
 * run_zqpg asks for a date and calls PurgeHistory, or, when PurgePending finds a complete copy
 * left by a stopped run, goes straight to FinishStoppedPurge. Both paths meet in RelinkFromCopy
 * and UnlockAndReplace. A stop can be recovered from because of the order: kept records, copy
 * header, flush, links, heads, replacement. Record 1 of a file is its header, so data record k
 * lies at index k - 2 in memory.
 */
#include "utilities/zqpg/zqpg.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "formats/apfiles.h"
#include "formats/arfiles.h"
#include "formats/codec.h"
#include "formats/inbket.h"
#include "formats/index.h"
#include "formats/inventor.h"
#include "lib/base/held_step.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/base/screen_flush.h"
#include "lib/common.h"
#include "lib/data/bulk_job.h"
#include "lib/data/other_files.h"
#include "lib/data/product_index.h"
#include "lib/frame/frame.h"
#include "lib/frame/program_registry.h"
#include "lib/screen/date_entry.h"
#include "lib/screen/screen_areas.h"
#include "lib/screen/shell_escape.h"

namespace cvx {

CVX_PROGRAM("ZQPG", run_zqpg);

namespace zqpg {

namespace {

// The offsets come from the field tables at compile time, so a change of layout there moves them
// here too. Records are read and patched as raw bytes at these places, which leaves the bytes
// around them as they were read.
constexpr size_t kTypeAt = field_spec(kItemTransactionRecordFields, "trans_type").offset;
constexpr size_t kSourceAt = field_spec(kItemTransactionRecordFields, "source_module").offset;
constexpr size_t kPartyAt = field_spec(kItemTransactionRecordFields, "party_code").offset;
constexpr size_t kDateAt = field_spec(kItemTransactionRecordFields, "posting_date").offset;
constexpr size_t kNextItemAt = field_spec(kItemTransactionRecordFields, "next_for_item").offset;
constexpr size_t kNextPartyAt = field_spec(kItemTransactionRecordFields, "next_for_party").offset;
constexpr size_t kReservedLinkAt = field_spec(kItemTransactionRecordFields, "reserved_link").offset;
constexpr size_t kCustomerCodeAt = field_spec(kCustomerRecordFields, "customer_code").offset;
constexpr size_t kCustomerFirstAt = field_spec(kCustomerRecordFields, "history_first").offset;
constexpr size_t kCustomerLastAt = field_spec(kCustomerRecordFields, "history_last").offset;
constexpr size_t kVendorFirstAt = field_spec(kVendorRecordFields, "history_first").offset;
constexpr size_t kVendorLastAt = field_spec(kVendorRecordFields, "history_last").offset;
// Serves both as the key length of the party indexes and as the width of the party code inside
// history, customer and vendor records.
constexpr size_t kPartyCodeLength = 6;

void put(Run& r, int row, int col, const std::string& text) {
  r.scr().locate(row, col);
  r.scr().print(text);
}

// ---- The progress line ----

void ShowWorkingLine(Run& r) {
  // Starting at column 3, the text puts its opening brackets at columns 24, 39, 53 and 69, and
  // ShowFields prints one column after each. The text and those columns have to change together.
  put(r, 20, 3, "Working on inventory [            ] [  ] customer [      ] vendor [        ]");
}

// Pads each value to its field so that a short one wipes out what a longer one left; empty strings
// blank the fields. The loops call it for record after record, hence the throttled flush.
void ShowFields(Run& r, std::string_view code, std::string_view division, std::string_view customer,
                std::string_view vendor) {
  put(r, 20, 25, PadRight(std::string(code), 12));
  put(r, 20, 40, PadRight(std::string(division), 2));
  put(r, 20, 54, PadRight(std::string(customer), 6));
  put(r, 20, 70, PadRight(std::string(vendor), 6));
  flush_screen_throttled(r);
}

// ---- The files as loaded under the locks ----

struct Entry {
  std::string key;
  // A record number in the indexed file, where data starts at 2; a value below 1 marks a dead
  // entry.
  int32_t pointer = 0;
};

// Reads data records 2 to count + 1 in blocks, the last one cut short: with 10 records and blocks
// of 4 it reads 4 from record 2, 4 from record 6 and 2 from record 10. A count of 0 gives an empty
// string.
std::string ReadAll(Run& r, int n, int32_t count) {
  std::string out;
  out.reserve(static_cast<size_t>(count) * r.files().record_length(n));
  for (int32_t k = 0; k < count; k += purge_block)
    out += r.files().read_block(n, 2 + k, std::min(purge_block, count - k));
  return out;
}

// The live entries of an index file in file order; a live pointer outside the records it indexes
// is a damaged index (stopped before anything is written).
std::vector<Entry> LoadEntries(Run& r, int n, size_t key_length, int32_t indexed_count, bool overflow) {
  // An entry is its key followed by a two-byte record number, so a 6-byte party key makes entries
  // of 8 bytes.
  const size_t len = key_length + 2;
  const int32_t count = r.files().checked_count(n, FileTable::CountRule::AtMost);
  const std::string all = ReadAll(r, n, count);
  std::vector<Entry> out;
  out.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const std::string_view rec(all.data() + static_cast<size_t>(i) * len, len);
    Entry e{std::string(rec.substr(0, key_length)), codec::get_i16(rec, key_length)};
    // In an overflow the deleted code also marks an entry dead, and its pointer is then not range
    // checked. Such an entry keeps its pointer, but RelinkFromCopy never searches for that code.
    const bool dead = e.pointer < 1 || (overflow && e.key == kDeletedPartyCode);
    // With 3 indexed records the live pointers allowed are 2, 3 and 4; 1 would be the header. The
    // relink uses these pointers as vector subscripts without testing the upper bound again, so it
    // depends on this check.
    if (!dead && (e.pointer < 2 || e.pointer > indexed_count + 1))
      StopOnDamagedFile(r, n, "entry " + std::to_string(i + 1) + " points to record " + std::to_string(e.pointer) +
                                  ", outside its file");
    // Dead entries stay in the list: the binary search needs the file's order, and in an overflow
    // a dead first entry has to hide later ones with the same key.
    out.push_back(std::move(e));
  }
  return out;
}

// Binary search of a sorted index in memory: the record of a live entry with the key, or 0.
int32_t FindSorted(const std::vector<Entry>& entries, std::string_view key) {
  auto it = std::lower_bound(entries.begin(), entries.end(), key,
                             [](const Entry& e, std::string_view k) { return std::string_view(e.key) < k; });
  // Several entries may share a key, so dead ones are stepped over: pointers 0 and 5 under one key
  // give 5.
  for (; it != entries.end() && it->key == key; ++it)
    if (it->pointer >= 1) return it->pointer;
  return 0;
}

// An unsorted overflow: the first entry with the key decides; a dead one is not found.
int32_t FindLinear(const std::vector<Entry>& entries, std::string_view key) {
  for (const Entry& e : entries)
    if (e.key == key) return e.pointer >= 1 ? e.pointer : 0;
  return 0;
}

struct HeadFile {
  int number = 0;
  int32_t count = 0;
  std::string records;  // records 2 .. count + 1
  size_t length = 0;
  // Finds data record k: with a length of 100, record 4 starts at byte 200. k must be at least 2,
  // and the view points into records, so it is to be used before that string changes.
  std::string_view record(int32_t k) const {
    return std::string_view(records).substr(static_cast<size_t>(k - 2) * length, length);
  }
};

HeadFile LoadHeadFile(Run& r, int n) {
  HeadFile h;
  h.number = n;
  h.length = r.files().record_length(n);
  h.count = r.files().checked_count(n, FileTable::CountRule::AtMost);
  h.records = ReadAll(r, n, h.count);
  return h;
}

// All that the relink looks up, read into memory once the files are locked. Items have no overflow
// list here because OpenAndLock has already merged it into INDEX.
struct Sources {
  std::vector<Entry> items_index, customer_index, customer_overflow, vendor_index;
  HeadFile items, customers, vendors;
};

// The head files are loaded first because their counts are the limits against which LoadEntries
// checks the index pointers.
Sources LoadSources(Run& r) {
  Sources s;
  s.items = LoadHeadFile(r, kInventoryFile);
  s.customers = LoadHeadFile(r, kCustomerFile);
  s.vendors = LoadHeadFile(r, kVendorFile);
  s.items_index = LoadEntries(r, kIndexFile, kIndexKeyLength, s.items.count, false);
  s.customer_index = LoadEntries(r, kCustomerIndexFile, kPartyCodeLength, s.customers.count, false);
  s.customer_overflow = LoadEntries(r, kCustomerOverflowFile, kPartyCodeLength, s.customers.count, true);
  s.vendor_index = LoadEntries(r, kVendorIndexFile, kPartyCodeLength, s.vendors.count, false);
  return s;
}

// The caller gives the place of the code because it differs: customers hold it at kCustomerCodeAt,
// vendors at byte 0.
bool PartyDeleted(const HeadFile& f, int32_t k, size_t code_at) {
  return f.record(k).substr(code_at, kPartyCodeLength) == kDeletedPartyCode;
}

// ---- The chains, worked out in memory ----

struct Chains {
  // Both vectors are indexed by the head's record number. 0 stands for an empty chain, which no
  // history record can be mistaken for, as those start at 2.
  std::vector<int32_t> first, last;
  // Adds rec at the tail, so a chain keeps the order of the calls. Records 2, 4 and 5 appended to
  // one head give first 2, next[2] = 4, next[4] = 5 and last 5, while next[5] stays 0 and ends the
  // chain.
  void append(int32_t head, int32_t rec, std::vector<int32_t>& next) {
    const size_t h = static_cast<size_t>(head);
    if (first[h] == 0)
      first[h] = rec;
    else
      next[static_cast<size_t>(last[h])] = rec;
    last[h] = rec;
  }
};

// Writes the heads of every record in `reset` (first, last at their offsets) in blocks; the file
// is locked, so the bytes around them go back as read.
void WriteHeads(Run& r, HeadFile& f, const std::vector<char>& reset, const Chains& c, size_t first_at,
                size_t last_at) {
  for (int32_t from = 2; from <= f.count + 1; from += purge_block) {
    const int32_t to = std::min(f.count + 1, from + purge_block - 1);
    // The first and last changed record of this block; 0 means none so far. Only that span is
    // written: changes in records 5 and 9 write 5 to 9, with 6 to 8 going back as they were read.
    int32_t lo = 0, hi = 0;
    for (int32_t k = from; k <= to; ++k) {
      if (!reset[static_cast<size_t>(k)]) continue;
      std::string_view rec = f.record(k);
      const size_t at = static_cast<size_t>(k - 2) * f.length;
      const int32_t hf = c.first[static_cast<size_t>(k)], hl = c.last[static_cast<size_t>(k)];
      // Heads that already hold the right values are passed over, so a repeated relink does not
      // rewrite what the stopped one finished.
      if (codec::get_i32(rec, first_at) == hf && codec::get_i32(rec, last_at) == hl) continue;
      std::string changed(rec);
      codec::put_i32(changed, first_at, hf);
      codec::put_i32(changed, last_at, hl);
      // The memory copy is patched first because the block below is written straight from it.
      f.records.replace(at, f.length, changed);
      if (lo == 0) lo = k;
      hi = k;
    }
    if (lo == 0) continue;
    r.files().write_block(f.number, lo,
                          std::string_view(f.records).substr(static_cast<size_t>(lo - 2) * f.length,
                                                             static_cast<size_t>(hi - lo + 1) * f.length));
  }
}

// The reset and the relink, from the complete copy: every head the reset covers (the items of the
// live INDEX entries, the customers and vendors not marked deleted) is set to its chain in the copy,
// 0 when it has none, and every link of every copied record is written. Worked out whole before it
// is written, so that doing it again after a stop gives the same files.
void RelinkFromCopy(Run& r, Sources s) {
  FileTable& ft = r.files();
  // The number of records in the copy, taken from its header; it sizes the link vectors, so the
  // copy must be complete before this runs.
  const int32_t n = codec::get_i32(ft.read(kCopyFile, 1), 0);

  // Two more than the count, so that a record number up to count + 1 is a direct subscript; places
  // 0 and 1 stay unused.
  std::vector<char> item_reset(static_cast<size_t>(s.items.count) + 2, 0);
  // Only items reached by a live INDEX entry are reset; the heads of the others stay untouched.
  // LoadEntries has kept these pointers within the vector.
  for (const Entry& e : s.items_index)
    if (e.pointer >= 1) item_reset[static_cast<size_t>(e.pointer)] = 1;
  std::vector<char> customer_reset(static_cast<size_t>(s.customers.count) + 2, 0);
  for (int32_t k = 2; k <= s.customers.count + 1; ++k)
    customer_reset[static_cast<size_t>(k)] = !PartyDeleted(s.customers, k, kCustomerCodeAt);
  std::vector<char> vendor_reset(static_cast<size_t>(s.vendors.count) + 2, 0);
  for (int32_t k = 2; k <= s.vendors.count + 1; ++k) vendor_reset[static_cast<size_t>(k)] = !PartyDeleted(s.vendors, k, 0);

  Chains items{std::vector<int32_t>(item_reset.size(), 0), std::vector<int32_t>(item_reset.size(), 0)};
  Chains customers{std::vector<int32_t>(customer_reset.size(), 0), std::vector<int32_t>(customer_reset.size(), 0)};
  Chains vendors{std::vector<int32_t>(vendor_reset.size(), 0), std::vector<int32_t>(vendor_reset.size(), 0)};
  // Customers and vendors share next_party, since a record joins at most one of the two kinds of
  // chain.
  std::vector<int32_t> next_item(static_cast<size_t>(n) + 2, 0), next_party(static_cast<size_t>(n) + 2, 0);

  // Reads the copy in rising record number, which together with the tail append makes each chain
  // run in file order.
  for (int32_t from = 2; from <= n + 1; from += purge_block) {
    const int32_t count = std::min(purge_block, n + 2 - from);
    const std::string block = ft.read_block(kCopyFile, from, count);
    for (int32_t i = 0; i < count; ++i) {
      const int32_t rec_no = from + i;
      const std::string_view rec(block.data() + static_cast<size_t>(i) * kHistoryRecordLength, kHistoryRecordLength);
      const std::string_view key = rec.substr(0, kIndexKeyLength);
      const std::string_view source = rec.substr(kSourceAt, 2);
      const std::string_view party = rec.substr(kPartyAt, kPartyCodeLength);
      std::string_view customer_shown, vendor_shown;
      // The item, when INDEX leads to a live item of that very code and division.
      if (const int32_t p = FindSorted(s.items_index, key); p >= 2) {
        // The item record must carry the same key as the index entry and not be marked deleted.
        // Otherwise the history record joins no item chain and its item link is written as 0.
        const std::string_view item = s.items.record(p);
        if (item.substr(0, kIndexKeyLength) == key && item.substr(0, 12) != kDeletedProductCode)
          items.append(p, rec_no, next_item);
      }
      // The party: a vendor for "PO", none for "IN", a customer otherwise; one marked deleted
      // keeps its old heads and takes no record.
      if (party != kDeletedPartyCode) {
        if (source == "PO") {
          vendor_shown = party;
          const int32_t v = FindSorted(s.vendor_index, party);
          // The reset flag doubles as the test for a deleted party: a vendor whose heads will not
          // be written must not receive records either.
          if (v >= 2 && vendor_reset[static_cast<size_t>(v)]) vendors.append(v, rec_no, next_party);
        } else if (source != "IN") {
          int32_t c = FindSorted(s.customer_index, party);
          // The overflow is asked only when the sorted index has no live entry. A customer found
          // there but marked deleted is not looked for again.
          if (c == 0) c = FindLinear(s.customer_overflow, party);
          if (c >= 2 && customer_reset[static_cast<size_t>(c)]) {
            customers.append(c, rec_no, next_party);
            customer_shown = s.customers.record(c).substr(0, 6);
          }
        }
      }
      ShowFields(r, key.substr(0, 12), key.substr(12, 2), customer_shown, vendor_shown);
    }
  }

  // The copy's links first (the copy is this job's own), then the heads.
  for (int32_t from = 2; from <= n + 1; from += purge_block) {
    const int32_t count = std::min(purge_block, n + 2 - from);
    std::string block = ft.read_block(kCopyFile, from, count);
    for (int32_t i = 0; i < count; ++i) {
      const size_t at = static_cast<size_t>(i) * kHistoryRecordLength;
      std::string rec = block.substr(at, kHistoryRecordLength);
      // The links are overwritten even when they are 0, so nothing written by an earlier, stopped
      // relink remains.
      codec::put_i32(rec, kNextItemAt, next_item[static_cast<size_t>(from + i)]);
      codec::put_i32(rec, kNextPartyAt, next_party[static_cast<size_t>(from + i)]);
      codec::put_i32(rec, kReservedLinkAt, 0);
      block.replace(at, kHistoryRecordLength, rec);
    }
    ft.write_block(kCopyFile, from, block);
  }
  ShowFields(r, "", "", "", "");
  // From the first head written until the replacement, heads carry record numbers of the copy,
  // while INBKET still has the old numbering. A stop in between is made good by running the relink
  // again from the same copy, which uses neither old links nor old heads.
  WriteHeads(r, s.items, item_reset, items, kItemHistoryFirst, kItemHistoryLast);
  WriteHeads(r, s.customers, customer_reset, customers, kCustomerFirstAt, kCustomerLastAt);
  WriteHeads(r, s.vendors, vendor_reset, vendors, kVendorFirstAt, kVendorLastAt);
}

// The product index whole first (the overflow merged), then the nine files in their order, INBKET
// held exclusively, and the locks 2 to 10.
void OpenAndLock(Run& r, bool fresh_copy) {
  FileTable& ft = r.files();
  ft.open(kInventoryFile, DataFileName(r.cb, "INVENTOR"), kItemRecordLength);
  ProductIndex px;
  px.index_file = kIndexFile;
  px.overflow_file = kOverflowFile;
  px.inventory_file = kInventoryFile;
  OpenProductIndex(r, px);
  MergeOverflowFirst(r, px);
  ft.close(kOverflowFile);

  OpenForBulkJob(r, kHistoryFile, "INBKET", kHistoryRecordLength, 4);
  // A new purge starts its own work copy; a resumed one must keep the existing copy, which
  // PurgePending has normally left open already.
  if (fresh_copy)
    OpenBulkWorkCopy(r, kCopyFile, "INBKET", kHistoryRecordLength, 4);
  else if (!ft.is_open(kCopyFile))
    ft.open(kCopyFile, WorkFileName(r.cb, "INBKET"), kHistoryRecordLength, Share::Exclusive, 4);
  OpenOtherFile(r, kCustomerIndexFile, OtherFile::CustomerIndex);
  OpenOtherFile(r, kCustomerOverflowFile, OtherFile::CustomerOverflow);
  OpenOtherFile(r, kCustomerFile, OtherFile::Customers);
  OpenOtherFile(r, kVendorIndexFile, OtherFile::VendorIndex);
  OpenOtherFile(r, kVendorFile, OtherFile::Vendors);
  // The loop relies on the file numbers 2 to 10 being consecutive. The product overflow is number
  // 11, outside the range, and is closed by now.
  for (int n = kHistoryFile; n <= kVendorFile; ++n) ft.lock(n);
}

void UnlockAndReplace(Run& r) {
  FileTable& ft = r.files();
  for (int n = kVendorFile; n >= kHistoryFile; --n) ft.unlock(n);
  for (int n = kIndexFile; n <= kVendorFile; ++n) ft.close(n);
  // Runs only after the links and heads are written. The old INBKET stays open under its own
  // number until the replacement has been made.
  ft.replace_with_work_copy(kCopyFile, DataFileName(r.cb, "INBKET"));
  ft.close(kHistoryFile);
}

// A complete copy has no partial record at its end and a header that counts its data records: 8
// whole records need a count of 7. A header alone with a count of 0 is complete too, the result of
// a purge that kept nothing.
bool CopyComplete(Run& r) {
  FileTable& ft = r.files();
  const int32_t whole = ft.whole_records(kCopyFile);
  if (whole < 1 || ft.records_in_file(kCopyFile) != whole) return false;
  return codec::get_i32(ft.read(kCopyFile, 1), 0) == whole - 1;
}

}  // namespace

// Steps back one month and takes its last day: 910315 gives month 2 of 91 and so 910228, while
// 920315 gives 920229 for the leap year.
std::string DefaultCutOff(const std::string& accounting_date) {
  // Padding lets the substr calls work on a short or empty date. Blanks read as year 0 and month
  // 0, the clamp makes that month 1, and the result is 000101.
  const std::string d = PadRight(accounting_date, 6);
  int yy = std::atoi(d.substr(0, 2).c_str());
  int mm = std::clamp(std::atoi(d.substr(2, 2).c_str()), 1, 12);
  if (mm == 1) {
    if (yy == 0) return "000101";
    --yy;
    mm = 12;
  } else {
    --mm;
  }
  // Two digits for each month from January on: April, month 4, starts at position 6 and reads 30.
  // February's 28 is corrected below in leap years.
  static const std::string kMonthDays = "312831303130313130313031";
  std::string day = kMonthDays.substr(static_cast<size_t>(mm - 1) * 2, 2);
  if (mm == 2 && IsLeapYear(yy)) day = "29";
  auto two = [](int v) { return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10); };
  return two(yy) + two(mm) + day;
}

void PurgeHistory(Run& r, const std::string& cut_off) {
  HeldStep hold(r);
  FileTable& ft = r.files();
  ShowWorkingLine(r);
  flush_screen_now(r);
  CloseProgramFiles(r);
  OpenAndLock(r, true);
  // Every count and pointer judged before the first write.
  Sources sources = LoadSources(r);
  const int32_t count = ft.checked_count(kHistoryFile, FileTable::CountRule::Exact);

  int32_t kept = 0;
  std::string out;
  // With 9 records and blocks of 4 the reads are 4 from record 2, 4 from record 6 and 1 from
  // record 10.
  for (int32_t from = 2; from <= count + 1; from += purge_block) {
    const int32_t n = std::min(purge_block, count + 2 - from);
    const std::string block = ft.read_block(kHistoryFile, from, n);
    for (int32_t i = 0; i < n; ++i) {
      std::string rec = block.substr(static_cast<size_t>(i) * kHistoryRecordLength, kHistoryRecordLength);
      // The six date bytes are compared as text, and a record dated on the cut-off itself stays.
      // Type 9 goes whatever its date.
      if (rec.compare(kDateAt, 6, cut_off) < 0 || codec::get_i16(rec, kTypeAt) == 9) continue;
      const std::string_view source = std::string_view(rec).substr(kSourceAt, 2);
      const std::string party = rec.substr(kPartyAt, kPartyCodeLength);
      ShowFields(r, rec.substr(0, 12), rec.substr(12, 2), source != "PO" && source != "IN" ? party : "",
                 source == "PO" ? party : "");
      // The old links are numbers in the old file and mean nothing in the copy, so they are
      // cleared until the relink sets them.
      codec::put_i32(rec, kNextItemAt, 0);
      codec::put_i32(rec, kNextPartyAt, 0);
      codec::put_i32(rec, kReservedLinkAt, 0);
      out += rec;
      ++kept;
    }
    if (!out.empty()) {
      // kept already counts the records in out, so the start is found by going back: 3 kept with 2
      // of them in out gives 3 + 2 - 2 = 3, right after record 2 from the block before.
      ft.write_block(kCopyFile, kept + 2 - static_cast<int32_t>(out.size() / kHistoryRecordLength), out);
      out.clear();
    }
  }
  // The header last: a copy is complete once its count names its records.
  std::string header = ft.read(kHistoryFile, 1);
  // Only the count changes; the other header bytes are carried over from INBKET.
  codec::put_i32(header, 0, kept);
  ft.write(kCopyFile, 1, header);
  // The flush comes before the relink because the heads are about to point into this copy, which a
  // later start must then find whole.
  ft.flush(kCopyFile);
  ShowFields(r, "", "", "", "");

  RelinkFromCopy(r, std::move(sources));
  UnlockAndReplace(r);
}

// On true the copy is left open for FinishStoppedPurge; on false no work copy is left behind, and
// a new purge may begin.
bool PurgePending(Run& r) {
  FileTable& ft = r.files();
  const std::string name = WorkFileName(r.cb, "INBKET");
  if (!r.st.fs().exists(r.st.host_path(name))) return false;
  ft.open(kCopyFile, name, kHistoryRecordLength, Share::Exclusive, 4);
  if (CopyComplete(r)) return true;
  ft.close(kCopyFile);
  ft.remove(name);
  return false;
}

// Needs PurgePending to have returned true. It copies nothing: the sources are loaded again under
// the locks, and the relink and replacement are done from the start, wherever the earlier run
// stopped.
void FinishStoppedPurge(Run& r) {
  HeldStep hold(r);
  ShowWorkingLine(r);
  flush_screen_now(r);
  OpenAndLock(r, false);
  // Tested again because PurgePending looked at the copy before the files were locked.
  if (!CopyComplete(r)) return;
  RelinkFromCopy(r, LoadSources(r));
  UnlockAndReplace(r);
}

}  // namespace zqpg

namespace {

void ShowPurgeScreen(Run& r) {
  ContextBlock& cb = r.cb;
  Screen& s = r.scr();
  s.cls();
  DrawScreenFrame(r, 1, 20);
  auto put = [&](int row, int col, const std::string& text) {
    s.locate(row, col);
    s.print(text);
  };
  put(3, 25, "Remove Advanced Sales Analysis");
  std::string line;
  // Thirty characters, the length of the title above, so the rule underlines it exactly.
  for (int i = 0; i < 30; ++i) line += cb.box3_chars[1];
  put(4, 25, line);
  put(6, 8, std::string("This routine goes through the inventory advanced ") + "sales analysis");
  put(7, 8, std::string("file and removes records prior to a certain ") + "date.");
  put(9, 8, std::string("Be sure that you have printed the sales report ") + "so you have a");
  put(10, 8, std::string("permanent record before removing. Also it is ") + "good practice to");
  put(11, 8, "backup your data before proceeding.");
  put(13, 8, std::string("Other users will be locked out for a ") + "considerable amount of time.");
  put(14, 8, std::string("Please make sure no one is using the system ") + "while the removal");
  put(15, 8, "program is running.");
}

// Hands over to MENU and does not come back, so the callers need no return or else after it.
[[noreturn]] void Leave(Run& r) {
  r.scr().locate(24, 1);
  r.scr().print(std::string(79, ' '));
  leave_to_program(r, "MENU", "Returning to Inventory Management Menu. Please wait ...");
}

}  // namespace

void run_zqpg(ContextBlock& cb, Station& st) {
  using namespace zqpg;
  Run r(cb, st, "ZQPG");
  StartSteps steps;
  steps.access_code = "ZQPG";
  steps.reading_message = false;
  program_start(r, steps);

  ShowPurgeScreen(r);
  // Comes before any question: heads may already point into the copy, so a stopped purge is
  // finished without asking for a date or a confirmation.
  if (PurgePending(r)) {
    r.scr().locate(17, 8);
    r.scr().print("Finishing the removal that was interrupted.");
    FinishStoppedPurge(r);
    Leave(r);
  }

  const std::string fallback = DefaultCutOff(cb.accounting_date);
  r.scr().locate(17, 8);
  r.scr().print(std::string("Enter date to remove records. Only entries ") + "after " + DottedDate(fallback) + " will be");
  r.scr().locate(18, 8);
  r.scr().print("available for recall.");
  EnterDateIn in;
  in.row = 17;
  in.column = 57;
  in.exit_keys = -1;
  in.mode = -1;
  in.date = fallback;
  const EnterDateOut out = EnterDate(r, in);
  // Leaving at the date or giving any answer but Y below ends the program before PurgeHistory has
  // opened or changed a file.
  if (out.exit_key == cb.key_exit) Leave(r);

  int column = 0;
  std::string answer;
  AskYesNo(r, "Are you sure you want to continue", 24, column, 0, answer, 0);
  if (answer == "Y") PurgeHistory(r, out.date);
  Leave(r);
}

}  // namespace cvx
