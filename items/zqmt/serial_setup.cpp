// The serial grid set-up of an item: the grid form file, the item's chain loaded into the grid,
// the grid editor, and the set-up records written back as one step under INSERIAL's lock.
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "formats/codec.h"
#include "formats/inserial.h"
#include "items/zqmt/zqmt.h"
#include "lib/base/errors.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/item_records.h"
#include "lib/data/serial_file.h"
#include "lib/screen/serial_grid.h"

namespace cvx::zqmt {

namespace {

std::string trim(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The cell width the form or a header gives: outside 1..37 it is 16, for no column would fit.
int usable_width(int w) { return w < 1 || w > 37 ? 16 : w; }

struct Form {
  int rows = 0, columns = 0, width = 0;
  std::vector<std::string> row_labels, column_labels;
};

// ZQSNGRID.RND: line 1 the counts and the cell width, then the row labels, then the column labels.
// False when it is missing or empty.
bool read_form(Run& r, Form* form) {
  const std::string host = r.st.host_path(DataFileName(r.cb, "ZQSNGRID"));
  if (!r.st.fs().exists(host)) return false;
  std::unique_ptr<File> f;
  with_retry(r, [&] { return err::code_for(r.st.fs().open(host, Share::Shared, false, &f), err::Action::Open); });
  uint64_t size = 0;
  with_retry(r, [&] { return err::code_for(f->size(&size), err::Action::Read); });
  if (size == 0) return false;
  std::string text(static_cast<size_t>(std::min<uint64_t>(size, 1u << 22)), '\0');
  size_t got = 0;
  with_retry(r, [&] { return err::code_for(f->read(0, text.data(), text.size(), &got), err::Action::Read); });
  text.resize(got);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (lines.empty()) return false;
  int v[3] = {0, 0, 0};
  std::istringstream head(lines[0]);
  for (int i = 0; i < 3; ++i) {
    std::string part;
    if (!std::getline(head, part, ',')) break;
    v[i] = std::atoi(part.c_str());
  }
  form->rows = std::max(v[0], 0);
  form->columns = std::max(v[1], 0);
  form->width = v[2];
  size_t at = 1;
  for (int i = 0; i < form->rows && at < lines.size(); ++i) form->row_labels.push_back(lines[at++]);
  for (int i = 0; i < form->columns && at < lines.size(); ++i) form->column_labels.push_back(lines[at++]);
  return true;
}

// INSERIAL out of step: the lock given back, the file closed, the user told; nothing is written.
bool out_of_step(Run& r, ScopedFileLock& held) {
  held.release();
  r.files().close(kSerialFile);
  r.kb().bell();
  ShowMessageAndWait(r, "INSERIAL.RND is in the middle of a stock posting that stopped. Start stock entry to finish it.",
                     24, r.cb.colour_message);
  return false;
}

// The chain and header under INSERIAL's lock, a step left in hand finished first; false when the
// file is out of step with its count (a posting line in hand).
bool read_in_step(Program& p, int32_t item_record, int32_t* count, std::string* header, int32_t* first,
                  std::vector<SerialLink>* chain, ItemRecord* item) {
  Run& r = p.r;
  SerialSteps steps(r, kSerialFile, kInventoryFile);
  steps.finish_left_step();
  if (!SerialCountInStep(r, kSerialFile, count, header)) return false;
  *item = ReadItem(r, kInventoryFile, item_record);
  *first = item->serial_first;
  *chain = WalkSerialChain(r, kSerialFile, *first, *count,
                           "item " + trim(item->product_code) + " " + PadRight(item->division, 2));
  return true;
}

}  // namespace

bool SerialGridSetUp(Program& p, int32_t item_record, bool adding, double* total) {
  Run& r = p.r;
  FileTable& ft = r.files();
  const int grid_rows = p.hdr.grid_rows, grid_columns = p.hdr.grid_columns;
  const bool list = grid_rows == 1024 && grid_columns == 1;
  OpenSerialFile(r, kSerialFile, SerialForm::Grid);
  SerialGrid g;
  g.total_rows = grid_rows;
  g.total_columns = grid_columns;
  g.cell_width = 16;
  GridCells cells = MakeGridCells(grid_rows, grid_columns);

  std::vector<SerialLink> chain;
  int32_t count = 0, first = 0;
  std::string header;
  ItemRecord item;
  {
    ScopedFileLock held(r, kSerialFile);
    if (!read_in_step(p, item_record, &count, &header, &first, &chain, &item)) return out_of_step(r, held);
  }

  Form form;
  if (first == 0 && !list && read_form(r, &form)) {
    std::string answer;
    int column = 0;
    AskYesNo(r, "Do you want to use the default form", 24, column, 1, answer, 0);
    if (answer == "Y") {
      // Labels beyond the grid's size have no place in it.
      g.used_rows = std::min<int>(grid_rows, static_cast<int>(form.row_labels.size()));
      g.used_columns = std::min<int>(grid_columns, static_cast<int>(form.column_labels.size()));
      g.cell_width = form.width == 0 ? 16 : usable_width(form.width);
      for (int k = 1; k <= g.used_rows; ++k) cells[k][0] = form.row_labels[static_cast<size_t>(k - 1)].substr(0, 16);
      for (int k = 1; k <= g.used_columns; ++k) cells[0][k] = form.column_labels[static_cast<size_t>(k - 1)].substr(0, 16);
    }
  }
  if (list) g.cell_width = 16;

  // The item's stock by cell, as its chain holds it now.
  LoadedCells loaded;
  const std::string marker = kDeletedLotLabel;
  for (const SerialLink& l : chain) {
    const SerialLotRecord rec = decode_serial_lot_record(l.bytes);
    if (rec.lot_label == marker) continue;
    const std::string lot = GridLabel(rec.lot_label, g.cell_width), col = GridLabel(rec.column_label, g.cell_width);
    int row = 0, column = 0;
    for (int k = 1; k <= g.used_rows && row == 0; ++k)
      if (GridLabel(cells[k][0], g.cell_width) == lot) row = k;
    for (int k = 1; k <= g.used_columns && column == 0; ++k)
      if (GridLabel(cells[0][k], g.cell_width) == col) column = k;
    if (row == 0 && g.used_rows < grid_rows) cells[row = ++g.used_rows][0] = trim(lot);
    if (column == 0 && g.used_columns < grid_columns) cells[0][column = ++g.used_columns] = trim(col);
    if (row == 0 || column == 0) continue;  // beyond the grid: left as it is
    const float sum = RoundSingleTo4(static_cast<float>(std::strtod(trim(cells[row][column]).c_str(), nullptr)) + rec.quantity);
    cells[row][column] = SingleToText4(sum, 16);
    LoadedCell& lc = loaded[{lot, col}];
    lc.total += rec.quantity;
    if (rec.trans_type == 10) lc.setup += rec.quantity;
  }

  const int fit_rows = std::min(8, grid_rows);
  const int fit_columns = std::max(1, std::min(76 / (g.cell_width + 1) - 1, grid_columns));
  g.visible_rows = g.used_rows == 0 || g.used_rows > fit_rows ? fit_rows : g.used_rows;
  g.visible_columns = g.used_columns == 0 || g.used_columns > fit_columns ? fit_columns : g.used_columns;
  g.start_row = 1;
  g.start_column = 0;
  if (adding) {
    const std::string one = RightJustify("1", g.cell_width);
    if (grid_columns == 1) {
      g.used_columns = 1;
      for (int k = 1; k <= grid_rows; ++k) cells[k][1] = one;
    }
    if (grid_rows == 1) {
      g.used_rows = 1;
      g.start_row = 0;
      g.start_column = 1;
      for (int k = 1; k <= grid_columns; ++k) cells[1][k] = one;
    }
  }
  g.numeric = 0;
  g.quantity_cells = -1;
  g.mode = adding ? "B" : "T";
  g.confirm = -1;
  g.limit = 0;
  g.limit_message = "Total exceeds quantity in stock.";
  g.help = "Enter quantity in stock.";
  EditSerialGrid(r, g, cells);
  if (g.abandoned == -1) {
    ft.close(kSerialFile);
    return false;
  }

  std::vector<ConfirmedCell> confirmed;
  double sum = 0;
  for (int row = 1; row <= g.used_rows; ++row)
    for (int col = 1; col <= g.used_columns; ++col) {
      const std::string lot = trim(cells[row][0]), column = trim(cells[0][col]);
      if (lot == marker || column == marker || (lot.empty() && column.empty())) continue;
      const double q = RoundDouble(std::strtod(trim(cells[row][col]).c_str(), nullptr), 4);
      sum = RoundDouble(sum + q, 4);
      confirmed.push_back({GridLabel(lot, g.cell_width), GridLabel(column, g.cell_width), q});
    }

  r.scr().locate(24, 1);
  r.scr().print(CenteredText(r, "Saving to file. Please wait ..."));
  r.scr().color(r.cb.colour_text, r.cb.colour_background);
  {
    ScopedFileLock held(r, kSerialFile);
    // Read again under the lock: postings may have moved the item's stock while the grid was open.
    if (!read_in_step(p, item_record, &count, &header, &first, &chain, &item)) return out_of_step(r, held);
    const ScreenValues& v = p.screen.values();
    SetUpValues su;
    su.code = PadRight(item.product_code, 12);
    su.division = PadRight(item.division, 2);
    su.date = r.cb.accounting_date;
    su.price = v.f[kListPrice].number;
    su.cost = v.f[kPrice2].number;
    su.unit_factor = v.f[kPer].number;
    su.cell_width = g.cell_width;
    const SerialPlan plan = PlanGridSetUp(count, header, chain, first, su, loaded, confirmed);
    SerialSteps(r, kSerialFile, kInventoryFile).write(plan, item_record, su.code + su.division);
  }
  r.scr().locate(24, 1);
  r.scr().print(std::string(79, ' '));
  ft.close(kSerialFile);
  if (total) *total = sum;
  return true;
}

}  // namespace cvx::zqmt
