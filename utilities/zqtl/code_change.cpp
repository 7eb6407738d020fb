#include "utilities/zqtl/code_change.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/bmmaster.h"
#include "formats/codec.h"
#include "formats/inbket.h"
#include "formats/index.h"
#include "formats/insale.h"
#include "formats/inventor.h"
#include "formats/ivfiles.h"
#include "formats/linefiles.h"
#include "formats/stocktake.h"
#include "formats/sysparam.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/base/screen_flush.h"
#include "lib/common.h"
#include "lib/data/bulk_job.h"
#include "lib/data/heap_sort.h"
#include "lib/data/other_files.h"
#include "lib/data/product_index.h"
#include "lib/data/serial_site.h"
#include "lib/screen/field_editor.h"
#include "lib/screen/product_code_entry.h"
#include "lib/screen/screen_areas.h"
#include "platform/screen.h"

namespace cvx {

namespace {

// The utilities' file numbers; 1 is the job's own, for the index work copy and each file in turn.
constexpr int kWorkFile = 1;
constexpr int kIndexFile = 2;
constexpr int kOverflowFile = 3;
constexpr int kInventoryFile = 4;
constexpr int kSysparamFile = 22;

constexpr size_t kCode = kIndexCodeKeyLength;
constexpr size_t kEntry = kIndexRecordLength;
constexpr int32_t kBlock = 4096;  // records per read of a scan

// The pair of codes while the job runs: both codes, then the tag, written in one write, so that a
// file without its tag was cut before anything else was changed.
constexpr const char* kPendingBase = "INCODE";
constexpr const char* kPendingTag = "CHANGING";
constexpr size_t kPendingLength = 2 * kCode + 8;

struct CodePair {
  std::string old_code, new_code;  // 12 characters each
};

std::string pending_name(Run& r) { return WorkFileName(r.cb, kPendingBase); }

std::optional<CodePair> decode_pending(const std::string& bytes) {
  if (bytes.size() != kPendingLength || bytes.compare(2 * kCode, 8, kPendingTag) != 0) return std::nullopt;
  return CodePair{bytes.substr(0, kCode), bytes.substr(kCode, kCode)};
}

// The file as it stands: nullopt with present false when there is none.
std::optional<CodePair> read_pending(Run& r, bool& present) {
  const std::string host = r.st.host_path(pending_name(r));
  present = r.st.fs().exists(host);
  if (!present) return std::nullopt;
  std::unique_ptr<File> f;
  if (r.st.fs().open(host, Share::Shared, false, &f) != FsStatus::Ok) {
    // Held by the station that is writing it: the change is under way.
    return CodePair{};
  }
  std::string bytes(kPendingLength + 1, '\0');
  size_t got = 0;
  if (f->read(0, bytes.data(), bytes.size(), &got) != FsStatus::Ok) return CodePair{};
  bytes.resize(got);
  return decode_pending(bytes);
}

void write_pending(Run& r, const CodePair& pair) {
  FileTable& ft = r.files();
  ft.open(kWorkFile, pending_name(r), kPendingLength, Share::Exclusive);
  ft.truncate(kWorkFile, 0);
  ft.write(kWorkFile, 1, pair.old_code + pair.new_code + kPendingTag);
  ft.flush(kWorkFile);
  ft.close(kWorkFile);
}

void put(Run& r, int row, int col, const std::string& text) {
  r.scr().locate(row, col);
  r.scr().print(text);
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string trimmed_code(const std::string& value) {
  const size_t first = value.find_first_not_of(' ');
  return PadRight(first == std::string::npos ? "" : value.substr(first), static_cast<int>(kCode));
}

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// ---- The files whose codes are replaced ----

struct CodeFile {
  std::string base;                // data file name without ".RND"
  std::string progress;            // 8 characters
  size_t length = 0;
  int count_bytes = 2;
  std::vector<size_t> offsets;     // of the 12-character code fields
  int number = kWorkFile;          // INVENTOR stays open under its own number
  bool only_when_present = false;  // work files of the index: not made when missing
};

// In the order of the job; the year and division codes are sound (checked before).
std::vector<CodeFile> code_files(Run& r, const std::vector<std::string>& years,
                                 const std::vector<std::string>& divisions) {
  auto at = [](const auto& table, const char* name) { return field_spec(table, name).offset; };
  std::vector<CodeFile> files;
  // Keys added to the overflow since it was merged, and a creation's keys not yet merged.
  files.push_back({"INOVER", "INOVER  ", kIndexRecordLength, 2, {0}, kOverflowFile, true});
  files.push_back({"INVOVER", "INVOVER ", kIndexRecordLength, 2, {0}, kWorkFile, true});
  files.push_back({"INVENTOR", "INVENTOR", kItemRecordLength, 2,
                   {at(kItemRecordFields, "product_code"), at(kItemRecordFields, "vendor_product_code")},
                   kInventoryFile});
  files.push_back({"INBKET", "INBKET  ", kHistoryRecordLength, 4, {at(kItemTransactionRecordFields, "product_code")}});
  for (const std::string& y : years)
    files.push_back({"INSALE" + y, "INSALE" + y, kSalesRecordLength, 2, {at(kSalesHistoryRecordFields, "product_code")}});
  files.push_back({"INSERIAL", "INSERIAL", SerialRecordLength(SiteSerialForm(r)), 4, {0}});
  for (const std::string& d : divisions) {
    files.push_back({stocktake_base_name(d), "INSTK" + d + " ", kStocktakeRecordLength, 2,
                     {at(kStocktakeRecordFields, "product_code")}});
    files.push_back({count_tag_base_name(d), "INTAGS" + d, kCountTagRecordLength, 2,
                     {at(kCountTagRecordFields, "product_code")}});
  }
  files.push_back({kDocumentLineFile, "IVBODY  ", kDocumentLineRecordLength, 4,
                   {at(kDocumentLineRecordFields, "product_code")}});
  files.push_back({kSpecialPriceCustomerFile, "IVSPCUST", kSpecialPriceCustomerRecordLength, 2,
                   {at(kSpecialPriceCustomerRecordFields, "product_code_1"),
                    at(kSpecialPriceCustomerRecordFields, "product_code_2")}});
  files.push_back({kSpecialPriceItemFile, "IVSPITEM", kSpecialPriceItemRecordLength, 2,
                   {at(kSpecialPriceItemRecordFields, "product_code")}});
  files.push_back({kRbLineFile, "RBBODY  ", kRbLineRecordLength, 2, {at(kRbLineRecordFields, "product_code")}});
  files.push_back({kBillOfMaterialFile, "BMMASTER", kBillOfMaterialRecordLength, 2,
                   {at(kBillOfMaterialLineFields, "parent_code"), at(kBillOfMaterialLineFields, "component_code")}});
  files.push_back({kPurchaseOrderLineFile, "POBODY  ", kPurchaseOrderLineRecordLength, 2,
                   {at(kPurchaseOrderLineRecordFields, "product_code")}});
  return files;
}

// Year codes of the set-up years (a year without "@" is passed over) and the distinct divisions of
// SYSPARAM, in the order first met.
std::vector<std::string> year_codes(Run& r) {
  std::vector<std::string> out;
  for (const std::string& rec : r.cb.fiscal_year_records) {
    const FiscalYearRecord y = decode_fiscal_year_record(rec);
    if (y.defined()) out.push_back(y.fiscal_year_code());
  }
  return out;
}

std::vector<std::string> division_codes(Run& r) {
  FileTable& ft = r.files();
  ft.open(kSysparamFile, DataFileName(r.cb, "SYSPARAM"), kSysparamRecordLength);
  std::vector<std::string> out;
  if (ft.records_in_file(kSysparamFile) > 0) {
    const int n = decode_division_count_record(ft.read(kSysparamFile, kDivisionCountRecordNumber)).division_record_count;
    for (int i = 1; i <= n; ++i) {
      const std::string code = ft.read(kSysparamFile, kFirstDivisionRecordNumber + i - 1).substr(0, 2);
      if (std::find(out.begin(), out.end(), code) == out.end()) out.push_back(code);
    }
  }
  ft.close(kSysparamFile);
  return out;
}

struct Progress {
  Run& r;
  void file(const std::string& name) { put(r, 20, 37, PadRight(name, 8)); }
  void record(int32_t k) {
    put(r, 20, 55, RightJustify(std::to_string(k), 6));
    flush_screen_throttled(r);
  }
};

// Entries 1..count of an index file in one string.
std::string read_entries(Run& r, int n, int32_t count, Progress& progress) {
  std::string all;
  all.reserve(static_cast<size_t>(count) * kEntry);
  for (int32_t first = 1; first <= count; first += kBlock) {
    const int32_t take = std::min(kBlock, count - first + 1);
    all += r.files().read_block(n, first + 1, take);
    progress.record(first + take);
  }
  return all;
}

// A live key of the code in any division, in INDEX or in the overflow (an alias key counts: the
// renamed items would take its place).
bool code_on_file(Run& r, const std::string& code) {
  FileTable& ft = r.files();
  for (int n : {kIndexFile, kOverflowFile}) {
    const int32_t count = ft.records_in_file(n) > 0 ? ft.checked_count(n, FileTable::CountRule::AtMost) : 0;
    for (int32_t first = 1; first <= count; first += kBlock) {
      const int32_t take = std::min(kBlock, count - first + 1);
      const std::string block = ft.read_block(n, first + 1, take);
      for (int32_t i = 0; i < take; ++i) {
        const IndexEntry e = decode_index_entry(std::string_view(block).substr(static_cast<size_t>(i) * kEntry, kEntry));
        const bool dead = n == kIndexFile ? is_dead_index_entry(e) : is_dead_overflow_entry(e) || e.item_record < 1;
        if (!dead && e.key_code == code) return true;
      }
    }
  }
  return false;
}

// INDEX rebuilt into its work copy and put in its place: dead and killed entries left out, the old
// code renamed, sorted on code and division, a repeated key written once. INDEX and INOVER are held.
void rebuild_index(Run& r, const CodePair& pair, Progress& progress) {
  FileTable& ft = r.files();
  progress.file("INDEX");
  const int32_t count = ft.records_in_file(kIndexFile) > 0 ? ft.checked_count(kIndexFile, FileTable::CountRule::AtMost) : 0;
  const std::string all = read_entries(r, kIndexFile, count, progress);
  std::vector<std::string> kept(1);  // element 0 is the sort's spare
  kept.reserve(static_cast<size_t>(count) + 1);
  for (int32_t i = 0; i < count; ++i) {
    std::string rec = all.substr(static_cast<size_t>(i) * kEntry, kEntry);
    const IndexEntry e = decode_index_entry(rec);
    if (e.key_code == kIndexDeletedCode || e.item_record < 1) continue;
    if (e.key_code == pair.old_code) rec.replace(0, kCode, pair.new_code);
    kept.push_back(std::move(rec));
  }
  const int k = static_cast<int>(kept.size()) - 1;
  SortArrayByKey(1, static_cast<int>(kIndexKeyLength), k, kept);
  std::string out;
  out.reserve(static_cast<size_t>(k + 1) * kEntry);
  out += std::string(kEntry, ' ');
  std::string last;
  int32_t written = 0;
  for (int i = 1; i <= k; ++i) {
    const std::string key = kept[static_cast<size_t>(i)].substr(0, kIndexKeyLength);
    if (written > 0 && key <= last) continue;
    out += kept[static_cast<size_t>(i)];
    last = key;
    ++written;
  }
  codec::put_i16(out, 0, static_cast<int16_t>(written));
  OpenBulkWorkCopy(r, kWorkFile, "INDEX", kEntry);
  ft.write_block(kWorkFile, 1, out);
  ft.replace_with_work_copy(kWorkFile, DataFileName(r.cb, "INDEX"));
  OpenForBulkJob(r, kIndexFile, "INDEX", kEntry);
}

void open_code_file(Run& r, const CodeFile& f) {
  if (f.number == kInventoryFile) return;  // open since the start
  if (f.number == kOverflowFile) return;   // held since the index was
  r.files().open(f.number, DataFileName(r.cb, f.base), f.length, Share::Shared, f.count_bytes);
}

bool file_present(Run& r, const CodeFile& f) {
  return !f.only_when_present || r.st.fs().exists(r.st.host_path(DataFileName(r.cb, f.base)));
}

// Every count checked before anything is changed, so that a damaged file stops the job with
// nothing written. Opening a missing file makes it, empty (a division's first stocktaking files).
void check_counts(Run& r, const std::vector<CodeFile>& files) {
  FileTable& ft = r.files();
  for (const CodeFile& f : files) {
    if (!file_present(r, f)) continue;
    open_code_file(r, f);
    if (ft.records_in_file(f.number) > 0) ft.checked_count(f.number, FileTable::CountRule::AtMost);
    if (f.number == kWorkFile) ft.close(f.number);
  }
}

void replace_codes(Run& r, const CodeFile& f, const CodePair& pair, Progress& progress) {
  if (!file_present(r, f)) return;
  FileTable& ft = r.files();
  progress.file(f.progress);
  open_code_file(r, f);
  {
    ScopedFileLock lock(r, f.number);
    const int32_t count = ft.records_in_file(f.number) > 0 ? ft.checked_count(f.number, FileTable::CountRule::AtMost) : 0;
    for (int32_t first = 2; first <= count + 1; first += kBlock) {
      const int32_t take = std::min(kBlock, count + 2 - first);
      const std::string block = ft.read_block(f.number, first, take);
      for (int32_t i = 0; i < take; ++i) {
        std::string rec = block.substr(static_cast<size_t>(i) * f.length, f.length);
        bool changed = false;
        for (size_t off : f.offsets) {
          if (rec.compare(off, kCode, pair.old_code) != 0) continue;
          rec.replace(off, kCode, pair.new_code);
          changed = true;
        }
        if (changed) ft.write(f.number, first + i, rec);
      }
      progress.record(first + take - 1);
    }
  }
  if (f.number == kWorkFile) ft.close(f.number);
}

// The replacement, from the checks to the end. False when a code that names a file, or the new
// code, refused it with nothing changed.
bool run_change(Run& r, ProductIndex& px, const CodePair& pair, bool resuming) {
  FileTable& ft = r.files();
  const std::vector<std::string> years = year_codes(r);
  const std::vector<std::string> divisions = division_codes(r);
  std::vector<std::string> names = years;
  names.insert(names.end(), divisions.begin(), divisions.end());
  if (!FileNameCodesUsable(r, names)) return false;
  const std::vector<CodeFile> files = code_files(r, years, divisions);

  // No station may read the index while it is replaced, nor add to it until the codes are done.
  HoldProductIndex(r, px);
  // Another station may have given an item the code since it was asked.
  if (!resuming && code_on_file(r, pair.new_code)) {
    ShowMessageAndWait(r, "Code is already on file.", 20, r.cb.colour_message);
    return false;
  }
  check_counts(r, files);

  Progress progress{r};
  write_pending(r, pair);
  rebuild_index(r, pair, progress);
  for (const CodeFile& f : files) replace_codes(r, f, pair, progress);
  ft.remove(pending_name(r));
  return true;
}

ProductCodeEntryOut enter_current_code(Run& r, const ProductIndex& px) {
  ProductCodeEntryIn in;
  in.index_file = kIndexFile;
  in.index_count = px.index_count;
  in.code_row = 10;
  in.code_column = 31;
  in.description_row = 10;
  in.description_column = 44;
  in.inventory_file = kInventoryFile;
  in.upper_case = -1;
  in.blank_code_ok = 1;
  in.division = r.cb.division;
  in.code = std::string(kCode, ' ');
  in.program_code = r.program_code;
  in.browse = ItemListLayout(kInventoryFile, PadRight(r.cb.division, 2), px.index_count, 0, "Enter inventory code");
  return EnterProductCode(r, in);
}

// The two codes and the confirmation; nullopt when the job is cancelled.
std::optional<CodePair> ask_codes(Run& r, const ProductIndex& px) {
  const ContextBlock& cb = r.cb;
  CodePair pair;
  for (;;) {
    const ProductCodeEntryOut cur = enter_current_code(r, px);
    const std::string code = trimmed_code(cur.code);
    if (cur.exit_key == cb.key_exit || code == PadRight("END", kCode) || blank(code) || code == kDeletedProductCode)
      return std::nullopt;
    if (cur.found) {
      pair.old_code = code;
      break;
    }
  }
  for (;;) {
    EditFieldIn f;
    f.row = 11;
    f.column = 31;
    f.length = static_cast<int>(kCode);
    f.upper_case = -1;
    f.exit_mode = -1;
    f.display_width = static_cast<int>(kCode);
    f.value = std::string(kCode, ' ');
    const EditFieldOut e = EditField(r, f);
    const std::string code = trimmed_code(e.value);
    if ((!e.exit_key.empty() && e.exit_key == cb.key_exit) || blank(code)) return std::nullopt;
    if (code == pair.old_code) continue;
    // Either would make every item of the old code a non-stock or a deleted one in every file.
    if (code == kNonStockCode || code == kDeletedProductCode) {
      r.kb().bell();
      ShowMessageAndWait(r, "This code is reserved.", 20, cb.colour_message);
      continue;
    }
    // Live in any division: the rebuilt index would keep only one of two equal keys.
    if (code_on_file(r, code)) {
      ShowMessageAndWait(r, "Code is already on file.", 20, cb.colour_message);
      continue;
    }
    pair.new_code = code;
    break;
  }
  put(r, 20, 1, std::string(79, ' '));
  std::string answer;
  int column = 0;
  AskYesNo(r, "Are you sure you want to continue", 20, column, 1, answer, cb.colour_message);
  if (answer != "Y") return std::nullopt;
  return pair;
}

void draw_screen(Run& r) {
  const ContextBlock& cb = r.cb;
  Screen& s = r.scr();
  s.color(cb.colour_text, cb.colour_background);
  s.cls();
  DrawScreenFrame(r, 1, 15);
  put(r, 3, 30, "Change Inventory Code");
  put(r, 4, 30, repeat(cb.box3_chars[1], 21));
  put(r, 6, 3, "This routine allows you to re-assign inventory codes previously assigned");
  put(r, 7, 3, "for all division. Insure you do a backup first and if you are on a");
  put(r, 8, 3, "network you are the only user logged on the system.");
  put(r, 10, 3, "Enter product current code? XXXXXXXXXXXX-");
  put(r, 11, 3, "Enter the new product code?");
}

void close_files(Run& r) {
  for (int n : {kWorkFile, kIndexFile, kOverflowFile, kInventoryFile, kSysparamFile}) r.files().close(n);
}

}  // namespace

bool CodeChangePending(Run& r) {
  bool present = false;
  return read_pending(r, present).has_value();
}

void ChangeProductCode(Run& r) {
  FileTable& ft = r.files();
  ProductIndex px;
  px.index_file = kIndexFile;
  px.overflow_file = kOverflowFile;
  px.inventory_file = kInventoryFile;
  ft.open(kInventoryFile, DataFileName(r.cb, "INVENTOR"), kItemRecordLength);
  OpenProductIndex(r, px);
  draw_screen(r);

  bool present = false;
  std::optional<CodePair> pair = read_pending(r, present);
  const bool resuming = pair.has_value();
  if (resuming && pair->old_code.empty()) {
    ShowMessageAndWait(r, "Another station is changing a code. Please try again later.", 20, r.cb.colour_message);
    close_files(r);
    return;
  }
  if (resuming) {
    put(r, 10, 31, pair->old_code);
    put(r, 11, 31, pair->new_code);
    ShowMessageAndWait(r, "This change of code was cut short. It is finished now.", 20, r.cb.colour_message);
  } else {
    // Cut before its codes were written whole: nothing else had been changed.
    if (present) ft.remove(pending_name(r));
    // The job reads INDEX alone.
    if (MergeOverflowFirst(r, px)) draw_screen(r);
    px.index_count = ft.records_in_file(kIndexFile) > 0 ? ft.count(kIndexFile) : 0;
    pair = ask_codes(r, px);
  }

  if (pair) {
    const ContextBlock& cb = r.cb;
    put(r, 20, 1, std::string(79, ' '));
    put(r, 20, 20, "Working on file [        ] record [      ]");
    put(r, 22, 23, "Terminal will beep when finished.");
    flush_screen_now(r);
    if (run_change(r, px, *pair, resuming)) r.kb().bell();
    r.scr().color(cb.colour_text, cb.colour_background);
  }
  close_files(r);
}

}  // namespace cvx
