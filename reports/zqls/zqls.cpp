/*
 * Lets the user place eight label fields by line and column, look at the result and store it.
 * Setup drives the run in a fixed order: the files decide how many fields are shown, the grid
 * edits line_ and column_, and a final question decides whether they are saved. Those two arrays
 * are the shared state: the grid writes them, PreviewText turns them into text for PreviewLabel,
 * and save() puts them in the layout record. SYSPARAM is opened at the start under the same file
 * number that save() later locks and writes.
 */
#include "reports/zqls/zqls.h"

#include <cmath>
#include <cstdlib>

#include "formats/codec.h"
#include "formats/inventor.h"
#include "formats/label_layout.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/base/held_step.h"
#include "lib/base/screen_flush.h"
#include "lib/common.h"
#include "lib/frame/frame.h"
#include "lib/frame/program_registry.h"
#include "lib/mask.h"
#include "lib/screen/field_editor.h"
#include "lib/screen/option_window.h"
#include "lib/screen/screen_areas.h"

namespace cvx {

CVX_PROGRAM("ZQLS", run_zqls);

namespace zqls {

// The order here is also the order of the grid rows, of the cases in sample() and of the saved
// pairs, so an entry can't be moved alone. Bar Code has to stay last, because it is the one
// dropped when seven fields are shown. A line or column of 0 keeps a field off the preview.
const std::array<LabelField, 8> kLabelFields = {{
    {"Company Name", 0, 0, 30},
    {"Product Code", 1, 5, 12},
    {"Division", 0, 0, 2},
    {"Description", 6, 5, 35},
    {"List Price", 1, 20, 8},
    {"Unit of Measure", 0, 0, 2},
    {"Vendor's Product Code", 0, 0, 20},
    {"Bar Code", 0, 0, 20},
}};

namespace {

// One file number serves both files in turn, so INVENTOR is closed before SYSPARAM is opened.
constexpr int kSysparamFile = 2;
constexpr int kPreviewLines = 35;
constexpr int kMaxLine = 10;
constexpr int kMaxColumn = 80;
// Screen columns where the three-character values start, inside the boxes that begin at columns
// 33, 46 and 59.
constexpr int kLineColumn = 37, kColumnColumn = 50, kLengthColumn = 66;

// PreviewText cuts or pads these to the field's maximum length. The description has 36 characters
// against a maximum of 35, so its full stop is lost.
std::string sample(int i) {
  switch (i) {
    case 0: return "Northwind Cycle Shop";
    case 1: return "20-P-M-BLUE";
    case 2: return "HO";
    case 3: return "20 in men's pleasure bicycle - blue.";
    case 4: return "95.49";
    case 5: return "EA";
    case 6: return "BK-204";
    default: return std::string(static_cast<size_t>(kLabelFields[7].max_length), static_cast<char>(221));
  }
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

std::string word(const ContextBlock& cb) { return cb.country_code == "B" ? "Stock" : "Inventory"; }

class Setup {
 public:
  // Each run starts from the table's defaults, so a save without edits writes those defaults.
  explicit Setup(Run& r) : r_(r), cb_(r.cb) {
    for (size_t i = 0; i < 8; ++i) {
      line_[i] = kLabelFields[i].line;
      column_[i] = kLabelFields[i].column;
    }
  }

  // read_files has to come first, since it sets shown_, which the drawing and editing of the grid
  // depend on. Control leaves through leave_to_program, hence the noreturn.
  [[noreturn]] void run() {
    program_start(r_, StartSteps{"ZQLS"});
    read_files();
    draw_grid();
    edit_grid();
    after_grid();
    put(r_, 24, 1, std::string(79, ' '));
    leave_to_program(r_, "ZQTL",
                     cb_.country_code == "B" ? "Returning to stock utilities menu."
                                             : "Returning to inventory utilities menu.");
  }

 private:
  // Bar coding shares its header bytes with the serial grid's size, and is kept only under the
  // alias switch.
  void read_files() {
    FileTable& ft = r_.files();
    ft.open(kSysparamFile, DataFileName(cb_, "INVENTOR"), kItemRecordLength);
    const InventoryHeader h = decode_inventory_header(ft.read(kSysparamFile, 1));
    ft.close(kSysparamFile);
    // All three conditions are needed. With the serial grid on, the bar coding bytes hold
    // something else, so they are ignored whatever they contain.
    bar_coding_ = switch_on(h.vendor_code_alias_on) && !switch_on(h.serial_grid_on) &&
                  switch_on(stored_bar_coding_on(h));
    shown_ = bar_coding_ ? 8 : 7;

    ft.open(kSysparamFile, DataFileName(cb_, "SYSPARAM"), kLabelRecordLength);
    // In a file too short to reach the spare record nothing is read, and both carried values stay
    // 0.
    if (ft.records_in_file(kSysparamFile) >= kLabelSpareRecordNo) {
      ft.read(kSysparamFile, kLabelLayoutRecordNo);
      const std::string options = ft.read(kSysparamFile, kLabelOptionRecordNo);
      // Held until save() builds a new option record, which would otherwise lose them.
      option_a_ = codec::get_i16(options, kLabelOptionCarryOffsetA);
      option_b_ = codec::get_i16(options, kLabelOptionCarryOffsetB);
      ft.read(kSysparamFile, kLabelSpareRecordNo);
    }
  }

  // The line is 1 + 30 + 1 + 12 + 1 + 12 + 1 + 20 + 1 = 79 characters wide, which puts the
  // vertical bars at columns 1, 32, 45, 58 and 79. draw_grid uses the same columns for the other
  // rows.
  void frame_line(int row, const std::string& left, const std::string& mid, const std::string& right) {
    put(r_, row, 1,
        left + repeat(cb_.box_horizontal, 30) + mid + repeat(cb_.box_horizontal, 12) + mid +
            repeat(cb_.box_horizontal, 12) + mid + repeat(cb_.box_horizontal, 20) + right);
  }

  void draw_grid() {
    Screen& s = r_.scr();
    s.color(cb_.colour_text, cb_.colour_background);
    s.cls();
    s.color_fg(cb_.colour_input);
    put(r_, 2, 29, word(cb_) + " Label Set-up");
    s.color_fg(cb_.colour_frame);
    frame_line(3, cb_.box_top_left, cb_.box3_chars[3], cb_.box_top_right);
    frame_line(5, cb_.box_junctions[3], cb_.box3_chars[7], cb_.box_junctions[1]);
    // Field i sits on row i + 6, so seven fields fill rows 6 to 12 with the border on 13, and
    // eight push the border to 14.
    frame_line(shown_ + 6, cb_.box_bottom_left, cb_.box3_chars[5], cb_.box_bottom_right);
    for (int row = 4; row <= shown_ + 5; ++row) {
      // Row 5 already holds the divider under the headings.
      if (row == 5) continue;
      put(r_, row, 1, cb_.box_vertical);
      for (int col : {32, 45, 58}) put(r_, row, col, cb_.box3_chars[0]);
      put(r_, row, 79, cb_.box_vertical);
    }
    s.color_fg(cb_.colour_text);
    put(r_, 4, 2, "          Field Name          ");
    put(r_, 4, 33, "   Line #  ");
    put(r_, 4, 46, "  Column # ");
    put(r_, 4, 59, " Max. Print Length  ");
    for (int i = 0; i < shown_; ++i) {
      put(r_, i + 6, 2, "  " + PadRight(kLabelFields[static_cast<size_t>(i)].name, 28));
      show_value(i, kLineColumn, line_[static_cast<size_t>(i)]);
      show_value(i, kColumnColumn, column_[static_cast<size_t>(i)]);
      show_value(i, kLengthColumn, kLabelFields[static_cast<size_t>(i)].max_length);
    }
  }

  // Takes the field's index from 0. The mask keeps the value three characters wide, so a shorter
  // number overwrites all of a longer one.
  void show_value(int i, int col, int value) {
    r_.scr().color_fg(cb_.colour_text);
    put(r_, i + 6, col, FormatMask("###", value));
  }

  // Walks the cells with index (the field, from 1) and on_line (line or column cell). Enter goes
  // line, column, next field's line, which makes 16 steps for eight fields and 14 for seven. The
  // other movement keys change the field but stay in the same column of the grid.
  void edit_grid() {
    int index = 1;
    bool on_line = true;
    for (;;) {
      while (index <= shown_) {
        const size_t i = static_cast<size_t>(index - 1);
        // A reference into the array, so a refused value is stored too and comes up again for
        // correction.
        int& cell = on_line ? line_[i] : column_[i];
        const int col = on_line ? kLineColumn : kColumnColumn;
        EditFieldIn in;
        in.row = index + 5;
        in.column = col;
        in.length = 3;
        in.numeric = -1;
        in.exit_mode = -1;
        in.display_width = 3;
        in.value = std::to_string(cell);
        const EditFieldOut out = EditField(r_, in);
        // Text without a number reads as 0, so an emptied cell becomes 0. In the default rounding
        // mode a half goes to the even neighbour: 2.5 gives 2.
        cell = static_cast<int>(std::nearbyint(std::strtod(out.value.c_str(), nullptr)));
        show_value(index - 1, col, cell);
        if (cell < 0 || cell > (on_line ? kMaxLine : kMaxColumn)) {
          r_.kb().bell();
          continue;
        }
        const std::string& k = out.exit_key;
        if (k == cb_.key_up) {
          index = std::max(1, index - 1);
        } else if (k == cb_.key_down) {
          // Going down from the last field takes index past shown_, which ends the grid just as
          // the exit key does.
          ++index;
        } else if (k == cb_.key_first_field) {
          index = 1;
        } else if (k == cb_.key_last_field) {
          index = shown_;
        } else if (k.empty()) {
          if (on_line) {
            on_line = false;
          } else {
            on_line = true;
            ++index;
          }
        } else if (k == cb_.key_lookup) {
          preview();
          // The preview sets colours of its own. index and on_line are unchanged, so editing
          // resumes in the same cell.
          r_.scr().color(cb_.colour_text, cb_.colour_background);
        } else if (k == cb_.key_exit) {
          index = shown_ + 1;
        }
      }
      int column = 0;
      std::string answer;
      AskYesNo(r_, "Is the above correct", 24, column, -1, answer, 0);
      // Only "N" reopens the grid, at the first line cell and with the edits kept.
      if (answer != "N") return;
      index = 1;
      on_line = true;
    }
  }

  void preview() {
    // Stored in the option record by a later save; it stays 0 if the preview was never opened in
    // this run.
    preview_lines_ = 10;
    PreviewLabel(r_, word(cb_) + " Label Set-up", kPreviewLines, 80, PreviewText(line_, column_, shown_),
                 bar_code_type_);
  }

  void after_grid() {
    Screen& s = r_.scr();
    s.color(cb_.colour_text, cb_.colour_background);
    put(r_, 16, 5, "How many labels per row?");
    put(r_, 17, 5, "What is the length of the label (in lines)? ");
    put(r_, 18, 5, "What is the width of the label (in columns)? ");
    put(r_, 19, 5, "Type of label: ");
    if (bar_coding_) {
      PickOptionsIn in;
      in.row = 8;
      in.column = 30;
      in.title = "Bar-code Type";
      in.options = {"UPC Version A", "Code-39", "Interleaved 2 of 5", "Codabar"};
      in.count = static_cast<int>(in.options.size());
      in.choice = 1;
      const PickOptionsOut out = PickOptions(r_, in);
      // The choice counts from 1, so 3 shows options[2], "Interleaved 2 of 5". Any other result
      // leaves the type as it was.
      if (out.choice >= 1 && out.choice <= 4) {
        bar_code_type_ = out.choice;
        s.color(cb_.colour_text, cb_.colour_background);
        put(r_, 16, 31, in.options[static_cast<size_t>(out.choice - 1)]);
      }
    }
    int column = 0;
    std::string answer;
    AskYesNo(r_, "Save information to file", 24, column, -1, answer, 0);
    // Any answer but "Y" leaves both records untouched.
    if (answer == "Y") save();
  }

  // SaveLabelLayout.
  void save() {
    FileTable& ft = r_.files();
    // Held to the end of the method, so the two records are written under one lock. It waits while
    // another station holds the file.
    ScopedFileLock lock(r_, kSysparamFile);
    LabelLayoutRecord layout;
    // All eight pairs are written even when seven are shown; the hidden Bar Code then keeps its
    // defaults. The grid's limits of 10 and 80 fit the 16-bit fields.
    for (size_t i = 0; i < 8; ++i) {
      layout.label_line[i] = static_cast<int16_t>(line_[i]);
      layout.label_column[i] = static_cast<int16_t>(column_[i]);
    }
    LabelOptionRecord options;
    options.option_value_a = option_a_;
    options.option_value_b = option_b_;
    options.preview_lines = preview_lines_;
    // Declared after the lock, so it ends before the lock is released.
    HeldStep hold(r_);
    ft.write(kSysparamFile, kLabelLayoutRecordNo, encode(layout));
    ft.write(kSysparamFile, kLabelOptionRecordNo, encode(options));
  }

  Run& r_;
  ContextBlock& cb_;
  // Both arrays are indexed like kLabelFields and count from 1, with 0 for a field that is not
  // placed.
  std::array<int, 8> line_{};
  std::array<int, 8> column_{};
  bool bar_coding_ = false;
  // 8 exactly when bar_coding_ is set, otherwise 7.
  int shown_ = 7;
  int16_t option_a_ = 0, option_b_ = 0, preview_lines_ = 0;
  int bar_code_type_ = 1;
};

}  // namespace

std::vector<std::string> PreviewText(const std::array<int, 8>& lines, const std::array<int, 8>& columns,
                                     int shown_fields) {
  std::vector<std::string> text(kPreviewLines);
  for (int f = 0; f < shown_fields && f < 8; ++f) {
    const size_t i = static_cast<size_t>(f);
    // Skips unplaced fields, and lines that would index past the 35 strings. Columns have no upper
    // limit here; the string just grows.
    if (lines[i] <= 0 || columns[i] <= 0 || lines[i] > kPreviewLines) continue;
    std::string& line = text[static_cast<size_t>(lines[i] - 1)];
    const size_t at = static_cast<size_t>(columns[i] - 1);
    const std::string field = PadRight(sample(f), kLabelFields[i].max_length);
    if (line.size() < at) line.resize(at, ' ');
    line.replace(at, std::min(field.size(), line.size() - at), field);
  }
  return text;
}

void PreviewLabel(Run& r, const std::string& title, int lines, int width, const std::vector<std::string>& texts,
                  int /*bar_code_type*/) {
  const ContextBlock& cb = r.cb;
  Screen& s = r.scr();
  Clock& clock = r.st.clock();
  std::string saved;
  // The whole screen is kept here and put back at the end, so the caller need not redraw its grid.
  SaveScreenArea(r, 1, 1, 25, 80, saved);

  s.color(0, 7);
  s.cls();
  s.color(10, 1);
  put(r, 1, 1, repeat(cb.box_horizontal, 80));
  const std::string t = " " + title + " ";
  s.color_fg(14);
  // Centres the title: 24 characters with its blanks give (80 - 24) / 2 + 1 = column 29.
  put(r, 1, (80 - static_cast<int>(t.size())) / 2 + 1, t);
  s.color(0, 7);
  put(r, 25, 30, "Press <Esc> to exit");
  s.color(0, 3);
  put(r, 24, 1, std::string(80, ' '));
  put(r, 24, 5, "Row:  ");
  put(r, 24, 25, "Column:   ");

  // Rounds up to whole tens: width 81 gives 90 / 10 = 9. Up to 80, eight tens fill the screen.
  const int tens = width > 80 ? (width + 9) / 10 : 8;
  std::string ruler1, ruler2;
  for (int k = 1; k <= tens; ++k) {
    ruler1 += std::string(9, ' ') + std::to_string(k);
    ruler2 += "1234567890";
  }
  // Cuts 80 characters from a 1-based offset and pads with blanks, so that each redraw covers all
  // of the old row. An offset past the end gives a blank row.
  auto window = [](const std::string& text, int offset) {
    std::string out = static_cast<size_t>(offset - 1) < text.size() ? text.substr(static_cast<size_t>(offset - 1)) : "";
    out.resize(80, ' ');
    return out;
  };
  auto line_text = [&](int n) {
    return n >= 1 && n <= static_cast<int>(texts.size()) ? texts[static_cast<size_t>(n - 1)] : std::string();
  };

  // hoff and voff are the text column and line at the top left, and crow is the cursor's screen
  // row, 4 to 23. The cursor's text line is voff + crow - 4: at voff 16 and crow 23 it is 35.
  int hoff = 1, voff = 1, crow = 4;
  auto draw = [&] {
    s.color(7, 0);
    put(r, 2, 1, window(ruler1, hoff));
    put(r, 3, 1, window(ruler2, hoff));
    s.color(0, 7);
    for (int row = 4; row <= 23; ++row) put(r, row, 1, window(line_text(voff + row - 4), hoff));
  };
  bool mark = false;
  // Draws the cursor over the first cell of its row, or writes the text's own character back
  // there.
  auto show_mark = [&](bool on) {
    mark = on;
    if (on) {
      s.color(4, 7);
      put(r, crow, 1, cb.box3_chars[2]);
    } else {
      s.color(0, 7);
      put(r, crow, 1, window(line_text(voff + crow - 4), hoff).substr(0, 1));
    }
  };
  draw();
  show_mark(true);
  double next = clock.monotonic_seconds() + 0.25;
  for (;;) {
    std::optional<std::string> key = r.kb().poll_key();
    if (!key) {
      const double now = clock.monotonic_seconds();
      // Toggles every quarter second. The second test covers a clock that jumps back: with next at
      // 100.25, a reading of 99.2 toggles at once instead of freezing the blink until 100.25.
      if (now >= next || now < next - 1) {
        show_mark(!mark);
        next = now + 0.25;
      }
      // The loop only polls, so the screen is flushed by hand before each pause.
      flush_screen_now(r);
      clock.pause_ms(50);
      continue;
    }
    const std::string& k = *key;
    const int current = voff + crow - 4;
    if (k == "\x1b" || k == cb.key_exit) break;
    show_mark(false);
    // The window scrolls only when the cursor is at its edge. Since current is above 1, voff can't
    // fall below 1 here.
    if (k == cb.key_up && current > 1) {
      if (crow == 4) --voff;
      else --crow;
    } else if (k == cb.key_down && current < lines) {
      if (crow == 23) ++voff;
      else ++crow;
    } else if (k == cb.key_right && 80 + hoff - 1 < width) {
      ++hoff;
    } else if (k == cb.key_left && hoff > 1) {
      --hoff;
    } else if (k == cb.key_first_field) {
      hoff = 1;
      voff = 1;
      crow = 4;
    }
    draw();
    show_mark(true);
    // Restarts the blink, so the cursor stays visible for a full interval after a key.
    next = clock.monotonic_seconds() + 0.25;
  }
  RestoreScreenArea(r, 1, 1, saved);
}

}  // namespace zqls

// Setup keeps references to r and cb, so both must outlive its run.
void run_zqls(ContextBlock& cb, Station& st) {
  Run r(cb, st, "ZQLS");
  zqls::Setup(r).run();
}

}  // namespace cvx
