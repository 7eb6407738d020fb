// The price list's field window: which of the seven optional fields are printed, kept to a line
// of 132 characters.
#include "lib/base/messages.h"
#include "lib/base/run.h"
#include "lib/mask.h"
#include "lib/screen/field_editor.h"
#include "lib/screen/screen_areas.h"
#include "reports/zqre/zqre.h"

namespace cvx::zqre {

namespace {

constexpr int kTop = 5, kBottom = 22, kLeft = 39, kRight = 80;
constexpr int kTableLeft = 41, kTableTop = 7, kTableJunction = 9, kTableBottom = 19;
constexpr int kColumnWidths[3] = {20, 8, 5};
constexpr int kWidthColumn = 66, kYesColumn = 73, kTotalRow = 20, kTotalColumn = 65;

// From the third name on, the order must match the fields in PriceListFields: name i stands in row
// 10 + i and flag i, counted from 1, in row 11 + i. The first two are always printed and have no
// flag.
const char* const kFieldNames[9] = {"Product Code",  "Description",   "List Price",
                                    "Price Break 1", "Price Break 2", "Price Break 3",
                                    "Price Break 4", "Available Stock", "Quantity On order"};

std::string repeat(const std::string& piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

void put(Screen& s, int row, int column, const std::string& text) {
  s.locate(row, column);
  s.print(text);
}

// A key code that is not set is empty and must not match, or leaving a field with an empty exit
// key would count as that key.
bool is(const std::string& k, const std::string& code) { return !code.empty() && k == code; }

}  // namespace

// Depends on break_quantities, so it has to run after that is answered and before PriceLineWidth
// is asked.
void SetPriceFieldWidths(PriceListFields& f) {
  f.widths[0] = 11;
  for (int i = 1; i <= 4; ++i) f.widths[static_cast<size_t>(i)] = f.break_quantities ? 17 : 9;
  f.widths[5] = 8;
  f.widths[6] = 8;
}

// Each selected field costs one column more than its width. All seven add 12 + 4 * 18 + 9 + 9 =
// 102 to the base with break quantities, and 12 + 4 * 10 + 9 + 9 = 70 without.
int PriceLineWidth(const PriceListFields& f) {
  int total = kPriceLineBase;
  for (size_t i = 0; i < f.selected.size(); ++i)
    if (f.selected[i]) total += f.widths[i] + 1;
  return total;
}

// Puts the choices straight into sel.price_fields and tells the caller through key how it ended:
// empty when confirmed, key_exit when abandoned. Both ways out restore the colours and the saved
// screen area.
void InventoryReports::ask_price_fields() {
  Screen& s = r.scr();
  std::string saved;
  // Must come before the first output, since it is what RestoreScreenArea puts back at the end.
  SaveScreenArea(r, kTop, kLeft, kBottom, kRight, saved);
  const int fg = cb.colour_display == 0 ? 7 : 4;
  const int bg = cb.colour_display == 0 ? 0 : cb.colour_bar_fg;
  s.color(fg, bg);

  // The outer frame: the corners and 39 lines between them, so that it closes at column 79.
  const auto& b2 = cb.box2_chars;
  const auto& b3 = cb.box3_chars;
  put(s, kTop, kLeft, b2[0] + repeat(b3[1], 39) + b2[1]);
  for (int row = kTop + 1; row < kBottom; ++row) {
    put(s, row, kLeft, b3[0] + std::string(39, ' ') + b3[0]);
  }
  put(s, kBottom, kLeft, b2[2] + repeat(b3[1], 39) + b2[3]);

  // The table: three columns of 20, 8 and 5 characters.
  auto table_line = [&](const std::string& left, const std::string& line, const std::string& cross,
                        const std::string& right) {
    return left + repeat(line, kColumnWidths[0]) + cross + repeat(line, kColumnWidths[1]) + cross +
           repeat(line, kColumnWidths[2]) + right;
  };
  const std::string& h = cb.box_horizontal;
  put(s, kTableTop, kTableLeft, table_line(cb.box_top_left, h, b3[3], cb.box_top_right));
  put(s, kTableJunction, kTableLeft, table_line(cb.box_junctions[3], h, b3[7], cb.box_junctions[1]));
  put(s, kTableBottom, kTableLeft, table_line(cb.box_bottom_left, h, b3[5], cb.box_bottom_right));
  for (int row = kTableTop + 1; row < kTableBottom; ++row) {
    // This row already holds the line under the headings; drawing plain sides here would wipe it
    // out.
    if (row == kTableJunction) continue;
    put(s, row, kTableLeft,
        table_line(cb.box_vertical, " ", b3[0], cb.box_vertical));
  }

  s.color_fg(cb.colour_text);
  for (int i = 0; i < 9; ++i) put(s, 10 + i, 43, kFieldNames[i]);
  put(s, 10, kWidthColumn, FormatMask("##", 12));
  put(s, 10, kYesColumn, "Yes");
  put(s, 11, kWidthColumn, FormatMask("##", 35));
  put(s, 11, kYesColumn, "Yes");
  s.color(cb.colour_bar_fg, cb.colour_bar_bg);
  put(s, 6, 42, " Select which fields to print ");
  put(s, 8, 42, "     F i e l d      ");
  put(s, 8, 63, " Length ");
  put(s, 8, 72, " Y/N ");
  put(s, kTotalRow, 42, " Max: 132 ");
  // The number stands in columns 65 to 67, exactly where show_total later prints over it.
  put(s, kTotalRow, 57, " Total:  48 ");
  s.color(fg, bg);

  PriceListFields& f = sel.price_fields;
  // Every call starts with no optional field selected; an earlier choice is not kept.
  f.selected.fill(false);
  f.widths.fill(0);
  std::string answer;
  int column = 41;
  // Asked first because the answer sets the widths of the four price breaks, and with them how
  // many fields fit. Any answer but "Y" means without quantities.
  AskYesNo(r, "Print break quantities", 21, column, -1, answer, 0);
  f.break_quantities = answer == "Y";

  auto show_total = [&] {
    const int total = PriceLineWidth(f);
    if (total > kMaxPriceLine) return;
    s.color(cb.colour_bar_fg, cb.colour_bar_bg);
    put(s, kTotalRow, kTotalColumn, FormatMask("###", total));
    s.color(fg, bg);
  };
  auto show_flag = [&](int i) {
    s.color_fg(cb.colour_text);
    put(s, 11 + i, kYesColumn, f.selected[static_cast<size_t>(i - 1)] ? "Yes" : "No ");
  };

  key.clear();
  // One pass goes through the fields and then asks for confirmation. Another pass starts at the
  // first field again but keeps the flags set so far.
  for (;;) {
    SetPriceFieldWidths(f);
    for (int i = 1; i <= kPriceFields; ++i) {
      s.color_fg(cb.colour_text);
      put(s, 11 + i, kWidthColumn, FormatMask("##", f.widths[static_cast<size_t>(i - 1)]));
      show_flag(i);
    }
    show_total();

    int i = 1;
    while (i <= kPriceFields) {
      // A reference, so that a change is seen at once by PriceLineWidth and the two display
      // helpers.
      bool& flag = f.selected[static_cast<size_t>(i - 1)];
      const std::string was = flag ? "Y" : "N";
      EditFieldIn in;
      in.row = 11 + i;
      in.column = kYesColumn;
      in.length = 1;
      in.yes_no = -1;
      in.exit_mode = -1;
      in.display_width = 3;
      in.value = was;
      const EditFieldOut out = EditField(r, in);
      const std::string k = out.exit_key;
      // An emptied field keeps its old answer. Only the first character counts.
      const std::string now = out.value.empty() ? was : out.value.substr(0, 1);
      if (now != was) {
        flag = now == "Y";
        // The flag is set first so that the width includes the new field, and taken back if that
        // is too wide. Counted from the 48 shown at the start, the list price and four breaks with
        // quantities make 48 + 12 + 72 = 132, which still fits; a stock field after them does not.
        if (PriceLineWidth(f) > kMaxPriceLine) {
          // The line would pass 132 characters: the field stays off and is asked again.
          r.kb().bell();
          flag = false;
          show_flag(i);
          // Skips the key handling below, so the key that ended the refused field has no effect,
          // not even the exit key.
          continue;
        }
        show_total();
      }
      show_flag(i);
      // Leaves without the closing question. The flags set so far remain in sel.price_fields, so
      // the caller has to look at key before using them.
      if (is(k, cb.key_exit)) {
        key = cb.key_exit;
        s.color(cb.colour_text, cb.colour_background);
        RestoreScreenArea(r, kTop, kLeft, saved);
        return;
      }
      // Up stops at the first field, while Down or no key on the last one ends the loop and leads
      // to the question. A key not named here leaves i alone and the same field is asked again.
      if (is(k, cb.key_up)) i = std::max(i - 1, 1);
      else if (k.empty() || is(k, cb.key_down)) ++i;
      else if (is(k, cb.key_first_field)) i = 1;
      else if (is(k, cb.key_last_field)) i = kPriceFields;
    }
    column = 46;
    AskYesNo(r, "Is the above correct", 21, column, -1, answer, 0);
    if (answer == "Y") break;
  }
  s.color(cb.colour_text, cb.colour_background);
  RestoreScreenArea(r, kTop, kLeft, saved);
}

}  // namespace cvx::zqre
