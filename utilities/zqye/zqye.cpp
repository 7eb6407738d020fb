#include "utilities/zqye/zqye.h"

#include <algorithm>

#include "formats/codec.h"
#include "formats/index.h"
#include "formats/insale.h"
#include "formats/inventor.h"
#include "lib/base/held_step.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/base/screen_flush.h"
#include "lib/common.h"
#include "lib/data/bulk_job.h"
#include "lib/data/product_index.h"
#include "lib/frame/frame.h"
#include "lib/frame/program_registry.h"
#include "lib/screen/screen_areas.h"
#include "lib/screen/shell_escape.h"

namespace cvx {

CVX_PROGRAM("ZQYE", run_zqye);

namespace zqye {

namespace {

constexpr size_t kYear1 = field_spec(kItemRecordFields, "sales_rec_year1").offset;
constexpr size_t kYear2 = field_spec(kItemRecordFields, "sales_rec_year2").offset;
constexpr size_t kYear3 = field_spec(kItemRecordFields, "sales_rec_year3").offset;
constexpr size_t kReservedCount = field_spec(kItemRecordFields, "reserved_count").offset;

// The journal: 16-byte records. Record 1: "YE", the step reached ('1' the items, '2' and '3' the two
// renames, '4' inSORSJN), the three year codes, blanks, the number of planned items (4 bytes).
// Records 2..: one planned item each, its record (4 bytes) and its four fields before the roll.
constexpr size_t kJournalRecordLength = 16;
constexpr char kItemsStep = '1';
constexpr char kFirstRenameStep = '2';
constexpr char kSecondRenameStep = '3';
constexpr char kSortJournalStep = '4';

struct Journal {
  char step = kItemsStep;
  std::array<std::string, 3> codes;
  std::vector<PlannedItem> plan;
};

std::string EncodeHeader(const Journal& j) {
  std::string h(kJournalRecordLength, ' ');
  h[0] = 'Y';
  h[1] = 'E';
  h[2] = j.step;
  for (size_t y = 0; y < 3; ++y) codec::put_text(h, 3 + 2 * y, 2, j.codes[y]);
  codec::put_i32(h, 12, static_cast<int32_t>(j.plan.size()));
  return h;
}

std::string EncodeJournal(const Journal& j) {
  std::string out = EncodeHeader(j);
  out.reserve(kJournalRecordLength * (j.plan.size() + 1));
  for (const PlannedItem& p : j.plan) {
    std::string rec(kJournalRecordLength, ' ');
    codec::put_i32(rec, 0, p.record);
    codec::put_i16(rec, 4, p.year1);
    codec::put_i16(rec, 6, p.year2);
    codec::put_i16(rec, 8, p.year3);
    codec::put_i16(rec, 10, p.reserved);
    out += rec;
  }
  return out;
}

// The journal open under its number, when it is whole: a stop before its first write leaves it
// empty, and then nothing of the year end has changed.
bool ReadJournal(Run& r, Journal* j) {
  FileTable& ft = r.files();
  if (ft.whole_records(kJournalFile) < 1) return false;
  const std::string h = ft.read(kJournalFile, 1);
  if (h[0] != 'Y' || h[1] != 'E' || h[2] < kItemsStep || h[2] > kSortJournalStep) return false;
  j->step = h[2];
  for (size_t y = 0; y < 3; ++y) {
    j->codes[y] = h.substr(3 + 2 * y, 2);
    if (!IsFileNameCode(j->codes[y])) return false;
  }
  const int32_t planned = codec::get_i32(h, 12);
  if (planned < 0 || planned > ft.whole_records(kJournalFile) - 1) return false;
  const std::string all = planned > 0 ? ft.read_block(kJournalFile, 2, planned) : std::string();
  j->plan.clear();
  for (int32_t i = 0; i < planned; ++i) {
    const std::string_view rec(all.data() + static_cast<size_t>(i) * kJournalRecordLength, kJournalRecordLength);
    PlannedItem p;
    p.record = codec::get_i32(rec, 0);
    p.year1 = codec::get_i16(rec, 4);
    p.year2 = codec::get_i16(rec, 6);
    p.year3 = codec::get_i16(rec, 8);
    p.reserved = codec::get_i16(rec, 10);
    j->plan.push_back(p);
  }
  return true;
}

void WriteStep(Run& r, Journal& j, char step) {
  j.step = step;
  r.files().write(kJournalFile, 1, EncodeHeader(j));
  r.files().flush(kJournalFile);
}

std::string SalesFileBase(const std::string& code) { return "INsale" + code; }

bool DataFileThere(Run& r, const std::string& base) {
  return r.st.fs().exists(r.st.host_path(DataFileName(r.cb, base)));
}

void put(Run& r, int row, int col, const std::string& text) {
  r.scr().locate(row, col);
  r.scr().print(text);
}

// A number as the progress line prints it: a blank before and after.
std::string Spaced(int32_t n) { return " " + std::to_string(n) + " "; }

void ShowProgress(Run& r, int32_t entry, int32_t count) {
  put(r, 6, 1, "Processing record #" + Spaced(entry) + " of " + Spaced(count) + " records.");
  flush_screen_throttled(r);
}

// The items to roll: each live INDEX entry whose key is its item's own code and division, so that
// an alias or a stale key never rolls an item a second time, whatever the alias switch says.
std::vector<PlannedItem> PlanRoll(Run& r, int32_t index_count, int32_t item_count) {
  FileTable& ft = r.files();
  std::string items;
  items.reserve(static_cast<size_t>(item_count) * kItemRecordLength);
  for (int32_t k = 0; k < item_count; k += roll_block)
    items += ft.read_block(kInventoryFile, 2 + k, std::min(roll_block, item_count - k));
  std::vector<char> taken(static_cast<size_t>(item_count) + 2, 0);
  std::vector<PlannedItem> plan;
  for (int32_t first = 0; first < index_count; first += roll_block) {
    const int32_t n = std::min(roll_block, index_count - first);
    const std::string block = ft.read_block(kIndexFile, 2 + first, n);
    for (int32_t i = 0; i < n; ++i) {
      const int32_t entry = first + i + 1;
      ShowProgress(r, entry, index_count);
      const IndexEntry e = decode_index_entry(
          std::string_view(block.data() + static_cast<size_t>(i) * kIndexRecordLength, kIndexRecordLength));
      if (e.item_record < 1) continue;
      const int32_t p = e.item_record;
      if (p < 2 || p > item_count + 1)
        StopOnDamagedFile(r, kIndexFile, "entry " + std::to_string(entry) + " points to record " + std::to_string(p) +
                                             ", outside the items");
      const std::string_view rec(items.data() + static_cast<size_t>(p - 2) * kItemRecordLength, kItemRecordLength);
      if (rec.substr(0, kIndexKeyLength) != e.key() || taken[static_cast<size_t>(p)]) continue;
      taken[static_cast<size_t>(p)] = 1;
      PlannedItem it;
      it.record = p;
      it.year1 = codec::get_i16(rec, kYear1);
      it.year2 = codec::get_i16(rec, kYear2);
      it.year3 = codec::get_i16(rec, kYear3);
      it.reserved = codec::get_i16(rec, kReservedCount);
      plan.push_back(it);
    }
  }
  flush_screen_now(r);
  std::sort(plan.begin(), plan.end(), [](const PlannedItem& a, const PlannedItem& b) { return a.record < b.record; });
  return plan;
}

// Rolls each planned item whose four fields still hold what the plan saw; one that differs was
// rolled before a stop and is left alone. Every other byte is written back as read (INVENTOR is
// locked, so no station writes between the read and the write).
void RollItems(Run& r, const std::vector<PlannedItem>& plan) {
  FileTable& ft = r.files();
  if (plan.empty()) return;
  if (plan.back().record > ft.whole_records(kInventoryFile))
    StopOnDamagedFile(r, kInventoryFile, "record " + std::to_string(plan.back().record) + " is missing");
  size_t i = 0;
  while (i < plan.size()) {
    const int32_t first = plan[i].record;
    size_t j = i;
    while (j < plan.size() && plan[j].record < first + roll_block) ++j;
    const int32_t last = plan[j - 1].record;
    std::string block = ft.read_block(kInventoryFile, first, last - first + 1);
    bool changed = false;
    for (size_t k = i; k < j; ++k) {
      const PlannedItem& p = plan[k];
      std::string rec = block.substr(static_cast<size_t>(p.record - first) * kItemRecordLength, kItemRecordLength);
      if (codec::get_i16(rec, kYear1) != p.year1 || codec::get_i16(rec, kYear2) != p.year2 ||
          codec::get_i16(rec, kYear3) != p.year3 || codec::get_i16(rec, kReservedCount) != p.reserved)
        continue;
      codec::put_i16(rec, kYear1, p.year2);
      codec::put_i16(rec, kYear2, p.year3);
      codec::put_i16(rec, kYear3, 0);
      codec::put_i16(rec, kReservedCount, 0);
      block.replace(static_cast<size_t>(p.record - first) * kItemRecordLength, kItemRecordLength, rec);
      changed = true;
    }
    if (changed) ft.write_block(kInventoryFile, first, block);
    i = j;
  }
}

void OpenSalesFile(Run& r, int slot, const std::string& code) {
  if (!r.files().is_open(kSalesFileFirst + slot))
    OpenForBulkJob(r, kSalesFileFirst + slot, SalesFileBase(code), kSalesRecordLength);
}

// The steps from the one the journal names. A rename is done when its source is no longer there:
// every sales-figure file was made before the journal's first write.
void RunFromStep(Run& r, Journal& j) {
  FileTable& ft = r.files();
  if (j.step == kItemsStep) {
    RollItems(r, j.plan);
    ft.flush(kInventoryFile);
    WriteStep(r, j, kFirstRenameStep);
  }
  if (j.step == kFirstRenameStep) {
    if (DataFileThere(r, SalesFileBase(j.codes[1]))) {
      OpenSalesFile(r, 1, j.codes[1]);
      ft.replace_with_work_copy(kSalesFileFirst + 1, DataFileName(r.cb, SalesFileBase(j.codes[0])));
    }
    WriteStep(r, j, kSecondRenameStep);
  }
  if (j.step == kSecondRenameStep) {
    if (DataFileThere(r, SalesFileBase(j.codes[2]))) {
      OpenSalesFile(r, 2, j.codes[2]);
      ft.replace_with_work_copy(kSalesFileFirst + 2, DataFileName(r.cb, SalesFileBase(j.codes[1])));
    }
    WriteStep(r, j, kSortJournalStep);
  }
  for (int n = kSalesFileFirst; n < kSalesFileFirst + 3; ++n) ft.close(n);
  if (ft.is_open(kIndexFile) && ft.locked(kIndexFile)) ft.unlock(kIndexFile);
  if (ft.is_open(kInventoryFile) && ft.locked(kInventoryFile)) ft.unlock(kInventoryFile);
  OpenForBulkJob(r, kSortJournalFile, "inSORSJN", 128);
  ft.truncate(kSortJournalFile, 0);
  ft.close(kSortJournalFile);
  ft.close(kJournalFile);
  ft.remove(WorkFileName(r.cb, kJournalName));
}

void OpenAndLockItems(Run& r) {
  FileTable& ft = r.files();
  if (!ft.is_open(kInventoryFile)) ft.open(kInventoryFile, DataFileName(r.cb, "INVENTOR"), kItemRecordLength);
  if (!ft.is_open(kIndexFile)) ft.open(kIndexFile, DataFileName(r.cb, "INDEX"), kIndexRecordLength);
  ft.lock(kIndexFile);
  ft.lock(kInventoryFile);
}

void ShowClosingScreen(Run& r) {
  Screen& s = r.scr();
  s.cls();
  put(r, 1, 1, " Closing in progress. Do not disturb.");
  put(r, 3, 1, "Terminal will beep when finished. ");
  flush_screen_now(r);
}

// The end: the closing message, the files closed, the bell and the return to MENU. return_program
// is left as it is.
[[noreturn]] void End(Run& r) {
  Screen& s = r.scr();
  s.cls();
  s.print("Performing Closing Functions ... Please Wait.");
  flush_screen_now(r);
  CloseProgramFiles(r);
  s.cls();
  r.kb().bell();
  s.print("Returning to Inventory Management Menu. Please wait ....");
  chain_to(r, "MENU");
}

// The year codes, refused with a message before anything changes.
bool YearCodesUsable(Run& r, const YearCodes& c) {
  if (!c.refusal.empty()) {
    ShowMessageAndWait(r, c.refusal, 24, 0);
    return false;
  }
  if (!FileNameCodesUsable(r, {c.code[0], c.code[1], c.code[2]})) return false;
  for (size_t a = 0; a < 3; ++a)
    for (size_t b = a + 1; b < 3; ++b) {
      std::string x = c.code[a], y = c.code[b];
      for (char& ch : x) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      for (char& ch : y) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (x != y) continue;
      ShowMessageAndWait(r, "Two fiscal years have the year code \"" + c.code[a] + "\". Nothing has been changed.",
                         24, 0);
      return false;
    }
  return true;
}

}  // namespace

YearParameters ReadYearParameters(Run& r) {
  FileTable& ft = r.files();
  YearParameters p;
  ft.open(kParameterFile, DataFileName(r.cb, "SYSPARAM"), kSysparamRecordLength);
  if (ft.records_in_file(kParameterFile) == 0) {
    ft.close(kParameterFile);
    // In the data directory, never created: a file that happened to lie elsewhere would decide
    // which sales files are dropped.
    const std::string fallback = DataFileName(r.cb, "pomsystm");
    if (!r.st.fs().exists(r.st.host_path(fallback))) return p;
    ft.open(kParameterFile, fallback, kSysparamRecordLength);
    p.fallback = true;
  }
  p.found = true;
  for (int y = 0; y < 3; ++y)
    p.years[static_cast<size_t>(y)] = decode_fiscal_year_record(ft.read(kParameterFile, kFirstFiscalYearRecordNumber + y));
  ft.close(kParameterFile);
  return p;
}

YearCodes YearCodesOf(const YearParameters& p) {
  static const char* const kYearName[] = {"last", "current", "next"};
  YearCodes c;
  if (!p.found) {
    c.refusal = "SYSPARAM is empty and pomsystm.rnd is missing. Nothing has been changed.";
    return c;
  }
  for (size_t y = 0; y < 3; ++y) {
    c.code[y] = p.years[y].fiscal_year_code();
    if (!p.years[y].defined() && c.refusal.empty())
      c.refusal = std::string("The ") + kYearName[y] + " fiscal year is not set up. Nothing has been changed.";
  }
  return c;
}

void CloseYear(Run& r, const YearCodes& codes) {
  HeldStep hold(r);
  FileTable& ft = r.files();
  ft.open(kInventoryFile, DataFileName(r.cb, "INVENTOR"), kItemRecordLength);
  ProductIndex px;
  px.index_file = kIndexFile;
  px.overflow_file = kOverflowFile;
  px.inventory_file = kInventoryFile;
  OpenProductIndex(r, px);
  MergeOverflowFirst(r, px);
  ft.close(kOverflowFile);
  // Held from here until renamed: no station posts into a file that is about to move.
  for (int y = 0; y < 3; ++y) OpenSalesFile(r, y, codes.code[static_cast<size_t>(y)]);
  OpenAndLockItems(r);
  // Read again under the locks: the counts of the start-up may be out of date.
  const int32_t index_count = ft.checked_count(kIndexFile, FileTable::CountRule::AtMost);
  const int32_t item_count = ft.checked_count(kInventoryFile, FileTable::CountRule::AtMost);
  Journal j;
  j.codes = codes.code;
  j.plan = PlanRoll(r, index_count, item_count);
  OpenBulkWorkCopy(r, kJournalFile, kJournalName, kJournalRecordLength);
  ft.write_block(kJournalFile, 1, EncodeJournal(j));
  ft.flush(kJournalFile);
  RunFromStep(r, j);
}

bool YearEndPending(Run& r) {
  FileTable& ft = r.files();
  const std::string name = WorkFileName(r.cb, kJournalName);
  if (!r.st.fs().exists(r.st.host_path(name))) return false;
  // Exclusive: a year end running at another station holds it until it is done.
  ft.open(kJournalFile, name, kJournalRecordLength, Share::Exclusive);
  Journal j;
  if (ReadJournal(r, &j)) return true;
  ft.close(kJournalFile);
  ft.remove(name);
  return false;
}

void FinishStoppedYearEnd(Run& r) {
  HeldStep hold(r);
  FileTable& ft = r.files();
  const std::string name = WorkFileName(r.cb, kJournalName);
  if (!ft.is_open(kJournalFile)) ft.open(kJournalFile, name, kJournalRecordLength, Share::Exclusive);
  Journal j;
  if (!ReadJournal(r, &j)) return;
  if (j.step == kItemsStep)
    for (int y = 0; y < 3; ++y) OpenSalesFile(r, y, j.codes[static_cast<size_t>(y)]);
  OpenAndLockItems(r);
  RunFromStep(r, j);
}

}  // namespace zqye

void run_zqye(ContextBlock& cb, Station& st) {
  using namespace zqye;
  Run r(cb, st, "ZQYE");
  StartSteps steps;
  steps.access_code = "ZQYE";
  steps.reading_message = false;
  program_start(r, steps);

  if (YearEndPending(r)) {
    ShowClosingScreen(r);
    put(r, 5, 1, "Finishing the year end closing that was interrupted.");
    flush_screen_now(r);
    FinishStoppedYearEnd(r);
    r.kb().bell();
    End(r);
  }

  const YearParameters params = ReadYearParameters(r);
  if (cb.gl_interface == "Y") {
    put(r, 1, 1, "This option will be taken care of through the G/L");
    put(r, 2, 1, "Press any key to return to menu");
    r.kb().read_key();
    End(r);
  }

  DrawScreenFrame(r, 1, 19);
  put(r, 2, 3, cb.company_name);
  put(r, 2, 70, DottedDate(cb.accounting_date));
  put(r, 4, 22, "Carry out year end closing");
  put(r, 7, 5, "This selection opens up a new year for the inventory and deletes the ");
  put(r, 8, 3, "monthly and year to date sales and purchase data from three years ago.");
  const YearCodes codes = YearCodesOf(params);
  if (!YearCodesUsable(r, codes)) End(r);

  int column = 6;
  std::string answer;
  AskYesNo(r, "Would you like to continue? ", 12, column, 1, answer, 0);
  if (answer != "Y") End(r);

  ShowClosingScreen(r);
  CloseYear(r, codes);
  r.kb().bell();
  End(r);
}

}  // namespace cvx
