// The print run: the product index walked between the start and stop codes; per item its serial
// chain read once, its grid laid out, the open orders found, and a block of lines per order and
// the committed totals.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "formats/arfiles.h"
#include "formats/inserial.h"
#include "formats/inventor.h"
#include "formats/ivfiles.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/base/screen_flush.h"
#include "lib/common.h"
#include "lib/data/index_search.h"
#include "lib/data/item_records.h"
#include "lib/data/other_files.h"
#include "lib/data/serial_file.h"
#include "lib/frame/frame.h"
#include "lib/mask.h"
#include "lib/printing/print_job.h"
#include "lib/reporting/printer_select.h"
#include "stockreports/zqsq/requirement_grid.h"
#include "stockreports/zqsq/zqsq.h"

namespace cvx::zqsq {

namespace {

// Entry codes are padded to this width before they are compared with the start and stop codes.
constexpr int kCodeLength = 12;
constexpr int kProgressRow = 23;


// Only these two types become order lines; the other types kept by print_item just add labels and
// width to the grid.
bool commitment(const SerialLotRecord& s) { return s.trans_type == 11 || s.trans_type == 12; }

// Prints a grid's lines through the report: each one counted, the page broken after a values line.
class ReportSink : public GridSink {
 public:
  ReportSink(std::function<void(int, const std::string&)> line, std::function<void()> after_values)
      : line_(std::move(line)), after_values_(std::move(after_values)) {}
  // There is no page check here, so a page cannot break between the labels and the values printed
  // under them.
  void labels_line(const std::string& labels) override { line_(kLabelsColumn, labels); }
  void values_line(const std::string& text) override {
    line_(1, text);
    after_values_();
  }

 private:
  std::function<void(int, const std::string&)> line_;
  std::function<void()> after_values_;
};

}  // namespace

// Returns the undecoded records in chain order. The result is empty when the file has no record
// beyond its first or the item has no chain.
std::vector<std::string> ItemSerialRecords(Run& r, int serial_no, int32_t serial_first, const std::string& who) {
  FileTable& f = r.files();
  const int32_t in_file = f.records_in_file(serial_no);
  if (in_file <= 1 || serial_first <= 0) return {};
  // Only records the file holds and counts are read; a link beyond them ends the chain.
  const int32_t count = std::min(f.count(serial_no), in_file - 1);
  std::vector<std::string> out;
  for (SerialLink& l : WalkSerialChain(r, serial_no, serial_first, count, who, ChainEnd::AtFirstUnsoundLink))
    out.push_back(std::move(l.bytes));
  return out;
}

void SerialRequirement::select_printer() {
  // The base class's selection has to come first, so that the sign is changed on the code it
  // leaves in cb.
  ReportProgram::select_printer();
  make_printer_code_negative(cb);
}

void SerialRequirement::show_progress(int column, const std::string& text, int width) {
  Screen& s = r.scr();
  s.color_fg(cb.colour_text);
  s.locate(kProgressRow, column);
  // Padding to the full width wipes what a longer earlier text left in the field.
  s.print(PadRight(text, width));
  flush_screen_throttled(r);
}

void SerialRequirement::print_heading_lines() {
  print_at(125, FormatMask("Page ###", page));
  print_line();
  print_text("Division: " + sel.division);
  print_at(125, DottedDate(cb.accounting_date));
  print_line();
  print_title("Serial Inventory Requirement");
  print_title("Ending " + DottedDate(sel.requirement_date));
  print_line();
  print_line("Order   Ship    Date");
  print_line("Number  To");
  print_line(std::string(kReportLineWidth, '-'));
  print_line();
  // Two lines with the page and date, two titles, a blank, two column lines, the rule and a blank
  // make nine. print_item tests for the same 9 to see whether the page is still empty, so the two
  // must change together.
  line_count = 9;
}

void SerialRequirement::print_details() {
  if (cb.print_condensed != 0) PrintControl(r, cb.prn_condensed_on);
  Screen& s = r.scr();
  s.color_fg(cb.colour_text);
  s.locate(kProgressRow, 18);
  // show_progress writes between these brackets: from column 18 the code's field starts at 36 and
  // the order's at 57. Any change to the length of this text moves those columns.
  s.print("Printint product [            ] order [      ]");
  clear_row(24);
  s.locate(24, 1);
  s.print(CenteredText(r, "Press <esc> to cancel report printing."));
  s.color_fg(cb.colour_text);
  flush_screen_now(r);
  // Printed before the walk, so a selection that finds nothing still gives a page with its
  // heading.
  print_page_heading();

  if (!sel.no_products && !sel.no_customers) {
    // The walk steps to the entry after the position it holds, so it starts one before
    // start_position, but not below 0.
    StepPositions pos{static_cast<float>(std::max(sel.start_position - 1, 0)), 0};
    StepInput in;
    in.key_length = kCodeLength;
    in.rest_length = 2;
    in.file_number = kIndexNo;
    in.file_count = index_count;
    while (!cancelled) {
      if (poll_cancel()) {
        print_at(52, kCancelledLine);
        print_line();
        break;
      }
      const StepResult step = StepToHigherKey(r, in, pos);
      if (!step.from_file) break;
      const std::string entry_code = PadRight(step.key, kCodeLength);
      // The index is in code order: an entry above the stop code ends the walk, whatever it points to.
      if (entry_code > sel.stop_code) break;
      // The start position only says where to begin; entries still below the start code are passed
      // over one by one.
      if (entry_code < sel.start_code) continue;
      const ItemRecord item = ReadItem(r, kInventoryNo, step.record_pointer);
      // An alias or stale entry, whose item has another code, is passed over.
      if (item.product_code != entry_code) continue;
      print_item(item);
    }
  }

  // The closing feed gets a counter of its own, so the report's page number is left alone.
  int throwaway = 0;
  AdvanceToNewPage(r, throwaway, line_count);
  if (cb.print_condensed != 0) PrintControl(r, cb.prn_condensed_off);
}

// Finds the customer by code, then walks that customer's chain of open documents for the number. A
// customer that is not in the index counts as having no open document.
bool SerialRequirement::document_open(const std::string& party_code, const std::string& document_number) {
  const PartyMatch m = FindCustomerEntry(r, kCustomerIndexNo, kCustomerOverflowNo, party_code);
  if (!m.found || m.record < 1) return false;
  const CustomerRecord c = decode_customer_record(r.files().read(kCustomersNo, m.record));
  bool open = false;
  WalkCustomerDocuments(r, kDocumentsNo, c.open_document_first, [&](int32_t, const DocumentHeaderRecord& d) {
    open = (d.document_type < 3 && d.order_number == document_number) ||
           (d.document_type == kDocumentCreditNote && d.credit_number == document_number);
    // Returning false ends the walk at the first match. This is needed for the result too, because
    // open is set anew for each document and the next one would overwrite a match.
    return !open;
  });
  return open;
}

// Works in two passes, because the column width must be known before the first line is printed:
// first the records are collected and summed, then the orders are printed. An item without an open
// order in the selection prints nothing, not even its heading.
void SerialRequirement::print_item(const ItemRecord& item) {
  // ---- Collect: the grid, the width, the open orders ----
  RequirementGrid grid;
  std::vector<SerialLotRecord> committed;  // the commitments of the selection, in chain order
  std::set<std::string> orders;
  const std::string date = sel.requirement_date;
  for (const std::string& bytes :
       ItemSerialRecords(r, kSerialNo, item.serial_first, "item " + TrimEnd(item.product_code))) {
    SerialLotRecord s = decode_serial_lot_record(bytes);
    if (s.lot_label == kDeletedLotLabel || s.trans_type < 1 || s.division != sel.division || s.movement_date > date)
      continue;
    // Comes before the tests for commitments, ship-to and order, so the grid has a place for every
    // lot and column label of the division up to the date, ordered or not.
    grid.touch(s.lot_label, s.column_label);
    grid.widen_to(QuantityText(s.quantity));
    if (!commitment(s)) continue;
    // The ship-to range counts here too, so that no order prints as a line of zeros.
    if (s.party_code < sel.start_ship_to || s.party_code > sel.stop_ship_to) continue;
    committed.push_back(s);
    if (s.document_number < sel.start_order || s.document_number > sel.stop_order) continue;
    // The set is asked first to spare the customer search and the document walk for an order
    // already accepted.
    if (orders.count(s.document_number) == 0 && document_open(s.party_code, s.document_number))
      orders.insert(s.document_number);
  }
  if (orders.empty()) return;

  // ---- Each order's sums and the totals, so that the width holds the widest of them ----
  struct OrderCells {
    std::string number, head;
    std::map<int, double> sums;  // cell -> sum
    std::vector<std::pair<int, float>> quantities;  // for the totals, in the order they are added
  };
  std::vector<OrderCells> blocks;
  // Serves only to find the width; the printed totals are added up again below.
  std::vector<double> all_totals(static_cast<size_t>(grid.cell_count()), 0.0);
  for (const std::string& o : orders) {
    OrderCells b;
    b.number = o;
    b.head = std::string(kLineHeadWidth, ' ');
    if (!IsBlank(o)) {
      for (const SerialLotRecord& s : committed) {
        if (s.document_number != o) continue;
        // Set again for each record, so the line shows the ship-to and date of the order's last
        // record in the chain.
        b.head = s.document_number + "  " + s.party_code + "  " + DottedDate(s.movement_date) + "  ";
        const int cell = grid.cell_of(s.lot_label, s.column_label);
        if (cell < 0) continue;
        double& sum = b.sums[cell];
        // Rounding after each addition removes the single-precision remainder: a quantity of 1.1
        // held as 1.10000002 adds exactly 1.10 to the cents.
        sum = RoundDouble(sum + s.quantity, 2);
        b.quantities.emplace_back(cell, s.quantity);
        double& t = all_totals[static_cast<size_t>(cell)];
        t = RoundDouble(t + s.quantity, 2);
      }
    }
    // A sum can be wider than its parts: two quantities of 600 make 1200, one digit more.
    for (const auto& [cell, sum] : b.sums) grid.widen_to(SumText(sum));
    blocks.push_back(std::move(b));
  }
  for (double t : all_totals) grid.widen_to(SumText(t));

  // ---- The block ----
  show_progress(36, item.product_code, kCodeLength);
  bool first_labels = true;
  page_break_if_due();
  const std::string description = TrimEnd(item.description);
  if (cb.prn_cond_expanded_on.empty()) {
    print_line(item.product_code + "/" + item.division + "-" + description);
  } else {
    // The blank line parts this item from the one above and is left out directly under the page
    // heading.
    if (line_count > 9) print_line();
    print_line(cb.prn_cond_expanded_on + item.product_code + "(" + item.division + ") - " + description +
               cb.prn_cond_expanded_off);
  }

  ReportSink sink(
      [&](int column, const std::string& text) {
        if (column > 1) print_at(column, text);
        else print_text(text);
        print_line();
      },
      [&] { page_break_if_due(); });
  // Added up as the orders print, so that after a cancel the total lines cover just the orders
  // printed: with a cancel before the third of five, the first two.
  std::vector<double> totals(static_cast<size_t>(grid.cell_count()), 0.0);
  std::string head(kLineHeadWidth, ' ');
  for (const OrderCells& b : blocks) {
    if (poll_cancel()) {
      print_at(52, kCancelledLine);
      print_line();
      break;
    }
    show_progress(57, b.number, 6);
    if (!IsBlank(b.number)) {
      head = b.head;
      for (const auto& [cell, sum] : b.sums) grid.set_cell(cell, SumText(sum));
      for (const auto& [cell, q] : b.quantities) {
        double& t = totals[static_cast<size_t>(cell)];
        t = RoundDouble(t + q, 2);
      }
    }
    grid.emit(head, first_labels, sink);
  }

  print_at(kLabelsColumn, std::string(106, '-'));
  print_line();
  head = kTotalHead;
  std::vector<std::string> texts;
  // Each cell gets a text, zeros included, so no figure of the last order is left standing in the
  // total lines.
  for (double t : totals) texts.push_back(SumText(t));
  grid.set_all(texts);
  grid.emit(head, first_labels, sink);
}

}  // namespace cvx::zqsq
