/*
 * Feeds two displays from linked chains of records. The history display streams: a record that
 * passes the filter goes straight to a grid row, and a full page waits for a key before the walk
 * goes on. The serial display collects first: the chain is copied into fixed-layout work records,
 * sorted, stripped of repeated labels and then browsed from the work file. Window size, page count
 * and cursor moves come from functions that touch no screen, and the drawing code relies on the
 * same page arithmetic.
 */
#include "items/zqvw/details.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "formats/codec.h"
#include "formats/inbket.h"
#include "items/zqvw/orders.h"
#include "items/zqvw/zqvw.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/base/screen_flush.h"
#include "lib/common.h"
#include "lib/data/heap_sort.h"
#include "lib/data/item_history.h"
#include "lib/data/other_files.h"
#include "lib/data/serial_file.h"
#include "lib/data/serial_site.h"
#include "lib/mask.h"
#include "lib/screen/date_entry.h"
#include "lib/screen/field_editor.h"
#include "lib/screen/grid_frame.h"
#include "lib/screen/screen_areas.h"

namespace cvx::zqvw {

namespace {

void put(Run& r, int row, int col, const std::string& text) {
  r.scr().locate(row, col);
  r.scr().print(text);
}

std::string repeat(const std::string& unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

}  // namespace

std::string TypeName(const std::array<std::string, 13>& names, int type) {
  if (type >= 1 && type <= 12) return names[static_cast<size_t>(type)];
  return PadRight(std::to_string(type), 9);
}

// ---- Transaction details ----

namespace {

constexpr int kDetailTop = 2;
constexpr int kDetailRows = 16;
// The top border, headings and rule take rows 2 to 4, so the body runs from row 5 to row 20.
constexpr int kFirstDetailRow = kDetailTop + 3;
constexpr int kLastDetailRow = kFirstDetailRow + kDetailRows - 1;
// The widths fix the columns that show() writes to. With borders at 1 and 79 and one separator
// between fields, these begin at 2, 11, 21, 24, 31, 38 and 69; a changed width changes those
// numbers too.
constexpr int kDetailWidths[] = {8, 9, 2, 6, 6, 30, 10};
constexpr const char* kDetailHeadings[] = {"Date", "Tran Type", "Su", "Code", "Inv#", "Comment", "Quantity"};

struct Details {
  Program& p;
  std::vector<int> value_columns;
  // The row written last. It starts one above the body because next_row() raises it before use.
  int counter = kFirstDetailRow - 1;
  int page = 1;
  bool ended = false;

  void show_page_number() {
    Run& r = p.r;
    r.scr().color(r.cb.colour_bar_fg, r.cb.colour_bar_bg);
    put(r, 1, value_columns[1], FormatMask("###", page));
    r.scr().color(r.cb.colour_text, r.cb.colour_background);
  }

  void clear_body() {
    Run& r = p.r;
    const ContextBlock& cb = r.cb;
    for (int row = kFirstDetailRow; row <= kLastDetailRow; ++row) {
      int col = 2;
      for (size_t k = 0; k < std::size(kDetailWidths); ++k) {
        if (k > 0) {
          r.scr().color(cb.colour_frame, cb.colour_background);
          put(r, row, col++, cb.box3_chars[0]);
        }
        r.scr().color(cb.colour_text, cb.colour_background);
        put(r, row, col, std::string(static_cast<size_t>(kDetailWidths[k]), ' '));
        col += kDetailWidths[k];
      }
    }
  }

  // False when the user ends the display at the page prompt.
  bool next_row() {
    Run& r = p.r;
    const ContextBlock& cb = r.cb;
    // The prompt comes when a further row is needed, not when the page fills: 16 movements show
    // without a prompt, the 17th takes the counter to 21 and asks.
    if (++counter <= kLastDetailRow) return true;
    r.scr().color(cb.colour_text, cb.colour_background);
    put(r, 24, 1, CenteredText(r, "Press <space> for the next page, or <f10> to exit."));
    for (;;) {
      EditFieldIn f;
      f.row = 24;
      f.column = 76;
      f.length = 1;
      f.exit_mode = -1;
      f.display_width = 0;
      f.value = " ";
      const EditFieldOut out = EditField(r, f);
      if (out.exit_key == cb.key_exit) {
        ended = true;
        break;
      }
      if (out.exit_key.empty() && blank(out.value)) {
        // The movement that caused the prompt is written next, so the counter stands on the first
        // row, not one above it.
        counter = kFirstDetailRow;
        ++page;
        clear_body();
        show_page_number();
        break;
      }
      r.kb().bell();
    }
    r.scr().color(cb.colour_text, cb.colour_background);
    put(r, 24, 1, std::string(79, ' '));
    return !ended;
  }

  void show(const ItemTransactionRecord& t) {
    Run& r = p.r;
    r.scr().color(r.cb.colour_text, r.cb.colour_background);
    put(r, counter, 2, DottedDate(t.posting_date));
    put(r, counter, 11, TypeName(p.type_names, t.trans_type));
    put(r, counter, 21, t.source_module);
    put(r, counter, 24, t.party_code);
    put(r, counter, 31, t.invoice_number);
    put(r, counter, 38, t.entry_text);
    // The sign is dropped after rounding: a sale of -1 is shown as 1.00.
    put(r, counter, 69, FormatMask("#######.##", std::fabs(RoundSingleField(t.quantity, 2))));
  }
};

}  // namespace

// Asks for the two dates, then walks the history with the file open throughout. The grid replaces
// the item screen, so that has to be drawn again at the end.
void ShowTransactionDetails(Program& p) {
  Run& r = p.r;
  ContextBlock& cb = r.cb;
  FileTable& ft = r.files();
  ft.open(kHistoryFile, DataFileName(cb, "INBKET"), kHistoryRecordLength, Share::Shared, 4);

  r.scr().color(cb.colour_text, cb.colour_background);
  r.scr().cls();
  GridFrameIn g;
  g.top_row = kDetailTop;
  g.body_rows = kDetailRows;
  g.labels = {"Produc Code   -             ", "Page    "};
  for (size_t k = 0; k < std::size(kDetailWidths); ++k) {
    g.headings.push_back(kDetailHeadings[k]);
    g.widths.push_back(kDetailWidths[k]);
  }
  Details d{p, DrawGridFrame(r, g)};
  r.scr().color(cb.colour_bar_fg, cb.colour_bar_bg);
  put(r, 1, d.value_columns[0], p.item.division + "-" + p.item.product_code);
  put(r, 1, d.value_columns[1], "  1");

  DateRange range = DefaultDateRange(p.years, cb.accounting_date);
  r.scr().color(cb.colour_text, cb.colour_background);
  // The inner call fills the first gap of the text, the outer one the second. The text starts at
  // column 8 with 25 characters before the first gap, which puts the start date at 33; 8 for the
  // date and 5 for " and " put the end date at 46. The prompts below use those columns.
  put(r, 23, 8,
      FormatMaskText(FormatMaskText("All transactions between \\      \\ and \\      \\ will be displayed.",
                                    DottedDate(range.start)),
                     DottedDate(range.end)));
  // A working copy of the chain's start: leaving either prompt sets it to 0, the link that ends a
  // chain.
  int32_t first = p.item.history_first;
  EnterDateIn in;
  in.row = 23;
  in.column = 33;
  in.exit_keys = -1;
  in.mode = 0;
  in.date = range.start;
  EnterDateOut out = EnterDate(r, in);
  if (out.exit_key == cb.key_exit) {
    first = 0;
  } else {
    range.start = out.date;
    r.scr().color(cb.colour_text, cb.colour_background);
    put(r, 23, 33, DottedDate(range.start));
  }
  for (;;) {
    in.column = 46;
    in.date = range.end;
    out = EnterDate(r, in);
    if (out.exit_key == cb.key_exit) {
      first = 0;
      break;
    }
    // An equal date is accepted and gives a range of one day.
    if (out.date < range.start) {
      r.kb().bell();
      ShowMessageAndWait(r, "Must be earlier or same as starting date.", 24, cb.colour_message);
      continue;
    }
    range.end = out.date;
    r.scr().color(cb.colour_text, cb.colour_background);
    put(r, 23, 46, DottedDate(range.end));
    break;
  }

  flush_screen_now(r);
  WalkCheckedChain(
      r, kHistoryFile, first,
      [](const std::string& bytes) { return codec::get_i32(bytes, kHistoryNextForItem); },
      [&](int32_t, const std::string& bytes) {
        const ItemTransactionRecord t = decode_item_transaction_record(bytes);
        // Returning true goes on to the next link, so a record passed over uses no row. Both end
        // dates belong to the range.
        if (t.trans_type == 0 || t.posting_date < range.start || t.posting_date > range.end) return true;
        if (!d.next_row()) return false;
        d.show(t);
        return true;
      },
      "the item's history");
  if (!d.ended) ShowMessageAndWait(r, "End of transaction detail display.", 24, 0);
  ft.close(kHistoryFile);
  DrawItemScreen(r, p.division, p.show_costs);
}

// ---- Serial information ----

char SerialSortLetter(int type) {
  // A type's place in this table gives its letter: 10 is A, 3 is B and 1 is F. The table ends at
  // L, which leaves Z behind the known types.
  static constexpr int kOrder[] = {10, 3, 8, 7, 11, 1, 2, 9, 12, 4, 5, 6};
  for (size_t i = 0; i < std::size(kOrder); ++i)
    if (kOrder[i] == type) return static_cast<char>('A' + i);
  return 'Z';
}

// Bytes 0 to 53 are text in order of sorting weight: row label, column label, date, letter, then
// type, party and reference. The quantity follows as a 4-byte float at 54, outside the sort key.
// show_line() reads the same offsets, so the two must change together.
std::string SerialInfoLine(const SerialLotRecord& s) {
  std::string rec(kSerialWorkRecordLength, ' ');
  codec::put_text(rec, 0, 16, s.lot_label);
  codec::put_text(rec, 16, 16, s.column_label);
  codec::put_text(rec, 32, 6, s.movement_date);
  rec[38] = SerialSortLetter(s.trans_type);
  const int t = s.trans_type;
  codec::put_text(rec, 39, 2, t >= 0 && t <= 99 ? std::string(1, static_cast<char>('0' + t / 10)) + static_cast<char>('0' + t % 10)
                                               : std::to_string(t).substr(0, 2));
  codec::put_text(rec, 41, 6, s.party_code);
  std::string reference;
  if (t == 1 || t == 2) reference = s.reference_a;
  if (t == 11 || t == 12) reference = s.document_number;
  codec::put_text(rec, 47, 7, RightJustify(PadRight(reference, 6), 7));
  codec::put_f32(rec, 54, s.source_module == "IV" ? s.quantity_2 : s.quantity);
  return rec;
}

// Four rows go to the borders, the heading and its rule. The bottom border falls on row 21 and the
// shadow on 22: 4 records give a height of 8 from row 14, and 16 or more give 20 from row 2.
SerialWindow SerialWindowFor(int n) {
  SerialWindow w;
  w.height = n >= 16 ? 20 : n + 4;
  w.top = 22 - w.height;
  w.lines = std::min(16, n);
  return w;
}

// Pages overlap by one line, so a further page adds v - 1 records: 40 records at 16 lines give 39
// / 15 + 1 = 3 pages. With one record v - 1 is 0, which the test on n keeps out of the division.
int SerialLastPage(int n) {
  const int v = std::min(16, n);
  return n >= 2 ? (n - 1) / (v - 1) + 1 : 1;
}

SerialCursor MoveSerialCursor(const ContextBlock& cb, SerialCursor c, const std::string& key, int n) {
  const int v = std::min(16, n);
  const int last = SerialLastPage(n);
  const int record = (c.page - 1) * (v - 1) + c.line;
  auto page_line = [](int page) { return page > 1 ? 2 : 1; };
  auto down = [&] {
    if (c.line < v) {
      ++c.line;
    } else if (c.page < last) {
      ++c.page;
      c.line = 2;
    }
  };
  if (key.empty()) {
    down();
  } else if (key == cb.key_up) {
    if (c.line > 2 || (c.line == 2 && c.page == 1)) {
      --c.line;
    } else if (c.page > 1) {
      --c.page;
      c.line = v;
    }
  } else if (key == cb.key_down) {
    if (record <= n) down();
  } else if (key == cb.key_page_up) {
    if (c.page > 1) {
      --c.page;
      c.line = page_line(c.page);
    }
  } else if (key == cb.key_page_down) {
    if (c.page < last) {
      ++c.page;
      c.line = 2;
    }
  } else if (key == cb.key_first_field) {
    c.page = 1;
    c.line = 1;
  } else if (key == cb.key_last_field) {
    c.page = last;
    c.line = n - (last - 1) * (v - 1);
  } else if (key == cb.key_exit || key == "\x1b") {
    c.done = true;
  }
  // The window closes once the cursor has been on the last record.
  if (record >= n) c.done = true;
  return c;
}

namespace {

struct Section {
  const char* heading;
  int width;
};
// Seven sections, six separators and two borders take columns 1 to 78. Without the column label
// the window is 61 wide and starts at 18, so it still ends at 78 and the fields from the date on
// keep their places.
constexpr Section kGridSections[] = {{"     R o w      ", 16}, {"   Column       ", 16}, {"  Date  ", 8},
                                     {" Action  ", 9},         {" Cust ", 6},             {" Ref # ", 7},
                                     {"Quantity", 8}};

struct SerialDisplay {
  Run& r;
  const std::array<std::string, 13>& names;
  int work_file;
  int n;
  bool grid;
  SerialWindow w;

  std::vector<Section> sections() const {
    std::vector<Section> s(std::begin(kGridSections), std::end(kGridSections));
    if (!grid) s.erase(s.begin() + 1);
    return s;
  }
  int left() const { return grid ? 1 : 18; }

  void frame_row(int row, const std::string& first, const std::string& fill, const std::string& between,
                 const std::string& end) {
    std::string line = first;
    bool any = false;
    for (const Section& s : sections()) {
      if (any) line += between;
      any = true;
      line += repeat(fill, s.width);
    }
    put(r, row, left(), line + end);
  }

  void draw() {
    const ContextBlock& cb = r.cb;
    Screen& s = r.scr();
    s.color(cb.colour_message, cb.colour_background);
    frame_row(w.top, cb.box_top_left, cb.box_horizontal, cb.box3_chars[3], cb.box_top_right);
    put(r, w.top + 1, left(), cb.box_vertical);
    int col = left() + 1;
    bool any = false;
    for (const Section& sec : sections()) {
      if (any) {
        s.color(cb.colour_message, cb.colour_background);
        put(r, w.top + 1, col++, cb.box3_chars[0]);
      }
      any = true;
      s.color(cb.colour_bar_fg, cb.colour_bar_bg);
      put(r, w.top + 1, col, sec.heading);
      col += sec.width;
    }
    s.color(cb.colour_message, cb.colour_background);
    put(r, w.top + 1, col, cb.box_vertical);
    frame_row(w.top + 2, cb.box3_chars[6], cb.box3_chars[1], cb.box3_chars[2], cb.box3_chars[4]);
    for (int i = 1; i <= w.height - 4; ++i)
      frame_row(w.top + 2 + i, cb.box_vertical, " ", cb.box3_chars[0], cb.box_vertical);
    frame_row(w.top + w.height - 1, cb.box_bottom_left, cb.box_horizontal, cb.box3_chars[5], cb.box_bottom_right);
    const std::string shade(1, static_cast<char>(176));
    s.color(cb.colour_message, 0);
    for (int row = w.top + 1; row <= w.top + w.height; ++row) put(r, row, 79, shade);
    put(r, w.top + w.height, left() + 1, repeat(shade, 79 - left()));
  }

  void show_line(int page, int line) {
    const ContextBlock& cb = r.cb;
    r.scr().color(cb.colour_text, cb.colour_background);
    const int row = w.top + 2 + line;
    const int record = (page - 1) * (w.lines - 1) + line;
    std::string rec(kSerialWorkRecordLength, ' ');
    const bool shown = record >= 1 && record <= n;
    if (shown) rec = r.files().read(work_file, record);
    auto text = [&](int col, size_t off, size_t width) {
      const std::string t = codec::get_text(rec, off, width);
      put(r, row, col, t);
    };
    text(grid ? 2 : 19, 0, 16);
    if (grid) text(19, 16, 16);
    const std::string date = codec::get_text(rec, 32, 6);
    put(r, row, 36, blank(date) ? std::string(8, ' ') : DottedDate(date));
    const std::string type = codec::get_text(rec, 39, 2);
    put(r, row, 45, shown ? TypeName(names, std::atoi(type.c_str())) : std::string(9, ' '));
    text(55, 41, 6);
    text(62, 47, 7);
    put(r, row, 70, shown ? RightJustify(NumberText(codec::get_f32(rec, 54), 7), 8) : std::string(8, ' '));
  }

  void show_page(int page) {
    for (int i = 1; i <= w.lines; ++i) show_line(page, i);
  }
};

}  // namespace

void ShowSerialInformationOf(Run& r, int32_t& first, int serial_file, int work_file, int grid_columns,
                             const std::array<std::string, 13>& names) {
  FileTable& ft = r.files();
  ContextBlock& cb = r.cb;
  int n = 0;
  for (const SerialLink& link : WalkSerialChain(r, serial_file, first, ft.count(serial_file), "the item's serial chain")) {
    const SerialLotRecord s = decode_serial_lot_record(link.bytes);
    if (s.lot_label != kDeletedLotLabel) ft.write(work_file, ++n, SerialInfoLine(s));
  }
  first = 0;
  // The sort must come before the blanking below, because the labels are part of its key.
  SortIndexFile(r, 1, 54, n, work_file, static_cast<int>(kSerialWorkRecordLength));
  std::string last_row, last_column;
  for (int k = 1; k <= n; ++k) {
    std::string rec = ft.read(work_file, k);
    // Labels are compared with the last ones seen, not with the stored record, which may be
    // blanked already. Row and column are treated apart: LOT1 RED after LOT1 BLUE loses LOT1 and
    // keeps RED.
    const std::string row = rec.substr(0, 16), column = rec.substr(16, 16);
    if (k > 1 && row == last_row) rec.replace(0, 16, std::string(16, ' '));
    else last_row = row;
    if (k > 1 && column == last_column) rec.replace(16, 16, std::string(16, ' '));
    else last_column = column;
    ft.write(work_file, k, rec);
  }
  if (n == 0) return;

  SerialDisplay d{r, names, work_file, n, grid_columns > 1, SerialWindowFor(n)};
  std::string saved;
  SaveScreenArea(r, d.w.top, 1, 22, 79, saved);
  // draw() and show_line() take the background from the shared context block, so it is changed
  // there and must be put back, or later screens would inherit it.
  const int16_t background = cb.colour_background;
  cb.colour_background = 8;
  d.draw();
  SerialCursor c;
  d.show_page(c.page);
  for (;;) {
    d.show_line(c.page, c.line);
    const int record = (c.page - 1) * (d.w.lines - 1) + c.line;
    EditFieldIn f;
    f.row = d.w.top + 2 + c.line;
    f.column = d.grid ? 2 : 19;
    f.length = 16;
    f.upper_case = -1;
    f.exit_mode = -1;
    f.display_width = 16;
    f.value = record <= n ? ft.read(work_file, record).substr(0, 16) : std::string(16, ' ');
    const EditFieldOut out = EditField(r, f);
    const SerialCursor next = MoveSerialCursor(cb, c, out.exit_key, n);
    // What was typed is dropped: the line is drawn again as it is.
    d.show_line(c.page, c.line);
    if (next.done) break;
    if (next.page != c.page) d.show_page(next.page);
    c = next;
  }
  RestoreScreenArea(r, d.w.top, 1, saved);
  cb.colour_background = background;
  r.scr().color(cb.colour_text, cb.colour_background);
}

void ShowSerialInformation(Program& p) {
  Run& r = p.r;
  // The register form keeps other records under the same name.
  if (SiteSerialForm(r) != SerialForm::Grid) return;
  OpenSerialFile(r, kSerialFile, SerialForm::Grid);
  // A copy, because the call sets its argument to 0 and the item must keep its link.
  int32_t first = p.item.serial_first;
  ShowSerialInformationOf(r, first, kSerialFile, kSerialWorkFile, p.header.grid_columns, p.type_names);
  r.files().close(kSerialFile);
}

}  // namespace cvx::zqvw
