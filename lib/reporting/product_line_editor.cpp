/*
 * Maintains the product line table: it is loaded from the file into memory, edited on a paged
 * grid, written back as a whole and printed on request, in the order EditProductLines shows. In
 * memory a line is one text, the code in its first 3 characters and the description in the next
 * 30. In the file, record 1 carries the count and line k lies in record k + 1. The grid changes
 * the table in memory alone; saving relies on loaded_count from the load to know which old records
 * to blank.
 */
#include "lib/reporting/product_line_editor.h"

#include <algorithm>
#include <cmath>

#include "formats/inprline.h"
#include "lib/common.h"
#include "lib/screen/field_editor.h"
#include "lib/mask.h"
#include "lib/base/messages.h"
#include "lib/printing/print_job.h"
#include "lib/reporting/printer_select.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"

namespace cvx {

namespace {

// The record length as an int, the type the padding calls here work with.
constexpr int kLineLength = static_cast<int>(kProductLineRecordLength);
constexpr int kFirstBodyRow = 5;  // row 5 shows the last line of the previous page

// The row is 0 in both descriptors because edit_line sets it for the line being edited. The exit
// mode is set for the code field and 0 for the description, so navigation keys are acted on in the
// code field alone.
const FieldDescriptor kCodeField{0, 18, 3, -1, 0, 0, 0, -1, 3, "", "", ""};
const FieldDescriptor kDescriptionField{0, 30, 30, 0, 0, 0, 0, 0, 30, "", "", ""};
const char* const kHelp[2] = {"Please enter unique product line code.@",
                              "Please enter description for this product line.@"};

int round_even(double x) { return static_cast<int>(std::nearbyint(x)); }

// A stored help text ends in "@".
std::string help_text(const char* stored) {
  std::string t = stored;
  if (!t.empty() && t.back() == '@') t.pop_back();
  return t;
}

void put(Screen& s, int row, int col, const std::string& text) {
  s.locate(row, col);
  s.print(text);
}

// Works directly on the caller's vector of lines, so each accepted change is in the table at once
// and there is nothing to undo when the grid is left.
class GridEditor {
 public:
  GridEditor(Run& r, ProductLineTable& t) : r_(r), cb_(r.cb), s_(r.scr()), lines_(t.lines) {}

  void run() {
    s_.color(cb_.colour_text, cb_.colour_background);
    s_.cls();
    // Must come before the first bar_value, which takes its columns from value_cols_. The 12
    // shifts the grid right, so the frame starts in column 13.
    DrawGridHeadings(r_, 2, 18, {"No of entries ", "Current entry ", "Page ", "+++++++++++"},
                     {"Product line", "Description"}, {12, 37}, value_cols_, 12);
    // Starts on the first free row, ready for a new line.
    go_last();
    show_page();
    for (;;) {
      const Step st = edit_line();
      if (st == Step::Leave) {
        int col = 0;
        std::string answer;
        AskYesNo(r_, "Are the entries correct", 24, col, -1, answer, 0);
        // Any answer but "N" accepts the table; "N" goes round again from the first line with all
        // changes kept.
        if (answer != "N") return;
        page_ = 1;
        row_ = 1;
        show_page();
        continue;
      }
      // Running off the last page ends the editing without the question.
      if (st == Step::PastLastPage) return;
    }
  }

 private:
  enum class Step { Stay, Leave, PastLastPage };

  int count() const { return static_cast<int>(lines_.size()); }
  // Number of the line under the cursor, from 1: row 3 of page 2 is kLinesPerPage + 3. It may be
  // one more than count(), which is the free row.
  int current() const { return (page_ - 1) * kLinesPerPage + row_; }
  // A table that exactly fills its pages has one further, empty page, so that there is a free row
  // to go to.
  int last_page() const { return count() / kLinesPerPage + 1; }
  // A key without a setting is an empty string, and so is the exit key after Enter; the test for
  // empty keeps Enter from matching an unset key.
  static bool is(const std::string& k, const std::string& key) { return !key.empty() && k == key; }

  void go_last() {
    page_ = last_page();
    row_ = count() % kLinesPerPage + 1;
  }

  std::string line_text(int n) const { return n >= 1 && n <= count() ? lines_[static_cast<size_t>(n - 1)] : ""; }

  // label counts from 1 in the order passed to DrawGridHeadings; a column of 0 means no place for
  // a value. The text colours are put back because the grid is drawn in them.
  void bar_value(int label, const std::string& text) {
    const int col = value_cols_[static_cast<size_t>(label - 1)];
    if (col <= 0) return;
    s_.color(cb_.colour_bar_fg, cb_.colour_bar_bg);
    put(s_, 1, col, text);
    s_.color(cb_.colour_text, cb_.colour_background);
  }

  void show_counts() {
    bar_value(1, FormatMask("###", count()));
    bar_value(2, FormatMask("###", current()));
  }

  // Both parts are padded to their display width to wipe what stood there. The length tests allow
  // for an inserted line, which is still empty.
  void draw_row(int screen_row, int n) {
    s_.color(cb_.colour_text, cb_.colour_background);
    const std::string t = line_text(n);
    put(s_, screen_row, kCodeField.column, PadRight(t.substr(0, std::min<size_t>(3, t.size())), kCodeField.display_width));
    put(s_, screen_row, kDescriptionField.column,
        PadRight(t.size() > 3 ? t.substr(3) : std::string(), kDescriptionField.display_width));
  }

  void clear_row(int screen_row) { draw_row(screen_row, 0); }

  void show_page() {
    bar_value(3, FormatMask("##", page_));
    if (page_ == 1)
      clear_row(kFirstBodyRow);
    else
      draw_row(kFirstBodyRow, (page_ - 1) * kLinesPerPage);
    // The rows behind the last line are drawn too, as blanks, or text of the page shown before
    // would remain.
    for (int k = 1; k <= kLinesPerPage; ++k) draw_row(kFirstBodyRow + k, (page_ - 1) * kLinesPerPage + k);
    show_counts();
  }

  // A '|' splits the text over rows 23 and 24, both starting where the longer half is centred. A
  // text of 38 characters starts at (79 - 38) / 2 + 1 = 21.5, so column 22.
  void show_help(const std::string& text) {
    s_.color_fg(cb_.colour_text);
    const size_t bar = text.find('|');
    if (bar == std::string::npos) {
      put(s_, 24, std::max(1, round_even((79 - static_cast<double>(text.size())) / 2 + 1)), text);
      return;
    }
    const std::string a = text.substr(0, bar), b = text.substr(bar + 1);
    const int col = std::max(1, round_even((79 - static_cast<double>(std::max(a.size(), b.size()))) / 2 + 1));
    put(s_, 23, col, a);
    put(s_, 24, col, b);
  }

  void clear_help() {
    s_.color_fg(cb_.colour_text);
    put(s_, 23, 1, std::string(79, ' '));
    put(s_, 24, 1, std::string(79, ' '));
  }

  // Compares the code padded to 3 characters, as stored, so "A" matches "A  ". Line n itself is
  // left out, which lets an existing line keep its code.
  bool code_taken_elsewhere(const std::string& code, int n) const {
    const std::string c = PadRight(code, 3);
    for (int i = 1; i <= count(); ++i)
      if (i != n && lines_[static_cast<size_t>(i - 1)].compare(0, 3, c) == 0 &&
          lines_[static_cast<size_t>(i - 1)].size() >= 3)
        return true;
    return false;
  }

  // Acts on a navigation key of the code field; true when the cursor moved to another line.
  bool move(const std::string& k, bool& leave, bool& changed_lines) {
    // Taken before page_ and row_ move; the insert and the delete below work on this line.
    const int n = current();
    const int old_page = page_;
    bool moved = false;
    if (is(k, cb_.key_up)) {
      if (row_ > 1) {
        --row_;
        moved = true;
      } else if (page_ > 1) {
        --page_;
        row_ = 1;
        moved = true;
      }
    } else if (is(k, cb_.key_down)) {
      // Moving down needs an existing line under the cursor, so the cursor gets no further than
      // the first free row. edit_line depends on this when it appends.
      if (n <= count()) {
        if (row_ < kLinesPerPage) {
          ++row_;
          moved = true;
        } else if (page_ < kMaxProductLinePages) {
          ++page_;
          row_ = 1;
          moved = true;
        }
      }
    } else if (is(k, cb_.key_page_up)) {
      if (page_ > 1) {
        --page_;
        row_ = 1;
        moved = true;
      }
    } else if (is(k, cb_.key_page_down)) {
      if (page_ < last_page()) {
        ++page_;
        row_ = 1;
        moved = true;
      }
    } else if (is(k, cb_.key_first_field)) {
      page_ = 1;
      row_ = 1;
      moved = true;
    } else if (is(k, cb_.key_last_field)) {
      go_last();
      moved = true;
    } else if (is(k, cb_.key_exit)) {
      // Counts as a move so that edit_line gives up the field, and leave then tells it to report
      // Step::Leave.
      leave = true;
      moved = true;
    } else if (is(k, cb_.key_extra_1)) {
      // Inserts an empty line before the current one if the table has room. The cursor stays, and
      // edit_line redraws the page because changed_lines is set.
      if (count() < kMaxProductLines && n <= count()) {
        lines_.insert(lines_.begin() + (n - 1), std::string());
        changed_lines = true;
      }
    } else if (is(k, cb_.key_extra_2)) {
      if (n <= count()) {
        lines_.erase(lines_.begin() + (n - 1));
        changed_lines = true;
      }
    }
    if (page_ != old_page) show_page();
    return moved;
  }

  Step edit_line() {
    // The line being edited, fixed here because move() can change page_ and row_ before the text
    // is stored.
    const int n = current();
    const int screen_row = kFirstBodyRow + row_;
    const bool existed = n <= count();
    const std::string text = line_text(n);
    std::string fields[2] = {text.substr(0, std::min<size_t>(3, text.size())),
                             text.size() > 3 ? text.substr(3) : std::string()};
    draw_row(screen_row, n);
    show_counts();

    bool moved = false, leave = false, changed_lines = false;
    int f = 0;
    while (f < 2) {
      const FieldDescriptor& d = f == 0 ? kCodeField : kDescriptionField;
      show_help(help_text(kHelp[f]));
      FieldDescriptor at = d;
      at.row = screen_row;
      const EditFieldOut out = EditField(r_, at, fields[f]);
      clear_help();
      const std::string& k = out.exit_key;
      if (!k.empty() && d.exit_mode != 0) {
        moved = move(k, leave, changed_lines);
        if (changed_lines) break;  // the line under the cursor is another one now
      }
      bool ok = true;
      if (f == 0) {
        const bool blank = out.value.find_first_not_of(' ') == std::string::npos;
        // A code has to be filled in and unique. The description has no such test, so it may stay
        // blank.
        ok = !blank && !code_taken_elsewhere(out.value, n);
        if (ok && n > kMaxProductLines) {
          // No line past the limit is taken, so what is on the screen is what can be saved.
          ShowMessageAndWait(r_, "A maximum of " + std::to_string(kMaxProductLines) + " product lines can be entered.",
                             24, cb_.colour_message);
          ok = false;
        } else if (!ok && existed) {
          // The bell sounds for a bad code on an existing line; on a free row the field is simply
          // asked again.
          r_.kb().bell();
        }
      }
      // A refused code is not taken over, so the line keeps its earlier one even if the cursor
      // moves away.
      if (ok) fields[f] = PadRight(out.value, d.display_width);
      // Tested before ok: otherwise the blank code of a free row would hold the cursor there and
      // no key could leave it.
      if (moved) break;
      if (!ok) continue;
      // Enter arrives as an empty key and goes on to the next field; with another key that did not
      // move, the same field is edited again.
      if (k.empty()) ++f;
    }

    // After an insert or delete, line n is a different line. Storing the fields read at the start
    // would overwrite it, so the turn ends here.
    if (changed_lines) {
      show_page();
      return Step::Stay;
    }
    // An existing line is stored even when the cursor moves away. A new one is added only after
    // Enter in both fields; a move drops it.
    if (existed || !moved) {
      const std::string rebuilt = PadRight(fields[0], 3) + PadRight(fields[1], 30);
      if (existed)
        lines_[static_cast<size_t>(n - 1)] = rebuilt;
      else
        lines_.push_back(rebuilt);
    }
    // After a page change screen_row belongs to a line of the new page, so the row is redrawn only
    // while line n is still on view.
    if (page_ == (n - 1) / kLinesPerPage + 1) draw_row(screen_row, n);
    show_counts();
    if (leave) return Step::Leave;
    if (!moved) {
      // Enter after the last field: the next row, or the next page.
      if (++row_ > kLinesPerPage) {
        // Past the last row the next page is shown, unless the page limit is reached; then the
        // grid ends.
        row_ = 1;
        if (++page_ > kMaxProductLinePages) return Step::PastLastPage;
        show_page();
      }
    }
    return Step::Stay;
  }

  Run& r_;
  ContextBlock& cb_;
  Screen& s_;
  std::vector<std::string>& lines_;
  // Screen columns of the bar values, filled by DrawGridHeadings.
  std::vector<int> value_cols_;
  int page_ = 1, row_ = 1;
};

}  // namespace

void OpenProductLineFile(Run& r, int file) {
  r.files().open(file, DataFileName(r.cb, "INPRLINE"), kProductLineRecordLength, Share::Shared);
}

ProductLineTable LoadProductLineTable(Run& r, int file) {
  ProductLineTable t;
  int n = r.files().count(file);
  // A count outside the range is cut to 0 or the maximum, so a damaged header cannot make the loop
  // run on.
  if (n > kMaxProductLines) n = kMaxProductLines;
  if (n < 0) n = 0;
  // Record 1 is the header, so n lines are read from records 2 to n + 1.
  for (int k = 2; k <= n + 1; ++k) {
    std::string rec = r.files().read(file, k);
    // Brings a short record to full length, so that its code and description can be cut out by
    // position.
    rec.resize(kProductLineRecordLength, ' ');
    // Bytes the file never held (a header that promised more) read as blanks.
    for (char& c : rec)
      if (c == '\0') c = ' ';
    t.lines.push_back(rec);
  }
  t.loaded_count = n;
  return t;
}

void EditProductLineGrid(Run& r, ProductLineTable& t) { GridEditor(r, t).run(); }

void SaveProductLines(Run& r, ProductLineTable& t, int file) {
  Screen& s = r.scr();
  s.locate(24, 1);
  s.print(CenteredText(r, "Saving data to files. Please wait ..."));

  FileTable& ft = r.files();
  if (static_cast<int>(t.lines.size()) > kMaxProductLines) t.lines.resize(kMaxProductLines);
  std::vector<std::string> kept;
  for (const std::string& l : t.lines) {
    // An empty line (inserted, never filled in) counts as blank too: no product line without a code.
    if (PadRight(l, 2).find_first_not_of(' ') == std::string::npos) continue;
    // Kept lines close up over the dropped ones, so the records written below have no gaps.
    kept.push_back(PadRight(l, kLineLength));
  }
  t.lines = kept;
  const int n = static_cast<int>(kept.size());

  // The header as it stands, read before anything is written; a new file gets blanks behind the count.
  const bool was_empty = ft.records_in_file(file) == 0;
  std::string header = ft.read(file, 1);
  header.resize(kProductLineRecordLength, ' ');
  // Blanks bytes 2 to 32 of a new header; bytes 0 and 1 are the count, set further down. An
  // existing header keeps what stands behind its count.
  if (was_empty) header.replace(2, 31, std::string(31, ' '));

  for (int k = 1; k <= n; ++k) {
    ProductLineRecord rec;
    rec.line_code = kept[static_cast<size_t>(k - 1)].substr(0, 3);
    rec.line_description = kept[static_cast<size_t>(k - 1)].substr(3, 30);
    ft.write(file, k + 1, encode(rec));
  }
  // The count goes in low byte first: 300 would be stored as 44 and 1, since 300 = 1 * 256 + 44.
  // It is written after the records it covers.
  header[0] = static_cast<char>(n & 0xff);
  header[1] = static_cast<char>((n >> 8) & 0xff);
  ft.write(file, 1, header);
  // Blanks the records a shorter table leaves behind. With 10 lines loaded and 7 kept, records 2
  // to 8 are in use and 9 to 11 are blanked. It needs the old loaded_count, which is replaced
  // further down.
  for (int k = n + 2; k <= t.loaded_count + 1; ++k) ft.write(file, k, std::string(kProductLineRecordLength, ' '));

  // The name has to be fetched while the file is open. It is opened again under the same number,
  // so the report can read it straight after saving.
  const std::string name = ft.system_name(file);
  ft.close(file);
  ft.open(file, name, kProductLineRecordLength, Share::Shared);
  t.loaded_count = n;
  s.locate(24, 1);
  s.print(std::string(79, ' '));
}

void PrintProductLineReport(Run& r, int file) {
  ContextBlock& cb = r.cb;
  Screen& s = r.scr();
  OpenPrintFile(r, PrinterDeviceName(cb));
  int page = 0, line = 0;
  const int count = r.files().count(file);

  BracketPrintJob(r, 1, cb.print_spool, -1);
  SelectPrinter(r, 1, -1, -1, 24);
  // Makes the code negative whatever its sign was: both 3 and -3 give -3.
  cb.printer_code = static_cast<int16_t>(-std::abs(cb.printer_code));
  PrintLine(r, cb.prn_condensed_off);

  auto heading = [&] {
    AdvanceToNewPage(r, page, line);
    PrintTab(r, 10);
    PrintText(r, cb.company_name);
    PrintTab(r, 51);
    PrintLine(r, FormatMask("Page ###", page));
    PrintTab(r, 10);
    PrintText(r, DottedDate(cb.accounting_date));
    PrintReportTitle(r, "Product Lines", 65, cb.print_condensed);
    PrintLine(r);
    PrintTab(r, 10);
    PrintLine(r, "Product Line      D e s c r i p t i o n      ");
    PrintTab(r, 10);
    PrintLine(r, std::string(50, '-'));
    PrintLine(r);
    // The count of lines restarts at the six that the heading takes up.
    line = 6;
  };
  heading();
  ++line;  // the condensed-off string went out as a line of page 1

  s.color_fg(cb.colour_text);
  // The text before the bracket is 22 characters long, so "[" falls in column 42 and the three
  // blanks for the code begin in column 43.
  put(s, 24, 20, "Printing Product Line [   ] ");
  for (int k = 2; k <= count + 1; ++k) {
    // Polls without waiting, once for each record, so Esc stops the report between two lines.
    if (std::optional<std::string> key = r.kb().poll_key(); key && *key == "\x1b") {
      PrintTab(r, 33);
      PrintLine(r, "- Report Printing Cancelled -");
      ++line;  // printed, so the feed to the next page counts it
      break;
    }
    const ProductLineRecord rec = decode_product_line_record(r.files().read(file, k));
    put(s, 24, 43, PadRight(rec.line_code, 3));
    // The code starts in column 10 and the description in column 28 (9 + 17 + 1 characters before
    // it), under the two headings.
    PrintLine(r, std::string(9, ' ') + PadRight(rec.line_code, 17) + " " + PadRight(rec.line_description, 30));
    PrintLine(r);
    line += 2;
    // An entry takes two lines. With a page length of 66 the limit is 57: after the heading's 6
    // lines, 25 entries reach 56 and the 26th gives 58, which starts a new page.
    if (line > cb.page_length - 9) heading();
  }
  AdvanceToNewPage(r, page, line);
  // Closes the job bracket opened before the printer was selected; it comes after the last page
  // feed so that the feed belongs to the job.
  BracketPrintJob(r, 1, cb.print_spool, 0);
  put(s, 24, 1, std::string(79, ' '));
}

void EditProductLines(Run& r) {
  OpenProductLineFile(r);
  ProductLineTable t = LoadProductLineTable(r);
  EditProductLineGrid(r, t);
  SaveProductLines(r, t);
  int col = 0;
  std::string answer;
  AskYesNo(r, "Do you wish to print a report", 24, col, -1, answer, 0);
  // Nothing but "Y" prints. The file is closed afterwards either way.
  if (answer == "Y") PrintProductLineReport(r);
  r.files().close(kProductLineFileNumber);
}

void DrawGridHeadings(Run& r, int top_row, int body_rows, const std::vector<std::string>& labels,
                      const std::vector<std::string>& headings, const std::vector<int>& widths,
                      std::vector<int>& value_columns, int left) {
  ContextBlock& cb = r.cb;
  Screen& s = r.scr();
  const int L = static_cast<int>(labels.size());
  // Taking the shorter of the two lists keeps the loops below from reading past the end of either.
  const int H = static_cast<int>(std::min(headings.size(), widths.size()));
  if (left > 0) s.locate(s.cursor_row(), left + 1);
  // The label bar goes on the row where the cursor stands, so the caller has to place it first;
  // the product line grid writes its values on row 1.
  const int bar_row = s.cursor_row();
  value_columns.assign(static_cast<size_t>(L), 0);

  // Labels.
  s.color(cb.colour_bar_fg, cb.colour_bar_bg);
  // A label made only of plus signs reserves room: it is drawn as blanks of the same length. One
  // blank is added on either side.
  auto slot = [](const std::string& l) {
    const bool empty = !l.empty() && l.find_first_not_of('+') == std::string::npos;
    return " " + (empty ? std::string(l.size(), ' ') : l) + " ";
  };
  std::vector<int> starts(static_cast<size_t>(L), 0);
  if (L == 1) {
    starts[0] = 77 - static_cast<int>(labels[0].size());
    put(s, bar_row, starts[0], slot(labels[0]));
  } else if (L > 1) {
    int used = 0;
    for (const auto& l : labels) used += static_cast<int>(l.size()) + 2;
    // Spreads the labels over the bar. For the product line grid they use 16 + 16 + 7 + 13 = 52
    // columns, so (77 - 12 - 52) / 3 = 4.33 gives gaps of 4.
    const int gap = static_cast<int>(std::floor(static_cast<double>(77 - left - used) / (L - 1)));
    s.print(" ");
    for (int i = 0; i < L - 1; ++i) {
      starts[static_cast<size_t>(i)] = s.cursor_col();
      // A negative gap, from labels too long for the bar, must not reach the cast, where it would
      // become a huge length.
      s.print(slot(labels[static_cast<size_t>(i)]) + std::string(static_cast<size_t>(std::max(gap, 0)), ' '));
    }
    // The last label is set from the right edge and not from the running position, so what the
    // rounding of the gap leaves over falls before it.
    starts[static_cast<size_t>(L - 1)] = 77 - static_cast<int>(labels.back().size());
    put(s, bar_row, starts[static_cast<size_t>(L - 1)], slot(labels.back()));
  }
  for (int i = 0; i < L; ++i) {
    // The value follows the label's words: the characters before the first pair of blanks of the
    // label as written (its own trailing blank and the one behind it).
    const std::string written = labels[static_cast<size_t>(i)] + " ";
    size_t before = written.find("  ");
    if (before == std::string::npos) before = labels[static_cast<size_t>(i)].size();
    // "No of entries " has 13 characters before the pair of blanks and starts in column 14, so its
    // value goes to 14 + 13 + 2 = 29, one blank behind the words.
    value_columns[static_cast<size_t>(i)] = starts[static_cast<size_t>(i)] + static_cast<int>(before) + 2;
  }

  // Frame.
  const auto& b3 = cb.box3_chars;
  // Builds one horizontal line of the grid: the left character, each column filled to its width, a
  // divider between columns and the right character. Widths 12 and 37 give 1 + 12 + 1 + 37 + 1 =
  // 52 characters.
  auto rule = [&](const std::string& first, const std::string& fill, const std::string& between, const std::string& last) {
    std::string t = first;
    for (int k = 0; k < H; ++k) {
      for (int i = 0; i < widths[static_cast<size_t>(k)]; ++i) t += fill;
      t += k + 1 < H ? between : last;
    }
    return t;
  };
  const int col = left + 1;
  s.color(cb.colour_frame, cb.colour_background);
  put(s, top_row, col, rule(cb.box_top_left, cb.box_horizontal, b3[3], cb.box_top_right));
  // Headings, each centred in its column in the bar colours.
  s.locate(top_row + 1, col);
  s.print(cb.box_vertical);
  for (int k = 0; k < H; ++k) {
    const int w = widths[static_cast<size_t>(k)];
    std::string h = headings[static_cast<size_t>(k)];
    // A heading shorter than half its column is spaced out. "Description", 11 characters in 37,
    // becomes 21 and gets a margin of 8; "Product line", 12 in 12, stays as it is.
    if (static_cast<double>(h.size()) < w / 2.0) {
      std::string spaced;
      for (size_t i = 0; i < h.size(); ++i) {
        if (i > 0) spaced += ' ';
        spaced += h[i];
      }
      h = spaced;
    }
    const int margin = std::max(0, round_even((w - static_cast<double>(h.size())) / 2));
    std::string cell = std::string(static_cast<size_t>(margin), ' ') + h;
    // Pads or cuts the cell to exactly the column width, so the dividers line up with those of the
    // other rows.
    cell.resize(static_cast<size_t>(std::max(w, 0)), ' ');
    s.color(cb.colour_bar_fg, cb.colour_bar_bg);
    s.print(cell);
    s.color(cb.colour_frame, cb.colour_background);
    s.print(k + 1 < H ? b3[0] : cb.box_vertical);
  }
  put(s, top_row + 2, col, rule(cb.box_junctions[3], cb.box_horizontal, b3[7], cb.box_junctions[1]));
  const std::string body = rule(cb.box_vertical, " ", b3[0], cb.box_vertical);
  // With top_row 2 and 18 body rows this fills rows 5 to 22, and the bottom line follows on row
  // 23; kFirstBodyRow has to agree with that start.
  for (int y = top_row + 3; y <= top_row + 2 + body_rows; ++y) put(s, y, col, body);
  put(s, top_row + 3 + body_rows, col, rule(cb.box_bottom_left, cb.box_horizontal, b3[5], cb.box_bottom_right));
  // Leaves the text colours set for whatever the caller prints next.
  s.color(cb.colour_text, cb.colour_background);
}

}  // namespace cvx
