/*
 * Copies the items that one division has and another lacks, in two steps with INVOVER as the
 * hand-over between them. run_zqmd asks for both divisions and a confirmation. CopyDivision then
 * appends the new items to INVENTOR and their keys to INVOVER, and MergeCopyOverflow rewrites
 * INDEX with those keys and deletes INVOVER. The keys stay in INVOVER until INDEX holds them, so
 * the next run can take up one that stopped half way. Record 1 of these files is a header with a
 * count, so entry or item i is record i + 1.
 */
#include "utilities/zqmd/zqmd.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "formats/codec.h"
#include "formats/index.h"
#include "formats/inventor.h"
#include "lib/base/held_step.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/base/screen_flush.h"
#include "lib/common.h"
#include "lib/data/bulk_job.h"
#include "lib/data/heap_sort.h"
#include "lib/data/product_index.h"
#include "lib/data/sysparam.h"
#include "lib/frame/frame.h"
#include "lib/frame/program_registry.h"
#include "lib/screen/code_entry.h"
#include "lib/screen/screen_areas.h"
#include "platform/screen.h"

namespace cvx {

CVX_PROGRAM("ZQMD", run_zqmd);

namespace zqmd {

namespace {

constexpr size_t kEntry = kIndexRecordLength;
constexpr size_t kKey = kIndexKeyLength;
constexpr size_t kCode = kIndexCodeKeyLength;
// Entries fetched by one read_block call in read_entries.
constexpr int32_t kBlock = 4096;

const char* const kPrompts[2] = {"Please specify division to create file 'from'",
                                 "Please specify division to create file 'for'"};

void put(Run& r, int row, int col, const std::string& text) {
  r.scr().locate(row, col);
  r.scr().print(text);
}

// Counts from 1 like the files do, but without the header: entry 3 starts at byte 2 * kEntry of a
// string made by read_entries.
std::string entry_at(const std::string& entries, int32_t i) {
  return entries.substr(static_cast<size_t>(i - 1) * kEntry, kEntry);
}

// A count of two bytes and 14 blanks, which is the whole header record of INVOVER.
std::string header_with_count(int32_t count) {
  return encode(IndexHeader{static_cast<int16_t>(count), std::string(14, ' ')});
}

// An empty file has no header to take a count from, so it counts as 0 entries.
int32_t count_of(Run& r, int n, FileTable::CountRule rule) {
  return r.files().records_in_file(n) > 0 ? r.files().checked_count(n, rule) : 0;
}

// Entries 1..count of an index file in one string.
std::string read_entries(Run& r, int n, int32_t count) {
  std::string all;
  all.reserve(static_cast<size_t>(count) * kEntry);
  // The + 1 skips the header record. With 5000 entries the first pass reads 4096 from record 2,
  // the second the remaining 904 from record 4098.
  for (int32_t first = 1; first <= count; first += kBlock)
    all += r.files().read_block(n, first + 1, std::min(kBlock, count - first + 1));
  return all;
}

// The new division's copy of an item: the division, quantities, counts, links and the pointers
// to sales figures, history and serials cleared; every other byte as the item has it.
std::string copied_item(std::string rec, const std::string& to) {
  // Works on the raw record and finds each offset by field name, so bytes that are not named here
  // reach the copy without a decode and encode in between.
  auto at = [](const char* name) { return field_spec(kItemRecordFields, name).offset; };
  codec::put_text(rec, at("division"), 2, to);
  for (const char* f : {"qty_committed", "qty_back_ordered", "qty_on_order", "qty_1", "qty_2"})
    codec::put_f32(rec, at(f), 0);
  for (const char* f : {"reserved_count", "bom_head", "reserved_link", "sales_rec_year1", "sales_rec_year2",
                        "sales_rec_year3"})
    codec::put_i16(rec, at(f), 0);
  for (const char* f : {"history_first", "history_last", "serial_first"}) codec::put_i32(rec, at(f), 0);
  return rec;
}

// The item record names the key: its own code (not a vendor-code alias) and division, not deleted.
bool item_of_key(const std::string& item, const IndexEntry& e) {
  // An alias fails on the first comparison: a key VA that points to the record of item B finds B's
  // code there. Without this test B would be copied once for its own key and once more for the
  // alias.
  return item.size() == kItemRecordLength && item.compare(0, kCode, e.key_code) == 0 &&
         item.compare(kCode, 2, e.key_division) == 0 && e.key_code != kDeletedProductCode;
}

// Live keys of an index file's entries 1..count: in INDEX a positive pointer, in an overflow also
// no marker.
void add_live_keys(const std::string& entries, std::unordered_set<std::string>& keys) {
  // The bound leaves out an incomplete entry at the end of the string.
  for (size_t off = 0; off + kEntry <= entries.size(); off += kEntry) {
    const IndexEntry e = decode_index_entry(std::string_view(entries).substr(off, kEntry));
    if (e.item_record > 0 && e.key_code != kIndexDeletedCode) keys.insert(e.key());
  }
}

// CopyDivision and MergeCopyOverflow both hand this to the index helpers, so the helpers use the
// same file numbers as the direct reads and writes here.
ProductIndex product_index() {
  ProductIndex px;
  px.index_file = kIndexFile;
  px.overflow_file = kOverflowFile;
  px.inventory_file = kInventoryFile;
  return px;
}

std::string name_of(Run& r, const char* base) { return DataFileName(r.cb, base); }

void close_files(Run& r) {
  for (int n : {kWorkFile, kIndexFile, kCopyOverflowFile, kInventoryFile, kOverflowFile}) r.files().close(n);
}

// Does not return, which lets run_zqmd call it inside its endless loop and after a refusal with no
// return statement behind it.
[[noreturn]] void leave(Run& r) {
  leave_to_program(r, "ZQTL",
                   by_country(r.cb, "Returning to inventory utilities menu", "Returning to inventory utilities menu",
                              "Returning to stock utilities menu"));
}

}  // namespace

// Makes two passes under the locks. The first builds a plan of source record numbers from INDEX,
// the second appends one item and one key for each of them. With equal divisions the plan stays
// empty, because each key looked for is already there.
int CopyDivision(Run& r, const std::string& from_division, const std::string& to_division) {
  // Divisions in the keys and in the item records are two characters wide, so a shorter one must
  // be padded before it is compared or stored.
  const std::string from = PadRight(from_division, 2), to = PadRight(to_division, 2);
  FileTable& ft = r.files();
  ProductIndex px = product_index();
  ft.open(kInventoryFile, name_of(r, "INVENTOR"), kItemRecordLength);
  OpenProductIndex(r, px);
  // The copy reads INDEX alone.
  MergeOverflowFirst(r, px);
  ft.open(kCopyOverflowFile, name_of(r, "INVOVER"), kEntry);

  int copied = 0;
  bool full = false;
  {
    // The inner block ends the held step and the locks before the wait for a key in the message
    // below, so that other stations are not kept out while the operator reads it.
    HeldStep hold(r);
    // Item maintenance's lock order, the work overflow behind its own.
    ScopedFileLock index_lock(r, kIndexFile), overflow_lock(r, kOverflowFile), copy_lock(r, kCopyOverflowFile),
        inventory_lock(r, kInventoryFile);
    // An add of item maintenance, or a copy, that a stop cut short: each leaves one uncounted key.
    MendStoppedAdd(r, px);
    // The same index with INVOVER in the place of INOVER, so that one routine mends both kinds of
    // stopped add.
    ProductIndex copies = px;
    copies.overflow_file = kCopyOverflowFile;
    MendStoppedAdd(r, copies);

    // Counted again under the locks: another station may have added items since the start.
    const int32_t n = count_of(r, kIndexFile, FileTable::CountRule::AtMost);
    // Taken after the mending above, which can change how many keys are counted. New keys go
    // behind these m, which may be left from a copy that was never merged.
    int32_t m = count_of(r, kCopyOverflowFile, FileTable::CountRule::Exact);
    const int32_t overflow = count_of(r, kOverflowFile, FileTable::CountRule::Exact);
    if (ft.records_in_file(kInventoryFile) == 0) return 0;
    int32_t items = ft.checked_count(kInventoryFile, FileTable::CountRule::Exact);

    const std::string index = read_entries(r, kIndexFile, n);
    // Keys that exist: also those of a copy whose merge has not run yet.
    std::unordered_set<std::string> keys;
    add_live_keys(index, keys);
    add_live_keys(read_entries(r, kOverflowFile, overflow), keys);
    add_live_keys(read_entries(r, kCopyOverflowFile, m), keys);

    // Every pointer is checked before the first write.
    std::vector<int32_t> plan;
    // The tests run from cheap to costly: the entry must be live and of the source division, its
    // key must be missing in the target, and only then is the item read.
    for (int32_t i = 1; i <= n; ++i) {
      const IndexEntry e = decode_index_entry(entry_at(index, i));
      if (e.key_code == kIndexDeletedCode || e.item_record < 1 || e.key_division != from) continue;
      if (keys.count(index_key(e.key_code, to)) > 0) continue;
      // With 7 items the records are 2 to 8, so a pointer of 9 stops the program here, before the
      // read of a record that is not an item.
      if (e.item_record > items + 1)
        StopOnDamagedFile(r, kIndexFile, "entry " + std::to_string(i) + " points past the items");
      if (!item_of_key(ft.read(kInventoryFile, e.item_record), e)) continue;
      // Entered at once, so that a second INDEX entry with the same key does not plan the item
      // twice.
      keys.insert(index_key(e.key_code, to));
      plan.push_back(e.item_record);
    }

    // The text before the blanks is 15 characters long, so the codes printed in the loop start at
    // column 27 + 15 = 42.
    put(r, 20, 27, "Creating item [             ]");
    for (int32_t record : plan) {
      // The new item would become record items + 2, and a key can't point past kMaxIndexedRecord.
      // The items copied so far stay and are merged as usual.
      if (items + 2 > kMaxIndexedRecord) {
        full = true;
        break;
      }
      // The plan holds record numbers only, so the item is read again here. It is unchanged, since
      // this loop writes items only behind the last one.
      const std::string item = ft.read(kInventoryFile, record);
      put(r, 20, 42, item.substr(0, kCode));
      flush_screen_throttled(r);
      // With 7 items counted, the last one is record 8 and the copy becomes record 9. The limit
      // above keeps the narrowing cast within range.
      IndexEntry key{item.substr(0, kCode), to, static_cast<int16_t>(items + 2)};
      // As item maintenance adds: the key uncounted, the item, INVENTOR's count, the key's count,
      // so that a stop leaves one uncounted key that the next copy finishes or undoes.
      ft.write(kCopyOverflowFile, m + 2, encode(key));
      ft.write(kInventoryFile, items + 2, copied_item(item, to));
      ft.write_count(kInventoryFile, items + 1);
      ft.write(kCopyOverflowFile, 1, header_with_count(m + 1));
      ++items;
      ++m;
      ++copied;
    }
  }
  close_files(r);
  if (full) ShowMessageAndWait(r, "The inventory file is full. Not every item was copied.", 24, r.cb.colour_message);
  return copied;
}

// Takes the keys of INVOVER that INDEX still lacks, sorts them and merges them with INDEX in
// memory. The result goes to a work copy that then replaces INDEX, so INDEX is never rewritten in
// place.
void MergeCopyOverflow(Run& r) {
  FileTable& ft = r.files();
  if (!r.st.fs().exists(r.st.host_path(name_of(r, "INVOVER")))) return;
  ProductIndex px = product_index();
  ft.open(kInventoryFile, name_of(r, "INVENTOR"), kItemRecordLength);
  HoldProductIndex(r, px);
  OpenForBulkJob(r, kCopyOverflowFile, "INVOVER", kEntry);
  HeldStep hold(r);
  const int32_t m = count_of(r, kCopyOverflowFile, FileTable::CountRule::Exact);
  if (m <= 0) {
    // Made by a copy that found nothing to copy.
    ft.remove(name_of(r, "INVOVER"));
    close_files(r);
    return;
  }
  const int32_t n = count_of(r, kIndexFile, FileTable::CountRule::AtMost);
  const int32_t items = count_of(r, kInventoryFile, FileTable::CountRule::AtMost);
  // The header is kept for its other bytes. Without an INDEX a blank one stands in for it.
  std::string head = ft.records_in_file(kIndexFile) > 0 ? ft.read(kIndexFile, 1) : std::string(kEntry, ' ');
  const std::string index = read_entries(r, kIndexFile, n);

  // A merge stopped after INDEX was replaced put these keys in already.
  std::unordered_set<std::string> merged_before;
  for (int32_t i = 1; i <= n; ++i) {
    const std::string e = entry_at(index, i);
    // The pointer goes in without its sign, so an entry whose pointer has turned negative since
    // the earlier merge is still recognised and not added again.
    merged_before.insert(e.substr(0, kKey) + std::to_string(std::abs(codec::get_i16(e, kKey))));
  }
  const std::string copies = read_entries(r, kCopyOverflowFile, m);
  std::vector<std::string> add(1);  // element 0 is the sort's spare
  for (int32_t j = 1; j <= m; ++j) {
    const std::string rec = entry_at(copies, j);
    const IndexEntry e = decode_index_entry(rec);
    // Record 1 is INVENTOR's header and items + 1 its last counted item. A key that points outside
    // that range has no item behind it and is left out.
    if (e.item_record < 2 || e.item_record > items + 1 || e.key_code == kIndexDeletedCode) continue;
    if (merged_before.count(e.key() + std::to_string(e.item_record)) > 0) continue;
    // Read from INVENTOR because the item may have been deleted or changed after its key was
    // written to INVOVER.
    if (!item_of_key(ft.read(kInventoryFile, e.item_record), e)) continue;
    add.push_back(rec);
  }
  // The spare element doesn't count. k can be 0, and then INDEX is rewritten with its own entries
  // and INVOVER is still deleted.
  const int32_t k = static_cast<int32_t>(add.size()) - 1;
  // INVOVER is left in place here. The items are already in INVENTOR, and the next CopyDivision
  // counts these keys as existing and does not copy them again.
  if (n + k > kMaxIndexedRecord) {
    close_files(r);
    ShowMessageAndWait(r, "The product index is full. The new items are not in it yet.", 24, r.cb.colour_message);
    return;
  }
  SortArrayByKey(1, static_cast<int>(kKey), k, add);

  // Equal keys: the new entry before the one INDEX holds. INDEX is taken as it stands.
  std::string out = head;
  // Replaces only the two count bytes of the header: 9 entries and 2 new ones give 11.
  codec::put_i16(out, 0, static_cast<int16_t>(n + k));
  out.reserve(static_cast<size_t>(n + k + 1) * kEntry);
  int32_t i = 1, j = 1;
  while (i <= n || j <= k) {
    // When the new keys are used up, j is k + 1, one past the end. The minimum keeps the reference
    // inside the array; with k = 0 it is the spare element.
    const std::string& next = add[static_cast<size_t>(std::min(j, k))];
    // i > n is tested first, since the comparison would otherwise start past INDEX's last entry.
    // The <= puts a new A/02 before a dead A/02 that INDEX holds.
    if (j <= k && (i > n || next.compare(0, kKey, index, static_cast<size_t>(i - 1) * kEntry, kKey) <= 0)) {
      out += next;
      ++j;
    } else {
      out.append(index, static_cast<size_t>(i - 1) * kEntry, kEntry);
      ++i;
    }
  }
  OpenBulkWorkCopy(r, kWorkFile, "INDEX", kEntry);
  ft.write_block(kWorkFile, 1, out);
  ft.replace_with_work_copy(kWorkFile, name_of(r, "INDEX"));
  // Only now: until INDEX holds the keys, INVOVER is where they are.
  ft.remove(name_of(r, "INVOVER"));
  close_files(r);
}

namespace {

// What the two prompts share. run_zqmd must fill divisions and answer_columns before the first
// ask, which reads both; from and to outlast a return to an earlier prompt.
struct Prompts {
  explicit Prompts(Run& run) : r(run) {}
  Run& r;
  std::vector<std::string> divisions;  // code and name, ascending
  std::vector<int> answer_columns;
  std::string from, to;

  // Prompt i; returns the key that left it, or sets stop.
  std::string ask(int i, bool& stop) {
    ContextBlock& cb = r.cb;
    // Tested at the first prompt only, as neither value changes while the prompts run.
    if (i == 1 && (divisions.size() <= 1 || cb.central_warehouse == "Y")) {
      r.kb().bell();
      ShowMessageAndWait(r, "Cannot run this program with one division or with a central warehouse", 24,
                         cb.colour_message);
      stop = true;
      return {};
    }
    const int row = 2 + i;
    put(r, 24, 1, std::string(79, ' '));
    // The brackets and 29 blanks take columns 25 to 55, and the list's rest text starts inside
    // them at 26. The 31 blanks printed after the entry remove the whole frame.
    put(r, 20, 25, "[" + std::string(29, ' ') + "]");
    put(r, row, 5, PadRight(std::string(kPrompts[i - 1]) + "?", 70));
    ListKeyIn k;
    k.list = &divisions;
    k.count = static_cast<int>(divisions.size());
    k.rest_row = 20;
    k.rest_column = 26;
    k.entry_row = row;
    k.entry_column = answer_columns[static_cast<size_t>(i - 1)];
    k.key_width = 2;
    k.key_length = 2;
    k.upper_case = -1;
    k.program_code = r.program_code;
    k.value = PadRight(cb.division, 2);
    const ListKeyOut out = EnterListKey(r, k);
    put(r, 20, 25, std::string(31, ' '));
    // An empty exit_key is no key at all, so it must not be taken for a match with a key that the
    // context block leaves empty.
    if (!out.exit_key.empty() && out.exit_key == cb.key_exit) {
      stop = true;
      return out.exit_key;
    }
    // If no division was found, the earlier choice stays in force and the prompt line is not
    // rewritten.
    if (out.found) {
      const std::string division = PadRight(out.value, 2);
      (i == 1 ? from : to) = division;
      put(r, row, 5,
          PadRight("Create " + inventory_word(cb) + " file " + (i == 1 ? "FROM" : "FOR") + " division '" +
                       division + "'.",
                   70));
    }
    put(r, 24, 1, std::string(79, ' '));
    return out.exit_key;
  }
};

}  // namespace
}  // namespace zqmd

void run_zqmd(ContextBlock& cb, Station& st) {
  using namespace zqmd;
  Run r(cb, st, "ZQMD");
  StartSteps steps;
  steps.access_code = "ZQMD";
  program_start(r, steps);

  Prompts p(r);
  // kSysparamFile and kIndexFile are the same number, so the divisions are loaded here, before
  // CopyDivision opens INDEX under it.
  p.divisions = LoadDivisionTable(r, kSysparamFile, 31);
  FileTable& ft = r.files();
  ft.open(kInventoryFile, name_of(r, "INVENTOR"), kItemRecordLength);
  const std::string central =
      ft.records_in_file(kInventoryFile) > 0 ? decode_inventory_header(ft.read(kInventoryFile, 1)).central_division : "";
  ft.close(kInventoryFile);
  // Comes before the prompts, so a central division that isn't set up gets its own message. One
  // that is set up passes here and is then refused by the first ask.
  if (cb.central_warehouse == "Y") {
    bool listed = false;
    for (int i = 1; i <= cb.division_count; ++i) listed = listed || cb.division_table[i].compare(0, 2, PadRight(central, 2)) == 0;
    if (!listed) {
      r.kb().bell();
      ShowMessageAndWait(r, "Your central division is not setup", 24, cb.colour_message);
      leave(r);
    }
  }
  // Starting values for both prompts; ask replaces one only when a division was found.
  p.from = p.to = PadRight(cb.division, 2);

  SpecificationScreenIn spec;
  spec.title = by_country(cb, "Create Multidivisional Inventory", "Create Multidivisional Inventory",
                          "Create Multidivisional Stock");
  spec.count = 2;
  spec.labels = {kPrompts[0], kPrompts[1]};
  p.answer_columns = DrawSpecificationScreen(r, spec).answer_columns;

  // i is the step: 1 and 2 are the prompts, 3 is the confirmation.
  int i = 1;
  for (;;) {
    if (i > 2) {
      std::string answer;
      int column = 0;
      AskYesNo(r, "Are the above correct", 23, column, 1, answer, 0);
      if (answer == "Y") {
        CopyDivision(r, p.from, p.to);
        // Called even if nothing was copied: INVOVER may hold keys of an earlier run that stopped
        // before its merge, and an empty INVOVER has to be deleted.
        MergeCopyOverflow(r);
        leave(r);
      }
      // Any answer but Y goes back to the first prompt with the chosen divisions kept.
      i = 1;
      continue;
    }
    bool stop = false;
    const std::string key = p.ask(i, stop);
    if (stop) leave(r);
    // Up at the first prompt stays there. A key that isn't one of the three moves on, and after
    // the second prompt that leads to the confirmation.
    if (!key.empty() && key == cb.key_up)
      i = std::max(1, i - 1);
    else if (!key.empty() && key == cb.key_first_field)
      i = 1;
    else if (!key.empty() && key == cb.key_last_field)
      i = 2;
    else
      ++i;
  }
}

}  // namespace cvx
