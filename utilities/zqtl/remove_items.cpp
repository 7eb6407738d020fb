/*
 * Reads the files whole under an exclusive hold, builds their new contents in memory from the live
 * index entries, writes these to work copies and renames the copies over the data files. In the
 * rebuild every check of a record number comes before the first work copy is written, so damage
 * found there leaves the old contents in force. A list written before the first rename lets a
 * later call finish an interrupted replacement. The division pass only marks items and entries;
 * the rebuild drops them. Record numbers count the header as record 1, so data starts at record 2.
 */
#include "utilities/zqtl/remove_items.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/bmmaster.h"
#include "formats/codec.h"
#include "formats/index.h"
#include "formats/insale.h"
#include "formats/inventor.h"
#include "formats/sysparam.h"
#include "lib/base/errors.h"
#include "lib/base/held_step.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/base/screen_flush.h"
#include "lib/common.h"
#include "lib/data/bulk_job.h"
#include "lib/data/product_index.h"
#include "lib/data/sysparam.h"
#include "lib/screen/code_entry.h"
#include "lib/screen/screen_areas.h"
#include "lib/screen/shell_escape.h"
#include "utilities/zqtl/zqtl.h"
#include "utilities/zqtl/zqtl_files.h"

namespace cvx::zqtl {

namespace {

// Offsets of the fields the rebuild reads and relinks.
constexpr size_t kKeyLength = kIndexKeyLength;    // code + division, in the entry and the item
// A two-byte record number behind the key; a value of 0 or less means the entry is not live.
constexpr size_t kEntryRecord = 14;               // item_record of an index entry
constexpr size_t kVendorProductCode = 140;
constexpr size_t kBomHead = 175;
constexpr size_t kSalesRec = 223;                 // sales_rec_year1; years 2 and 3 follow
constexpr size_t kComponentCode = 21;
constexpr size_t kNextLine = 80;
constexpr size_t kRebuiltDate = 2;
constexpr int32_t kBlockRecords = 4096;          // records per read or write of a whole file

constexpr size_t kIndexLen = kIndexRecordLength;
constexpr size_t kItemLen = kItemRecordLength;
constexpr size_t kSalesLen = kSalesRecordLength;
constexpr size_t kLineLen = kBillOfMaterialRecordLength;

// The list of work copies being put in place: one record of 8-character base names, then a tag
// that only a whole record carries.
constexpr const char* kReplacementList = "INRENAME";
// Six names of 8 characters take bytes 0 to 47, blanks run to 57 and the tag takes 58 to 63.
constexpr size_t kListLen = 64;
constexpr const char* kListTag = "RENAME";
// Must equal the number of files RebuiltFiles returns: the recovery reads exactly this many slots
// and stops on a blank one.
constexpr size_t kListNames = 6;

void put(Run& r, int row, int col, const std::string& text) { PutText(r, row, col, text); }
std::string repeat(const std::string& s, int n) { return Repeat(s, n); }

// Here k counts from 1 without any header: record 3 of 16-byte entries starts at byte 32. The view
// points into the block and lasts only while the block is unchanged.
std::string_view record_at(const std::string& block, size_t len, int32_t k) {
  return std::string_view(block).substr(static_cast<size_t>(k - 1) * len, len);
}

// One source file as the rebuild reads it: its header and records 2 .. count + 1.
struct Source {
  bool has_header = false;
  std::string header;
  int32_t count = 0;
  std::string records;  // record k + 1 of the file is record k here
  // Takes a record number of the file, so 2 is the first one held here. Callers check 2 .. count +
  // 1 before they ask.
  std::string_view record(int32_t file_record, size_t len) const {
    return record_at(records, len, file_record - 1);
  }
};

// Reads up to the count in the header, not to the physical end. With 5000 records the first block
// takes 2 to 4097 and the second the 904 from 4098 to 5001. A file without records gives count 0
// and no header.
Source ReadSource(Run& r, int n, FileTable::CountRule rule) {
  FileTable& ft = r.files();
  Source s;
  if (ft.records_in_file(n) == 0) return s;
  s.has_header = true;
  s.count = ft.checked_count(n, rule);
  s.header = ft.read(n, 1);
  s.records.reserve(static_cast<size_t>(s.count) * ft.record_length(n));
  for (int32_t first = 2; first <= s.count + 1; first += kBlockRecords)
    s.records += ft.read_block(n, first, std::min(kBlockRecords, s.count + 2 - first));
  return s;
}

// A block starting at byte off is record 2 + off / len: with 256-byte items the second block goes
// to record 4098. Empty contents leave the header alone, and the last block is cut at the end of
// the contents.
void WriteWhole(Run& r, int n, const std::string& header, const std::string& records) {
  FileTable& ft = r.files();
  const size_t len = ft.record_length(n);
  ft.write(n, 1, header);
  const size_t step = static_cast<size_t>(kBlockRecords) * len;
  for (size_t off = 0; off < records.size(); off += step)
    ft.write_block(n, static_cast<int32_t>(2 + off / len), std::string_view(records).substr(off, step));
}

// The count is the two-byte number at the start of a header and leaves out the header itself.
std::string WithCount(std::string header, int32_t count) {
  codec::put_i16(header, 0, static_cast<int16_t>(count));
  return header;
}

int16_t i16(std::string_view rec, size_t off) { return codec::get_i16(rec, off); }

// Here y runs from 1 to 3; a code of 90 gives INSALE90, which just fills one 8-character slot of
// the list.
std::string SalesFile(const ContextBlock& cb, int y) { return "INSALE" + SalesYearCode(cb, y); }

// The files of the rebuild: data number, work number, base name, record length.
struct RebuiltFile {
  int data, work;
  std::string name;
  size_t len;
};

// The order here is the order of the list and of the renames, INDEX first. A seventh file would
// need kListNames raised, and an eighth would not fit before the tag.
std::vector<RebuiltFile> RebuiltFiles(const ContextBlock& cb) {
  namespace rm = removal;
  std::vector<RebuiltFile> f = {{rm::kIndexFile, rm::kIndexWorkFile, "INDEX", kIndexLen},
                                {rm::kInventoryFile, rm::kInventoryWorkFile, "INVENTOR", kItemLen}};
  for (int y = 1; y <= 3; ++y)
    f.push_back({rm::kFirstSalesFile + y - 1, rm::kFirstSalesWorkFile + y - 1, SalesFile(cb, y), kSalesLen});
  f.push_back({rm::kBillOfMaterialFile, rm::kBillOfMaterialWorkFile, "BMMASTER", kLineLen});
  return f;
}

// Holds INDEX, INOVER and INVENTOR exclusively with the overflow empty: an add stopped part way is
// mended and the overflow merged (the merge opens the files shared, so they are taken again).
void HoldIndexAndItems(Run& r) {
  namespace rm = removal;
  for (;;) {
    OpenForBulkJob(r, rm::kIndexFile, "INDEX", kIndexLen);
    OpenForBulkJob(r, rm::kOverflowFile, "INOVER", kIndexLen);
    OpenForBulkJob(r, rm::kInventoryFile, "INVENTOR", kItemLen);
    ProductIndex px;
    px.index_file = rm::kIndexFile;
    px.overflow_file = rm::kOverflowFile;
    px.inventory_file = rm::kInventoryFile;
    if (FinishInterruptedShuffle(r, px)) continue;
    if (r.files().records_in_file(rm::kInventoryFile) > 0 && r.files().records_in_file(rm::kOverflowFile) > 0)
      MendStoppedAdd(r, px);
    // The only way out of the loop: nothing was merged, so the exclusive opens of this same round
    // still stand.
    if (!MergeOverflowFirst(r, px)) return;
  }
}

struct ScreenLine {
  int row;
  const char* text;
};

// The framed explanation screen of the two removals.
void DrawRemovalScreen(Run& r, int title_column, const std::string& title, std::initializer_list<ScreenLine> lines) {
  ContextBlock& cb = r.cb;
  Screen& s = r.scr();
  s.color(cb.colour_text, cb.colour_background);
  s.cls();
  DrawScreenFrame(r, 1, 19);
  s.color(cb.colour_text, cb.colour_background);
  put(r, 3, title_column, title);
  put(r, 4, title_column, repeat(cb.box3_chars[1], static_cast<int>(title.size())));
  for (const ScreenLine& l : lines) put(r, l.row, 4, l.text);
}

// Columns 37 and 66 are the first places inside the brackets of the line RemoveDeletedItems puts
// at column 10, so that text and these numbers move together. Without division the last one shown
// stays.
void ShowProgress(Run& r, std::string_view entry, bool division = true) {
  put(r, 16, 37, std::string(entry.substr(0, 12)));
  if (division) put(r, 16, 66, std::string(entry.substr(12, 2)));
  flush_screen_throttled(r);
}

// The finishing step: each complete work copy takes its data file's name while this station
// still holds both, so that no other station sees a mixture of old and new files.
void PutInPlace(Run& r, const std::vector<RebuiltFile>& files) {
  FileTable& ft = r.files();
  HeldStep hold(r);
  std::string list;
  for (const RebuiltFile& f : files) {
    // The copies are flushed before the list exists, because a complete list tells the recovery to
    // use them as they are.
    ft.flush(f.work);
    list += PadRight(f.name, 8);
  }
  list = PadRight(list, kListLen - 6) + kListTag;
  const std::string list_name = WorkFileName(r.cb, kReplacementList);
  ft.open(removal::kReplacementFile, list_name, kListLen, Share::Exclusive);
  // Drops whatever an earlier attempt left, so the file holds just this one record.
  ft.truncate(removal::kReplacementFile, 0);
  ft.write(removal::kReplacementFile, 1, list);
  ft.flush(removal::kReplacementFile);
  // From the first rename to the last, old and new files are mixed on disk, and only the flushed
  // list makes that recoverable.
  for (const RebuiltFile& f : files) {
    const std::string from = r.st.host_path(WorkFileName(r.cb, f.name));
    const std::string to = r.st.host_path(DataFileName(r.cb, f.name));
    with_retry(r, [&] { return err::code_for(r.st.fs().rename(from, to), err::Action::Other); });
  }
  // The directory is synced before the list is removed: were the list gone while a rename was not
  // yet on disk, nothing would tell the next run to finish. INDEX's path serves just for its
  // directory part.
  const std::string dir = r.st.host_path(DataFileName(r.cb, "INDEX"));
  with_retry(r, [&] {
    return err::code_for(r.st.fs().sync_dir(dir.substr(0, dir.find_last_of('/'))), err::Action::Other);
  });
  ft.remove(list_name);
  for (const RebuiltFile& f : files) {
    ft.close(f.data);
    ft.close(f.work);
  }
}

}  // namespace

// Works from what is on disk: a work copy that still exists has yet to be renamed, an absent one
// is in place already. The call can therefore itself be stopped and repeated.
bool FinishInterruptedRemoval(Run& r) {
  FileTable& ft = r.files();
  const std::string list_name = WorkFileName(r.cb, kReplacementList);
  if (!r.st.fs().exists(r.st.host_path(list_name))) return false;
  HeldStep hold(r);
  const int n = removal::kReplacementFile;
  ft.open(n, list_name, kListLen, Share::Exclusive);
  // An empty list file gives an empty string, which fails the length test below.
  const std::string list = ft.records_in_file(n) > 0 ? ft.read(n, 1) : std::string();
  // A list cut short was never finished: the old files are all still in force.
  if (list.size() == kListLen && list.substr(kListLen - 6) == kListTag) {
    std::vector<std::string> names;
    // All six names are checked before the first rename, so a damaged list moves nothing. They are
    // limited to names of the rebuild because they become file paths.
    for (size_t i = 0; i < kListNames; ++i) {
      std::string name = list.substr(i * 8, 8);
      // In a blank slot no last character is found: npos + 1 is 0, the name becomes empty and the
      // check refuses it.
      name.erase(name.find_last_not_of(' ') + 1);
      const bool known = name == "INDEX" || name == "INVENTOR" || name == "BMMASTER" ||
                         (name.size() == 8 && name.compare(0, 6, "INSALE") == 0 && IsFileNameCode(name.substr(6)));
      if (!known) StopOnDamagedFile(r, n, "it names no file of the rebuild");
      names.push_back(name);
    }
    // One file number and kIndexLen serve for each name in turn, as no record is read through it
    // here.
    const int held = removal::kIndexFile;
    for (const std::string& name : names) {
      const std::string from = r.st.host_path(WorkFileName(r.cb, name));
      if (!r.st.fs().exists(from)) continue;  // put in place already
      // Held alone, as the rebuild held it: no station may keep the old file open.
      OpenForBulkJob(r, held, name, kIndexLen);
      const std::string to = r.st.host_path(DataFileName(r.cb, name));
      with_retry(r, [&] { return err::code_for(r.st.fs().rename(from, to), err::Action::Other); });
      ft.close(held);
    }
  }
  // Comes after the last rename. A stop just before it only makes the next call find no copies
  // left to move.
  ft.remove(list_name);
  return true;
}

// The stages have a fixed order: check the year codes, finish an earlier replacement, hold and
// read, build in memory, write the copies, put them in place. The counts are filled only after the
// last.
bool RebuildWithoutDeletedItems(Run& r, RebuildCounts* counts) {
  namespace rm = removal;
  ContextBlock& cb = r.cb;
  FileTable& ft = r.files();
  std::array<std::string, 3> years;
  for (int y = 1; y <= 3; ++y) years[static_cast<size_t>(y - 1)] = SalesYearCode(cb, y);
  if (!FileNameCodesUsable(r, {years[0], years[1], years[2]})) return false;
  // Equal codes would give two years the same data file and work copy. With 90, 92, 90 the first
  // and third match, which comparing neighbours alone would miss.
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b)
      if (years[static_cast<size_t>(a)] == years[static_cast<size_t>(b)]) {
        ShowMessageAndWait(r, "Two sales years have the code " + years[static_cast<size_t>(a)] +
                                  ". Nothing has been changed.", 24, cb.colour_message);
        return false;
      }
  CloseProgramFiles(r);
  // Must come before the work copies are opened below: copies named by a complete list carry the
  // same names and belong with files already replaced.
  FinishInterruptedRemoval(r);
  flush_screen_now(r);

  HoldIndexAndItems(r);
  const std::vector<RebuiltFile> files = RebuiltFiles(cb);
  // INDEX and INVENTOR are already held by HoldIndexAndItems.
  for (const RebuiltFile& f : files)
    if (f.data != rm::kIndexFile && f.data != rm::kInventoryFile) OpenForBulkJob(r, f.data, f.name, f.len);
  for (const RebuiltFile& f : files) OpenBulkWorkCopy(r, f.work, f.name, f.len);

  // Everything is read under the exclusive hold; the counts are checked before any use.
  const Source index = ReadSource(r, rm::kIndexFile, FileTable::CountRule::AtMost);
  const Source items = ReadSource(r, rm::kInventoryFile, FileTable::CountRule::Exact);
  std::array<Source, 3> sales;
  for (int y = 0; y < 3; ++y) sales[static_cast<size_t>(y)] = ReadSource(r, rm::kFirstSalesFile + y, FileTable::CountRule::AtMost);
  const Source lines = ReadSource(r, rm::kBillOfMaterialFile, FileTable::CountRule::AtMost);
  // Byte 11 of the INVENTOR header switches the aliases on; without a header they are off.
  const bool alias_on = items.has_header && items.header[11] == 'Y';

  std::string new_index, new_items, new_lines;
  std::array<std::string, 3> new_sales;
  // n_i is the file record number of the last new item and so starts at the header's 1. The others
  // count records and get 1 added when a number is stored.
  int32_t n_x = 0, n_i = 1, n_b = 0;
  std::array<int32_t, 3> n_y{0, 0, 0};
  new_index.reserve(index.records.size());
  new_items.reserve(items.records.size());

  for (int32_t i = 1; i <= index.count; ++i) {
    std::string entry(record_at(index.records, kIndexLen, i));
    const int32_t at = i16(entry, kEntryRecord);
    // A dead entry is left out, and with it whatever only it would have reached.
    if (at <= 0) continue;
    // Record 1 is the header and count + 1 the last item.
    if (at < 2 || at > items.count + 1)
      StopOnDamagedFile(r, rm::kIndexFile, "entry " + std::to_string(i) + " names no item");
    std::string item(items.record(at, kItemLen));
    ShowProgress(r, entry);
    ++n_x;
    // Only an entry with its item's own key carries the item over, so an item that aliases reach
    // as well is copied once.
    if (entry.compare(0, kKeyLength, item, 0, kKeyLength) == 0) {
      ++n_i;
      // Items are renumbered in index order: live entries A, C and D become records 2, 3 and 4
      // whatever their old numbers.
      codec::put_i16(entry, kEntryRecord, static_cast<int16_t>(n_i));
      for (int y = 0; y < 3; ++y) {
        // The years lie two bytes apart, at 223, 225 and 227.
        const size_t off = kSalesRec + 2 * static_cast<size_t>(y);
        const int32_t p = i16(item, off);
        // No sales record for this year; the stored value goes over as it is.
        if (p <= 0) continue;
        const Source& s = sales[static_cast<size_t>(y)];
        if (p < 2 || p > s.count + 1)
          StopOnDamagedFile(r, rm::kFirstSalesFile + y, "item " + std::to_string(at) + " names a record it does not hold");
        new_sales[static_cast<size_t>(y)] += s.record(p, kSalesLen);
        ++n_y[static_cast<size_t>(y)];
        codec::put_i16(item, off, static_cast<int16_t>(n_y[static_cast<size_t>(y)] + 1));
      }
      // The chain in its order, deleted lines left out and the kept ones linked anew.
      int32_t first_kept = 0, last_kept = 0, steps = 0;
      for (int32_t p = i16(item, kBomHead); p > 0;) {
        // A sound chain meets a line at most once, so more steps than lines means a circle. With 7
        // lines and a chain 2, 3, 4, 5, 2 the eighth step stops.
        if (p < 2 || p > lines.count + 1 || ++steps > lines.count)
          StopOnDamagedFile(r, rm::kBillOfMaterialFile, "the chain of item " + std::to_string(at) + " is broken");
        std::string line(lines.record(p, kLineLen));
        // Moves on before the test below, so a dropped line still leads to the next one.
        p = i16(line, kNextLine);
        if (line.compare(kComponentCode, 12, kDeletedComponentCode) == 0) continue;
        ++n_b;
        // Ends the new chain here until a later kept line overwrites the link.
        codec::put_i16(line, kNextLine, 0);
        new_lines += line;
        if (last_kept > 0)
          codec::put_i16(new_lines, static_cast<size_t>(last_kept - 2) * kLineLen + kNextLine,
                         static_cast<int16_t>(n_b + 1));
        else
          first_kept = n_b + 1;
        last_kept = n_b + 1;
      }
      // first_kept is still 0 when no line survived, which leaves the item without a chain. The
      // head must be set before the item is appended.
      codec::put_i16(item, kBomHead, static_cast<int16_t>(first_kept));
      new_items += item;
    } else {
      // An alias, or a live entry whose item was deleted under it: kept dead.
      codec::put_i16(entry, kEntryRecord, -1);
    }
    new_index += entry;
  }

  if (alias_on) {
    // The first new item of each vendor product code and division that is not its own code.
    std::unordered_map<std::string, int32_t> first_of;
    // Searching the new items gives new record numbers. An item whose vendor code is its own code
    // needs no alias, as its own entry leads to it.
    for (int32_t k = 2; k <= n_i; ++k) {
      const std::string_view item = record_at(new_items, kItemLen, k - 1);
      if (item.substr(0, 12) == item.substr(kVendorProductCode, 12)) continue;
      std::string key(item.substr(kVendorProductCode, 12));
      key += item.substr(12, 2);
      // emplace leaves an existing key alone, so the lowest record number wins.
      first_of.emplace(std::move(key), k);
    }
    for (int32_t k = 1; k <= n_x; ++k) {
      const size_t off = static_cast<size_t>(k - 1) * kIndexLen;
      // Only dead entries are looked up; one without a match stays in the index at -1.
      if (i16(new_index, off + kEntryRecord) >= 1) continue;
      const auto found = first_of.find(new_index.substr(off, kKeyLength));
      if (found == first_of.end()) continue;
      ShowProgress(r, std::string_view(new_index).substr(off, kKeyLength), false);
      codec::put_i16(new_index, off + kEntryRecord, static_cast<int16_t>(found->second));
    }
  }

  // The index header is made anew, blank but for its count. INVENTOR keeps its old header, and
  // nothing is written for it if it had none.
  WriteWhole(r, rm::kIndexWorkFile, WithCount(std::string(kIndexLen, ' '), n_x), new_index);
  if (items.has_header) WriteWhole(r, rm::kInventoryWorkFile, WithCount(items.header, n_i - 1), new_items);
  for (int y = 0; y < 3; ++y) {
    const Source& s = sales[static_cast<size_t>(y)];
    WriteWhole(r, rm::kFirstSalesWorkFile + y, WithCount(s.has_header ? s.header : std::string(kSalesLen, ' '), n_y[static_cast<size_t>(y)]),
               new_sales[static_cast<size_t>(y)]);
  }
  std::string line_header = lines.has_header ? lines.header : std::string(kLineLen, ' ');
  line_header = WithCount(line_header, n_b);
  // Exactly six characters replace six, whatever the length of the date, so the header keeps its
  // length.
  line_header.replace(kRebuiltDate, 6, PadRight(cb.accounting_date, 6).substr(0, 6));
  WriteWhole(r, rm::kBillOfMaterialWorkFile, line_header, new_lines);

  PutInPlace(r, files);
  // INOVER is not among the rebuilt files, so PutInPlace does not close it. Held until now, it
  // could take no key with an old record number.
  ft.close(rm::kOverflowFile);
  if (counts) {
    counts->entries = n_x;
    // n_i includes the header record.
    counts->items = n_i - 1;
    for (int y = 0; y < 3; ++y) counts->sales[y] = n_y[static_cast<size_t>(y)];
    counts->lines = n_b;
  }
  return true;
}

void RemoveDeletedItems(Run& r) {
  ContextBlock& cb = r.cb;
  Screen& s = r.scr();
  DrawRemovalScreen(r, 23, "Removed Deleted Inventory Records",
                    {{7, "This routine goes through the inventory file and physically removes the"},
                     {8, "records that have been marked deleted."},
                     {10, "It is good practice to backup your data before proceeding."},
                     {12, "Other users could be locked out for a considerable amount of time."},
                     {13, "Please ensure no one is using the system while the removal program is"},
                     {14, "running."}});
  std::string answer;
  int column = 0;
  AskYesNo(r, "Are you sure you want to continue", 22, column, 1, answer, cb.colour_message);
  if (answer != "Y") return;
  s.color(cb.colour_text, cb.colour_background);
  put(r, 16, 10, "Working on inventory item [            ] from division [  ]");
  put(r, 18, 23, "Terminal will beep when finished.");
  // No beep when the year codes were refused.
  if (RebuildWithoutDeletedItems(r)) r.kb().bell();
  s.color(cb.colour_text, cb.colour_background);
  put(r, 16, 2, std::string(77, ' '));
  put(r, 18, 2, std::string(77, ' '));
}

// RemoveDeletedItems asks its own question at the end; a no there leaves the division's items
// marked but still in the files.
void RemoveDivisionProducts(Run& r) {
  ContextBlock& cb = r.cb;
  Screen& s = r.scr();
  FileTable& ft = r.files();
  DrawRemovalScreen(r, 18, "Remove all products for a selected division",
                    {{6, "This routine goes through the inventory file and removes all products"},
                     {7, "belonging to a divisional warehouse."},
                     {9, "It is good practice to backup your data before proceeding."},
                     {11, "Other users could be locked out for a considerable amount of time."},
                     {12, "Please ensure no one is using the system while the removal program is"},
                     {13, "running."}});
  std::string answer;
  int column = 0;
  AskYesNo(r, "Are you sure you want to continue", 22, column, 1, answer, 0);
  if (answer != "Y") return;

  put(r, 16, 10, "Enter the division code:    - ");
  const std::vector<std::string> divisions = LoadDivisionTable(r, kSysparamFile, 22);
  std::string division = PadRight(cb.division, 2);
  if (!EnterListedDivision(r, divisions, 16, 35, 16, 40, division)) return;
  column = 4;
  AskYesNo(r, "Are you sure you wish to delete all items for division '" + division + "'", 16, column, 1, answer, 0);
  if (answer != "Y") return;

  // The keys still in the overflow are merged first, so that the pass below meets them all.
  ProductIndex px;
  px.index_file = kIndexFile;
  px.overflow_file = kOverflowFile;
  px.inventory_file = kInventoryFile;
  ft.open(kInventoryFile, DataFileName(cb, "INVENTOR"), kItemLen);
  OpenProductIndex(r, px);
  MergeOverflowFirst(r, px);
  s.color(cb.colour_text, cb.colour_background);
  put(r, 16, 11, "Deleting inventory item [            ] from division [  ]");
  flush_screen_now(r);
  {
    // Under INDEX's lock no shuffle moves an entry; under INVENTOR's no item changes meanwhile.
    ScopedFileLock index_lock(r, kIndexFile);
    ScopedFileLock items_lock(r, kInventoryFile);
    // A file without records counts as 0, which skips the loop.
    const int32_t entries = ft.records_in_file(kIndexFile) > 0 ? ft.checked_count(kIndexFile, FileTable::CountRule::AtMost) : 0;
    const int32_t items = ft.records_in_file(kInventoryFile) > 0 ? ft.checked_count(kInventoryFile, FileTable::CountRule::AtMost) : 0;
    for (int32_t first = 1; first <= entries; first += kBlockRecords) {
      const int32_t take = std::min(kBlockRecords, entries + 1 - first);
      // Entry number first is file record first + 1. The block stays usable while entries are
      // rewritten, since each is changed once and the lock keeps the others still.
      const std::string block = ft.read_block(kIndexFile, first + 1, take);
      for (int32_t i = 0; i < take; ++i) {
        std::string entry(record_at(block, kIndexLen, i + 1));
        const int32_t at = i16(entry, kEntryRecord);
        // Bytes 12 and 13 of the key are the division, so aliases of the division match too. An
        // item met again through an alias is marked twice to the same effect.
        if (at <= 0 || entry.compare(12, 2, division) != 0) continue;
        if (at < 2 || at > items + 1)
          StopOnDamagedFile(r, kIndexFile, "entry " + std::to_string(first + i) + " names no item");
        put(r, 16, 36, entry.substr(0, 12));
        put(r, 16, 65, entry.substr(12, 2));
        flush_screen_throttled(r);
        HeldStep hold(r);
        std::string item = ft.read(kInventoryFile, at);
        // The item is marked before its entry. A stop between the two leaves a live entry whose
        // key no longer matches its item, which the rebuild turns into a dead one.
        item.replace(0, 12, kDeletedProductCode);
        ft.write(kInventoryFile, at, item);
        // The sign marks the entry and the number survives: record 5 becomes -5.
        codec::put_i16(entry, kEntryRecord, static_cast<int16_t>(-at));
        ft.write(kIndexFile, first + i + 1, entry);
      }
    }
  }
  ft.close(kIndexFile);
  ft.close(kOverflowFile);
  ft.close(kInventoryFile);
  r.kb().bell();
  ShowMessageAndWait(r, "Run utility to remove deleted items.", 24, cb.colour_message);
  RemoveDeletedItems(r);
  ft.close(kSysparamFile);
}

}  // namespace cvx::zqtl
