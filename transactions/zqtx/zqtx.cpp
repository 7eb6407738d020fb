#include "transactions/zqtx/zqtx.h"

#include <cstdlib>

#include "formats/glspacct.h"
#include "lib/base/errors.h"
#include "formats/index.h"
#include "formats/sysparam.h"
#include "lib/common.h"
#include "lib/frame/frame.h"
#include "lib/base/messages.h"
#include "lib/frame/program_registry.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/screen/shell_escape.h"
#include "lib/data/product_index.h"
#include "lib/data/serial_file.h"
#include "lib/data/serial_site.h"
#include "lib/data/sysparam.h"
#include "formats/inventor.h"
#include "platform/files.h"
#include "transactions/zqtx/entry.h"
#include "transactions/zqtx/line_journal.h"

namespace cvx {

CVX_PROGRAM("ZQTX", run_zqtx);

namespace zqtx {

namespace {

constexpr int kParamFile = 2;  // SYSPARAM, then GLSPACCT, then INDEX
constexpr int kInventoryFile = 4;
constexpr int kOverflowFile = 3;  // only to finish a shuffle cut short
constexpr int kSerialFile = 11;
constexpr int kWorkFile = 12;

// The grid option of ZQSNGRID's first line (its third number), 0 when the file is missing or empty.
int grid_option_of_form(Run& r) {
  const std::string host = r.st.host_path(DataFileName(r.cb, "ZQSNGRID"));
  if (!r.st.fs().exists(host)) return 0;
  std::unique_ptr<File> f;
  with_retry(r, [&] { return err::code_for(r.st.fs().open(host, Share::Shared, false, &f), err::Action::Open); });
  std::string line(256, '\0');
  size_t got = 0;
  with_retry(r, [&] { return err::code_for(f->read(0, line.data(), line.size(), &got), err::Action::Read); });
  line.resize(got);
  line = line.substr(0, line.find_first_of("\r\n"));
  int v[3] = {0, 0, 0};
  size_t at = 0;
  for (int i = 0; i < 3 && at <= line.size(); ++i) {
    const size_t comma = line.find(',', at);
    v[i] = std::atoi(line.substr(at, comma == std::string::npos ? std::string::npos : comma - at).c_str());
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return v[2];
}

// With the ledger interface on, the special accounts must be set up; otherwise the user is sent to
// the ledger's set-up program, which comes back here.
void check_special_accounts(Run& r) {
  ContextBlock& cb = r.cb;
  FileTable& f = r.files();
  const std::string name = DataFileName(cb, "GLSPACCT");
  bool set_up = false;
  // Looking is no reason to create the ledger's file: a missing one is not set up.
  if (r.st.fs().exists(r.st.host_path(name))) {
    f.open(kParamFile, name, kSpecialAccountRecordLength);
    const bool empty = f.records_in_file(kParamFile) == 0;
    set_up = special_accounts_set_up(empty, empty ? std::string() : f.read(kParamFile, 1),
                                     empty ? std::string() : f.read(kParamFile, kInventoryControlRecordNumber));
  }
  if (set_up) {
    f.close(kParamFile);
    return;
  }
  Screen& s = r.scr();
  s.locate(20, 1);
  s.print(std::string(79, ' '));
  r.kb().bell();
  ShowMessageAndWait(r, "GL special accounts are not set up ...", 20, cb.colour_message);
  f.close(kParamFile);
  for (int row = 22; row <= 25; ++row) {
    s.locate(row, 1);
    s.print(std::string(79, ' '));
  }
  s.locate(24, 1);
  s.print(CenteredText(r, "Loading special accounts setup program. Please wait..."));
  set_return_program(r);
  CloseProgramFiles(r);
  chain_to(r, "ZRKP");
}

}  // namespace

void RunProgram(Run& r) {
  ContextBlock& cb = r.cb;
  refuse_while_bulk_job_unfinished(r);
  check_access_or_restart(r, "ZQTX");
  set_work_tag(r);

  Entry e(r);
  e.code_prompt = cb.country_code == "B" ? "Enter stock code" : "Enter inventory code";
  start_screen(r);

  e.divisions = LoadDivisionTable(r, kParamFile, 31);
  // The years as SYSPARAM holds them now; a year not set up is refused at save.
  LoadFiscalYearRecords(r, kParamFile);
  e.sales_year_codes = sales_year_codes(cb.fiscal_year_records);
  for (size_t y = 0; y < 3; ++y) e.years_set_up[y] = cb.fiscal_year_records[y].starts_with("@");

  if (cb.gl_interface == "Y") check_special_accounts(r);

  FileTable& f = r.files();
  // A shuffle of the index that a stop cut short at an item maintenance station is finished before
  // INDEX is read here; INOVER is opened for that alone.
  FinishInterruptedShuffle(r, kParamFile, kOverflowFile, kInventoryFile);
  f.open(kParamFile, DataFileName(cb, "INDEX"), kIndexRecordLength);
  e.index_count = f.checked_count(kParamFile, FileTable::CountRule::AtMost);
  f.open(kInventoryFile, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  {
    // Read under the lock, where no station is adding an item: a count below the records is damage.
    ScopedFileLock held(r, kInventoryFile);
    f.checked_count(kInventoryFile, FileTable::CountRule::Exact);
  }
  // Serial and lot grids: only on a site that keeps them, when the header's switch is on.
  std::string work_name;
  if (f.records_in_file(kInventoryFile) > 0 && SiteSerialForm(r) == SerialForm::Grid) {
    const InventoryHeader h = decode_inventory_header(f.read(kInventoryFile, 1));
    if (h.serial_grid_on == "Y") {
      const GridSize g = transaction_grid_size(h);
      e.serial_on = true;
      e.grid_rows = g.rows;
      e.grid_columns = g.columns;
      OpenSerialFile(r, kSerialFile, SerialForm::Grid);
      work_name = OpenSerialWork(r, kWorkFile);
      e.serial_file = kSerialFile;
      e.work.file = kWorkFile;
      int option = grid_option_of_form(r);
      // A width that leaves no column, or none at all, is the standard 16.
      if (option < 1 || option > 37 || (g.rows == 1024 && g.columns == 1)) option = 16;
      e.grid_option = option;
    }
  }
  // Lines that a stopped station left in hand are finished before anything is posted here.
  LineJournal journal(r, RecoveryFiles{});
  e.journal = &journal;

  e.draw_screen();
  ShowNotes(r, journal.notes());
  e.movement_cycle();

  Screen& s = r.scr();
  for (int row = 22; row <= 25; ++row) {
    s.locate(row, 1);
    s.print(std::string(79, ' '));
  }
  if (!work_name.empty()) {
    f.close(kWorkFile);
    f.remove(work_name);
  }
  leave_to_program(r, "MENU",
                   cb.country_code == "B" ? "Returning to stock management menu. Please wait ..."
                                          : "Returning to inventory management menu. ");
}

}  // namespace zqtx

void run_zqtx(ContextBlock& cb, Station& st) {
  Run r(cb, st, "ZQTX");
  zqtx::RunProgram(r);
}

}  // namespace cvx
