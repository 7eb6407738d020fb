/*
 * Lists the outstanding orders, credit notes and scheduled jobs that involve one item, and lets
 * the user page through them. ShowOutstandingOrders opens the files, asks for a date range and has
 * CollectOrders copy the matches into a work file while it adds up the totals. From then on the
 * screen reads that work file alone, by record numbers 1 to the line count. MoveOrderCursor turns
 * each exit key into a new page and line, and OrdersScreen draws them. Both must map page and line
 * to a record by the same formula, in which neighbouring pages share one record.
 */
#include "items/zqvw/orders.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "formats/codec.h"
#include "items/zqvw/work_files.h"
#include "items/zqvw/zqvw.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/item_history.h"
#include "lib/data/other_files.h"
#include "lib/mask.h"
#include "lib/screen/date_entry.h"
#include "lib/screen/field_editor.h"
#include "lib/screen/grid_frame.h"

namespace cvx::zqvw {

namespace {

// ShowOutstandingOrders opens the files under these numbers in r.files(), and CollectOrders and
// OrdersScreen reach them by the same numbers.
constexpr int kHeadersFile = 6;
constexpr int kLinesFile = 7;
constexpr int kWorkFile = 8;
constexpr int kJobIndexFile = 9;
constexpr int kJobsFile = 10;
constexpr int kBomFile = 11;

constexpr int kTopRow = 5;
// Nine characters wide: the list pads it to the column's 12, and the totals add four blanks to
// make 13.
constexpr const char* kAmountMask = "######.##";

struct Column {
  const char* heading;
  int width;  // in the frame
  int start;  // screen column
  int display_width;
};
// Each start is the previous start plus its width plus one column for the rule between: 2 + 7 + 1
// = 10, then 10 + 9 + 1 = 20. A changed width therefore moves the starts after it.
constexpr Column kColumns[] = {
    {"Order #", 7, 2, 7}, {"Date", 9, 10, 8}, {"Customer Name", 35, 20, 35}, {"Qty Ord", 10, 56, 10},
    {"Amount", 12, 67, 12},
};
// Indexes into kColumns, so the order must match the table.
enum { kNumber, kDate, kName, kQuantity, kAmount };

// February's 29th day is added in DayAfter.
constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Guards the std::stoi calls in DayAfter, which would throw on text without digits. Only the form
// is checked: a month of 13 passes.
bool digits(const std::string& s) {
  return s.size() == 6 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Keeps the last two digits with a leading zero: 7 gives "07".
std::string two(int v) { return {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)}; }

void put(Run& r, int row, int col, const std::string& text) {
  r.scr().locate(row, col);
  r.scr().print(text);
}

std::string number_text(float v) { return NumberText(v, 7); }

// The number text without its sign or leading blank.
std::string bare_number(float v) {
  std::string t = NumberText(std::fabs(v), 7);
  return t.substr(t.find_first_not_of(' '));
}

// Dates in yymmdd form compare as text in date order within one century. Both ends belong to the
// range.
bool in_range(const std::string& date, const DateRange& d) { return d.start <= date && date <= d.end; }

}  // namespace

std::string DayAfter(const std::string& yymmdd) {
  // Text that is not six digits, an empty date included, comes back unchanged.
  if (!digits(yymmdd)) return yymmdd;
  int yy = std::stoi(yymmdd.substr(0, 2)), mm = std::stoi(yymmdd.substr(2, 2)), dd = std::stoi(yymmdd.substr(4, 2));
  int days = mm >= 1 && mm <= 12 ? kMonthDays[mm - 1] : 31;
  if (mm == 2 && IsLeapYear(yy)) days = 29;
  // The carry runs from day to month to year: 911231 gives 920101, and 991231 wraps to 000101.
  if (++dd > days) {
    dd = 1;
    if (++mm > 12) {
      mm = 1;
      yy = (yy + 1) % 100;
    }
  }
  return two(yy) + two(mm) + two(dd);
}

DateRange DefaultDateRange(const FiscalTables& years, const std::string& reference) {
  DateRange d;
  // The last period end of the latest set-up year is the starting value for both dates; with no
  // year set up, both stay empty and the function returns early.
  for (int y = 2; y >= 0; --y)
    if (years.set_up[static_cast<size_t>(y)]) {
      d.start = d.end = years.period_ends[static_cast<size_t>(y)][11];
      break;
    }
  if (d.start.empty()) return d;
  // Going forward, the last assignment wins, so start becomes the latest period end before the
  // reference. With month ends on the 28th and reference 910315 that is 910228, and DayAfter makes
  // it 910301.
  for (size_t y = 0; y < 3; ++y) {
    if (!years.set_up[y]) continue;
    for (const std::string& e : years.period_ends[y])
      if (e < reference) d.start = e;
  }
  d.start = DayAfter(d.start);
  // Going backward, the last assignment is the earliest period end not before the reference,
  // 910328 in the same example. A reference that is itself a period end closes its own period.
  for (int y = 2; y >= 0; --y) {
    if (!years.set_up[static_cast<size_t>(y)]) continue;
    for (int k = 11; k >= 0; --k) {
      const std::string& e = years.period_ends[static_cast<size_t>(y)][static_cast<size_t>(k)];
      if (!(e < reference)) d.end = e;
    }
  }
  return d;
}

std::string EncodeOrderLine(const OrderLine& l) {
  // The fields take 1 + 6 + 6 + 35 + 4 + 8 = 60 bytes and the last byte stays blank.
  // DecodeOrderLine reads the same offsets, so the two must change together.
  std::string rec(61, ' ');
  codec::put_text(rec, 0, 1, l.kind);
  codec::put_text(rec, 1, 6, l.number);
  codec::put_text(rec, 7, 6, l.date);
  codec::put_text(rec, 13, 35, l.name);
  codec::put_f32(rec, 48, l.quantity);
  codec::put_f64(rec, 52, l.amount);
  return rec;
}

OrderLine DecodeOrderLine(const std::string& rec) {
  OrderLine l;
  l.kind = codec::get_text(rec, 0, 1);
  l.number = codec::get_text(rec, 1, 6);
  l.date = codec::get_text(rec, 7, 6);
  l.name = codec::get_text(rec, 13, 35);
  l.quantity = codec::get_f32(rec, 48);
  l.amount = codec::get_f64(rec, 52);
  return l;
}

// Makes two passes: document lines first, then the jobs whose finished good uses the item as a
// component. The files must already be open. The division limits the documents only; jobs are
// chosen by finished good, status, kind and date.
OrderTotals CollectOrders(Run& r, const OrderQuery& q) {
  FileTable& ft = r.files();
  OrderTotals t;
  // The count goes up before the write, so records run from 1 without gaps and t.lines is also the
  // number of the last one.
  auto add = [&](const OrderLine& l) {
    ++t.lines;
    ft.write(kWorkFile, t.lines, EncodeOrderLine(l));
  };

  const int32_t documents = ft.checked_count(kHeadersFile, FileTable::CountRule::AtMost);
  // The count leaves out record 1, so the documents are records 2 to count + 1; the bill of
  // material below is read the same way.
  for (int32_t k = 2; k <= documents + 1; ++k) {
    const DocumentHeaderRecord d = decode_document_header_record(ft.read(kHeadersFile, k));
    if (!d.is_order() && !d.is_credit_note()) continue;
    const bool credit = d.is_credit_note();
    const std::string number = credit ? d.credit_number : d.order_number;
    // Shown before the date and division test, so the progress display also moves over documents
    // that are skipped. Column 36 is just inside the first bracket of the message the caller
    // printed.
    put(r, 24, 36, number);
    if (!in_range(d.document_date, q.range) || d.division != q.division) continue;
    WalkDocumentLines(r, kLinesFile, d.first_line, [&](int32_t, const DocumentLineRecord& line) {
      // An exact comparison, padding included, which is why the caller pads the item's code to 12.
      if (line.product_code != q.product_code) return true;
      OrderLine l;
      l.kind = credit ? "C" : " ";
      l.number = number;
      l.date = d.document_date;
      l.name = d.bill_to_name;
      // Credit notes count negative: an order for 10 and a credit of 3 leave an ordered quantity
      // of 7.
      l.quantity = credit ? -line.quantity_ordered : line.quantity_ordered;
      l.amount = credit ? -line.line_amount : line.line_amount;
      t.ordered_quantity += l.quantity;
      t.ordered_amount += l.amount;
      add(l);
      return true;
    });
  }

  const int32_t bom_lines = ft.checked_count(kBomFile, FileTable::CountRule::AtMost);
  // The job index is walked once per line of the item: its count is checked before the first.
  ft.checked_count(kJobIndexFile, FileTable::CountRule::AtMost);
  for (int32_t k = 2; k <= bom_lines + 1; ++k) {
    const BillOfMaterialLine b = decode_bill_of_material_line(ft.read(kBomFile, k));
    put(r, 24, 54, b.component_code);
    if (b.component_code != q.product_code) continue;
    WalkJobs(r, kJobIndexFile, kJobsFile, [&](int32_t, const JobRecord& j) {
      if (j.finished_good_code != b.parent_code || j.job_status != "U" || j.job_kind != "B" ||
          !in_range(j.scheduled_date, q.range))
        return true;
      OrderLine l;
      l.kind = " ";
      l.number = j.job_number;
      l.date = j.scheduled_date;
      l.name = PadRight("Fin good " + j.finished_good_code + ". Phase " + b.reserved_text, 35);
      // The quantity is per finished good: a job for 10 with 2.5 of the item in each needs 25.
      l.quantity = j.job_quantity * b.quantity;
      // The amount is the item's cost: shown only to a user who may see costs.
      l.amount = q.show_costs ? l.quantity * q.unit_cost : 0;
      t.scheduled_quantity += l.quantity;
      t.scheduled_amount += l.amount;
      add(l);
      return true;
    });
  }
  return t;
}

// The wording carries the sign, so bare_number drops it: stock 4 against 10 ordered names a
// quantity of 6.
std::string StockMessage(float stock, float ordered) {
  const float remaining = stock - ordered;
  if (remaining > 0) return "There will be " + bare_number(remaining) + " remaining after shipping all orders.";
  return std::string("There will be a ") + "a shortage of " + bare_number(remaining) + " to ship these orders.";
}

int OrderLastPage(int n) {
  // Page 1 holds kOrderLinesPerPage records and each later page adds one fewer, as its first row
  // repeats the previous page's last. One record more than a page therefore gives page 2. The
  // result is capped at kOrderMostPages.
  const int last = n <= kOrderLinesPerPage ? 1 : (n - 2) / (kOrderLinesPerPage - 1) + 1;
  return std::min(last, kOrderMostPages);
}

// Works on the cursor alone and draws nothing. A key it does not know, or a move past either end,
// returns the cursor unchanged.
OrderCursor MoveOrderCursor(const ContextBlock& cb, OrderCursor c, const std::string& key, int n) {
  const int step = kOrderLinesPerPage - 1;
  const int record = (c.page - 1) * step + c.line;
  if (key == cb.key_up) {
    if (c.line > 1) {
      --c.line;
    } else if (c.page > 1) {
      --c.page;
      c.line = kOrderLinesPerPage;
    }
  } else if (key == cb.key_down) {
    if (record <= n) {
      if (c.line < kOrderLinesPerPage) {
        ++c.line;
      } else if (c.page < kOrderMostPages) {
        ++c.page;
        c.line = 1;
      }
    }
  } else if (key == cb.key_page_up) {
    if (c.page > 1) {
      --c.page;
      c.line = 1;
    }
  } else if (key == cb.key_page_down) {
    if (c.page < OrderLastPage(n)) {
      ++c.page;
      c.line = 1;
    }
  } else if (key == cb.key_first_field) {
    c.page = 1;
    c.line = 1;
  } else if (key == cb.key_last_field) {
    c.page = OrderLastPage(n);
    c.line = std::clamp(n - (c.page - 1) * step, 1, kOrderLinesPerPage);
  } else if (key == cb.key_exit || key == "\x1b") {
    // The escape character ends the list even when key_exit is set to another key.
    c.done = true;
  }
  return c;
}

namespace {

// Draws pages from the work file; n is the number of records in it, and rows beyond n are blanked.
struct OrdersScreen {
  Run& r;
  int page_column = 0;  // where the page number goes
  int n = 0;

  void show_page_number(int page) {
    r.scr().color(r.cb.colour_bar_fg, r.cb.colour_bar_bg);
    put(r, 1, page_column - 1, FormatMask("##", page));
  }

  void show_line(int page, int line) {
    const ContextBlock& cb = r.cb;
    r.scr().color(cb.colour_text, cb.colour_background);
    const int row = kTopRow + line;
    const int record = (page - 1) * (kOrderLinesPerPage - 1) + line;
    if (record < 1 || record > n) {
      // Blanks column by column, so the previous page's text goes while the frame's rules stay.
      for (const Column& c : kColumns) put(r, row, c.start, std::string(static_cast<size_t>(c.display_width), ' '));
      return;
    }
    const OrderLine l = DecodeOrderLine(r.files().read(kWorkFile, record));
    put(r, row, kColumns[kNumber].start, PadRight(l.kind + l.number, 7));
    put(r, row, kColumns[kDate].start, DottedDate(l.date));
    put(r, row, kColumns[kName].start, PadRight(l.name, 35));
    const int qw = kColumns[kQuantity].display_width, aw = kColumns[kAmount].display_width;
    put(r, row, kColumns[kQuantity].start,
        RoundDouble(l.quantity, 5) == 0 ? std::string(static_cast<size_t>(qw), ' ') : RightJustify(number_text(l.quantity), qw));
    // An amount that rounds to zero is left blank, which also covers jobs listed for a user who
    // may not see costs.
    const double amount = RoundDouble(l.amount, 5);
    put(r, row, kColumns[kAmount].start,
        amount == 0 ? std::string(static_cast<size_t>(aw), ' ') : PadRight(FormatMask(kAmountMask, amount), aw));
  }

  void show_page(int page) {
    show_page_number(page);
    for (int i = 1; i <= kOrderLinesPerPage; ++i) show_line(page, i);
  }
};

// The start and end dates as the user confirms them: Esc keeps a date as it was.
DateRange ask_dates(Program& p, DateRange d) {
  Run& r = p.r;
  const ContextBlock& cb = r.cb;
  // Without a set-up year no date lies within the fiscal years: the form alone is checked.
  const bool any_year = p.years.set_up[0] || p.years.set_up[1] || p.years.set_up[2];
  const int mode = any_year ? -1 : 0;
  r.scr().color(cb.colour_text, cb.colour_background);
  // The prompt's 26 characters put the start date at 17 + 26 = 43, and "to " puts the end date at
  // 52 + 3 = 55; the entry fields below use these columns.
  put(r, 23, 17, "Show orders starting from " + DottedDate(d.start));
  put(r, 23, 52, "to " + DottedDate(d.end));

  EnterDateIn in;
  in.row = 23;
  in.column = 43;
  in.exit_keys = -1;
  in.mode = mode;
  in.date = d.start;
  EnterDateOut out = EnterDate(r, in);
  if (out.exit_key != cb.key_exit) d.start = out.date;
  r.scr().color(cb.colour_text, cb.colour_background);
  put(r, 23, 43, DottedDate(d.start));

  for (;;) {
    in.column = 55;
    in.date = d.end;
    out = EnterDate(r, in);
    if (out.exit_key == cb.key_exit) break;
    // An end date before the start is refused with a bell and a message, and the question is asked
    // again; equal dates give a range of one day.
    if (out.date < d.start) {
      r.kb().bell();
      ShowMessageAndWait(r, "Must be earlier or same as starting date.", 24, cb.colour_message);
      continue;
    }
    d.end = out.date;
    break;
  }
  r.scr().color(cb.colour_text, cb.colour_background);
  put(r, 23, 55, DottedDate(d.end));
  return d;
}

void show_totals(Program& p, const OrderTotals& t) {
  Run& r = p.r;
  const ContextBlock& cb = r.cb;
  // Stock is the sum of two quantities in the item record. Only the ordered total is set against
  // it, not the scheduled one.
  const float stock = p.item.qty_1 + p.item.qty_2;
  r.scr().color(cb.colour_foreground, cb.colour_background);
  put(r, 22, 2, StockMessage(stock, t.ordered_quantity));
  r.scr().color(cb.colour_text, cb.colour_background);
  const int label = kColumns[kName].start + 10;
  put(r, 23, label, "Total quantity order:");
  put(r, 23, kColumns[kQuantity].start, RightJustify(number_text(t.ordered_quantity), kColumns[kQuantity].display_width));
  put(r, 23, kColumns[kAmount].start, FormatMask(kAmountMask, t.ordered_amount) + "    ");
  put(r, 24, label, "Total quantity scheduled:");
  put(r, 24, kColumns[kQuantity].start,
      RightJustify(number_text(t.scheduled_quantity), kColumns[kQuantity].display_width));
  // The scheduled amount is the item's cost.
  put(r, 24, kColumns[kAmount].start,
      p.show_costs ? FormatMask(kAmountMask, t.scheduled_amount) + "    " : std::string(13, ' '));
}

}  // namespace

// The frame is drawn before the dates are asked, and collecting comes before the totals and the
// list, which both depend on its result.
void ShowOutstandingOrders(Program& p) {
  Run& r = p.r;
  ContextBlock& cb = r.cb;
  FileTable& ft = r.files();

  OpenOtherFile(r, kHeadersFile, OtherFile::DocumentHeaders);
  OpenOtherFile(r, kLinesFile, OtherFile::DocumentLines);
  OpenOtherFile(r, kJobIndexFile, OtherFile::JobIndex);
  OpenOtherFile(r, kJobsFile, OtherFile::Jobs);
  OpenOtherFile(r, kBomFile, OtherFile::BillOfMaterial);
  OpenOrderWorkFile(r, kWorkFile);

  r.scr().color(cb.colour_text, cb.colour_background);
  r.scr().cls();
  GridFrameIn g;
  g.top_row = kTopRow - 2;
  g.body_rows = kOrderLinesPerPage;
  g.labels = {"", p.item.description, "Division " + p.item.division, "Page   "};
  for (const Column& c : kColumns) {
    g.headings.push_back(c.heading);
    g.widths.push_back(c.width);
  }
  const std::vector<int> value_columns = DrawGridFrame(r, g);

  const DateRange range = ask_dates(p, DefaultDateRange(p.years, cb.accounting_date));

  r.scr().color(cb.colour_text, cb.colour_background);
  put(r, 23, 1, std::string(79, ' '));
  put(r, 24, 18, "Collecting order [      ] schedule [       ].");
  OrderQuery q;
  q.product_code = PadRight(p.item.product_code, 12);
  q.division = p.item.division;
  q.range = range;
  // An average cost of 0 falls back to cost_1, so scheduled jobs are still given a value.
  q.unit_cost = p.figures.average_cost == 0 ? p.item.cost_1 : p.figures.average_cost;
  q.show_costs = p.show_costs;
  const OrderTotals t = CollectOrders(r, q);
  r.scr().color(cb.colour_text, cb.colour_background);
  put(r, 23, 1, std::string(79, ' '));
  put(r, 24, 1, std::string(79, ' '));
  // The work file is left out because the list below keeps reading it.
  for (int n : {kHeadersFile, kLinesFile, kJobIndexFile, kJobsFile, kBomFile}) ft.close(n);

  show_totals(p, t);
  OrdersScreen screen{r, value_columns[3], t.lines};
  OrderCursor c;
  screen.show_page(c.page);
  for (;;) {
    screen.show_line(c.page, c.line);
    const int record = (c.page - 1) * (kOrderLinesPerPage - 1) + c.line;
    EditFieldIn f;
    f.row = kTopRow + c.line;
    f.column = kColumns[kNumber].start;
    f.length = 7;
    f.exit_mode = -1;
    f.display_width = 7;
    f.value = std::string(7, ' ');
    // The cursor can stand on the blank row after the last record, where there is nothing to read
    // and the field stays blank.
    if (record >= 1 && record <= t.lines) {
      const OrderLine l = DecodeOrderLine(ft.read(kWorkFile, record));
      f.value = PadRight(l.kind + l.number, 7);
    }
    const EditFieldOut out = EditField(r, f);
    const OrderCursor next = MoveOrderCursor(cb, c, out.exit_key, t.lines);
    if (next.done) break;
    // What was typed into the field is dropped: the line is shown again as it is.
    screen.show_line(c.page, c.line);
    // A move within the page needs no full redraw, as the loop shows the new line itself.
    if (next.page != c.page) screen.show_page(next.page);
    c = next;
  }

  // Must follow the last read of the list, since the lines exist nowhere else.
  DeleteHeldWorkFile(r, kWorkFile);
  // The list cleared the whole screen, so the item's frame and labels are drawn again; the item's
  // values are not put back here.
  DrawItemScreen(r, p.division, p.show_costs);
}

}  // namespace cvx::zqvw
