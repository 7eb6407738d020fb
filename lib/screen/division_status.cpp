/*
 * Shows the stock figures of one product in all its divisions, in a framed window with totals.
 * CollectDivisionRecords finds the product's item records through the sorted index, and
 * ShowDivisionStatus reads them page by page, formats them with status_columns and waits for a key
 * after each page. Sums are taken from the texts as displayed, not from the stored quantities. The
 * window changes the context block's background colour while it is up and restores colour and
 * screen at the end.
 */
#include "lib/screen/division_status.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "formats/codec.h"
#include "formats/index.h"
#include "formats/inventor.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/item_history.h"
#include "lib/data/item_records.h"
#include "lib/screen/screen_areas.h"

namespace cvx {

namespace {

// Two blanks, the division's two characters, five columns of a blank and twelve characters, and
// two blanks: 2 + 2 + 5 * 13 + 2 = 71. The heading and each line must keep to this width or the
// frame's right side shifts.
constexpr int kInnerWidth = 71;
constexpr int kLeftColumn = 3;
constexpr int kRightColumn = kLeftColumn + kInnerWidth + 1;  // 75
constexpr int kShadowColumn = kRightColumn + 1;               // 76
constexpr int kColumnWidth = 12;
constexpr int kShade = 176;
const std::string kHeading = "  Dv     In stock    Committed   Back order    Available     On order  ";

std::string repeat(const std::string& unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

void put(Screen& s, int row, int col, const std::string& text, int fg, int bg) {
  s.color(fg, bg);
  s.locate(row, col);
  s.print(text);
}

std::string code_of_entry(Run& r, int index_file, int32_t record) {
  return codec::get_text(r.files().read(index_file, record), 0, kIndexCodeKeyLength);
}

// The value of a number text; a blank text is 0.
float value_of(const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }

std::string column_text(float v) { return RightJustify(NumberText(v, 7), kColumnWidth); }

// The five columns of a division: in stock, committed, back order, available, on order.
std::array<std::string, 5> status_columns(const ItemRecord& it) {
  std::array<std::string, 5> c;
  // The two quantities are rounded separately and then added.
  c[0] = column_text(RoundSingleField(it.qty_1, 5) + RoundSingleField(it.qty_2, 5));
  c[1] = column_text(RoundSingleField(it.qty_committed, 5));
  c[2] = column_text(RoundSingleField(it.qty_back_ordered, 5));
  // From the texts as shown, so that a line always adds up on the screen.
  c[3] = column_text(value_of(c[0]) - value_of(c[1]) - value_of(c[2]));
  c[4] = column_text(RoundSingleField(it.qty_on_order, 5));
  return c;
}

}  // namespace

// Returns the record numbers in index order, one for each division. The index entries must be
// sorted by code, because the first one is found by halving the range.
std::vector<int16_t> CollectDivisionRecords(Run& r, int index_file, int item_file, const std::string& product_code) {
  std::vector<int16_t> out;
  FileTable& f = r.files();
  const std::string key = PadRight(product_code, static_cast<int>(kIndexCodeKeyLength));
  // The count as it stands now: the records after it are what a shuffle left behind.
  const int32_t count = f.checked_count(index_file, FileTable::CountRule::AtMost);
  // The first entry of the key in the sorted entries 2 .. count + 1.
  int32_t lo = 2, hi = count + 2;
  // Ends with lo on the first entry not below the key. If all entries are below it, lo is count +
  // 2 and the collecting loop does not run.
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (code_of_entry(r, index_file, mid) < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  // Serves as the upper limit for record numbers, tested before an item is read.
  const int32_t items_on_file = f.records_in_file(item_file);
  std::string last_division;
  bool any = false;
  for (int32_t k = lo; k <= count + 1 && static_cast<int>(out.size()) < kDivisionStatusCapacity; ++k) {
    const IndexEntry e = decode_index_entry(f.read(index_file, k));
    if (e.key_code != key) break;
    // Dead entries have a negative record number. Equal divisions stand next to each other, so
    // comparing with the last one taken is enough; a skipped entry does not change last_division,
    // and a later live one for the same division still counts. The flag lets a first entry with an
    // empty division through.
    if (e.item_record <= 0 || (any && e.key_division == last_division)) continue;
    if (e.item_record > items_on_file)
      StopOnDamagedFile(r, index_file, "entry " + std::to_string(k - 1) + " points past INVENTOR's records");
    // The item record has the last word: an entry whose item now carries another code is left out.
    if (ReadItem(r, item_file, e.item_record).product_code != key) continue;
    out.push_back(e.item_record);
    last_division = e.key_division;
    any = true;
  }
  return out;
}

// item_record is changed as the lines are built and ends as the record of the last division
// displayed; with no divisions found it keeps its value.
void ShowDivisionStatus(Run& r, int16_t& item_record, int index_file, int item_file) {
  ContextBlock& cb = r.cb;
  Screen& s = r.scr();
  const int16_t saved_background = cb.colour_background;
  cb.colour_background = 8;
  const int bg = cb.colour_background;

  const ItemRecord shown = ReadItem(r, item_file, item_record);
  const std::vector<int16_t> divisions = CollectDivisionRecords(r, index_file, item_file, shown.product_code);
  const int n = static_cast<int>(divisions.size());
  const int lines = std::min(n, kDivisionStatusLinesPerPage);
  // Rounds up, and gives one page even when n is 0, so the frame and the wait for a key still
  // come.
  const int pages = n <= kDivisionStatusLinesPerPage ? 1 : (n + kDivisionStatusLinesPerPage - 1) / kDivisionStatusLinesPerPage;
  // The window grows upwards: its bottom edge is at top + lines + 5 = 21 for any number of lines,
  // and the shadow below it on row 22.
  const int top = 16 - lines;

  std::string saved;
  SaveScreenArea(r, top, kLeftColumn, 23, kShadowColumn, saved);

  const std::string& v = cb.box_vertical;
  const std::string hline = repeat(cb.box_horizontal, kInnerWidth);
  const std::string single = repeat(cb.box3_chars[1], kInnerWidth);
  put(s, top, kLeftColumn, cb.box_top_left + hline + cb.box_top_right, cb.colour_message, bg);
  put(s, top + 1, kLeftColumn, v, cb.colour_message, bg);
  put(s, top + 1, kLeftColumn + 1, kHeading, cb.colour_bar_fg, cb.colour_bar_bg);
  put(s, top + 1, kRightColumn, v, cb.colour_message, bg);
  put(s, top + 2, kLeftColumn, cb.box3_chars[6] + single + cb.box3_chars[4], cb.colour_message, bg);
  put(s, top + lines + 3, kLeftColumn, v + single + v, cb.colour_message, bg);
  put(s, top + lines + 5, kLeftColumn, cb.box_bottom_left + hline + cb.box_bottom_right, cb.colour_message, bg);
  const std::string shade(1, static_cast<char>(kShade));
  for (int row = top + 1; row <= top + lines + 5; ++row) put(s, row, kShadowColumn, shade, cb.colour_message, 0);
  put(s, top + lines + 6, kLeftColumn + 1, repeat(shade, kShadowColumn - kLeftColumn), cb.colour_message, 0);

  auto framed = [&](int row, const std::string& text) {
    put(s, row, kLeftColumn, v, cb.colour_message, bg);
    put(s, row, kLeftColumn + 1, text, cb.colour_text, bg);
    put(s, row, kRightColumn, v, cb.colour_message, bg);
  };

  std::array<std::string, 5> totals;
  // Blank texts count as 0 in value_of, so the first addition needs no special case.
  totals.fill(std::string(kColumnWidth, ' '));
  for (int page = 1; page <= pages; ++page) {
    for (int i = 1; i <= lines; ++i) {
      const int element = (page - 1) * kDivisionStatusLinesPerPage + i;
      std::string line(kInnerWidth, ' ');
      // Past the last division the line stays blank, which wipes what the page before left in that
      // row.
      if (element <= n) {
        item_record = divisions[static_cast<size_t>(element - 1)];
        const ItemRecord it = ReadItem(r, item_file, item_record);
        const std::array<std::string, 5> c = status_columns(it);
        line = "  " + PadRight(it.division, 2);
        for (size_t k = 0; k < c.size(); ++k) {
          line += " " + c[k];
          // The totals are not reset between pages, so each page shows the sum up to and including
          // its own lines.
          totals[k] = column_text(value_of(totals[k]) + value_of(c[k]));
        }
        line += "  ";
      }
      framed(top + 2 + i, line);
    }
    if (page < pages) {
      put(s, 24, 1, std::string(79, ' '), cb.colour_foreground, saved_background);
      s.color_bg(saved_background);
      s.locate(24, 1);
      s.print(CenteredText(r, "Press <PgDn> for next page."));
    }
    // "Total" over the blanks, the division and the first column's leading blank.
    std::string total_line = "Total" + totals[0];
    // "Total" and the first column take 17 characters, as the division and first column do in a
    // line above, so the other four columns stay aligned.
    for (size_t k = 1; k < totals.size(); ++k) total_line += " " + totals[k];
    framed(top + lines + 4, total_line + "  ");

    s.locate(24, 1);
    s.color(bg, bg);
    // Takes a key that is already waiting, and otherwise waits for one.
    std::optional<std::string> key = r.kb().poll_key();
    if (!key) key = r.kb().read_key();
    put(s, 24, 1, std::string(79, ' '), cb.colour_foreground, saved_background);
    // Other keys go on to the next page, or close the window after the last one.
    if (*key == key::kEsc || *key == cb.key_exit) break;
  }

  // Must come before the final colour call, which takes its background from this field.
  cb.colour_background = saved_background;
  RestoreScreenArea(r, top, kLeftColumn, saved);
  s.color(cb.colour_text, cb.colour_background);
}

}  // namespace cvx
