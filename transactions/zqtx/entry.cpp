/*
 * Runs the line grid of a stock transaction: the user picks one of seven movement types, fills in
 * lines, and saves or drops them together. movement_cycle takes the type, resets the shared state
 * and hands over to enter_lines, which leads the cursor through fields 1 to 6 by edit_field and
 * acts on the keys. The line being edited lives in cur_ and reaches table_ once its sixth field is
 * done. read_item, called from the code field, sets the item figures that the later fields
 * calculate with, so that field has to come first. Posting is left to SaveTransaction, called on
 * exit.
 */
#include "transactions/zqtx/entry.h"

#include "transactions/zqtx/code_field.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "formats/codec.h"
#include "formats/index.h"
#include "lib/common.h"
#include "lib/screen/code_entry.h"
#include "lib/screen/field_editor.h"
#include "lib/mask.h"
#include "lib/base/messages.h"
#include "lib/screen/option_window.h"
#include "lib/data/product_index.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/data/item_records.h"

namespace cvx::zqtx {

namespace {

constexpr int kIndexFile = 2;
constexpr int kInventoryFile = 4;
constexpr int kOverflowFile = 3;  // only to finish a shuffle cut short
constexpr int kFirstGridRow = 5;

const char* const kTypeNames[] = {"Sales",        "Return Sales",   "Receive Stock", "Return To Stock",
                                  "Remove Stock", "Transfer Stock", "On Order"};

// The six line fields (row: the line's grid row).
const FieldDescriptor kFields[] = {
    {0, 2, 12, -1, 0, 0, 0, -1, 35, "", ""},
    {0, 2, 35, -1, 0, 0, 0, -1, 35, "", ""},
    {0, 39, 7, 0, -1, 0, 0, 0, 7, "S", "#######"},
    {0, 49, 2, -1, 0, 0, 0, 0, 2, "", ""},
    {0, 55, 10, 0, -1, 0, 0, 0, 10, "D", "#######.##"},
    {0, 68, 10, 0, -1, 0, 0, 0, 10, "D", "#######.##"},
};
const char* const kHelp[] = {"Enter product code", "", "Enter desired quantity", "Enter unit of measure",
                             "Enter price/cost of item", ""};

// Grid bars and status-box bars.
const int kGridBars[] = {1, 37, 47, 53, 66, 79};
// Neighbouring bars bound the status cells, so clear_item_figures takes its cell widths from this
// list; the columns in show_item_figures must stay between the same bars.
const int kBoxBars[] = {1, 16, 22, 32, 42, 52, 62, 79};

double round4(double x) { return RoundDouble(x, 4); }

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// True if v times scale is an integer within a small tolerance, since a decimal fraction is seldom
// exact in binary. With scale 100 it asks for at most two decimals: 2.25 gives 225 and passes,
// 1.125 gives 112.5 and fails.
bool whole(double v, double scale) {
  const double x = v * scale;
  return std::fabs(x - std::round(x)) < 1e-6;
}

// strtod gives 0 for text without a number, so an emptied field reads as zero and the caller's
// range check decides whether that is allowed.
double value_of(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// A number rounded to 4 places as text, right-justified in width or cut to it.
std::string fitted_number(double v, int width) {
  // Text that is too long is cut on the right, so the leading digits stay and the last decimals
  // are lost.
  std::string t = DoubleToText5(round4(v), 20);
  if (static_cast<int>(t.size()) > width) return t.substr(0, static_cast<size_t>(width));
  return RightJustify(t, width);
}

}  // namespace

int PageCount(int line_count) { return line_count < kGridRows ? 1 : (line_count - kGridRows) / 13 + 2; }

// Picks the shortest form that loses nothing: no decimals for whole numbers, two if they suffice,
// otherwise up to four fitted into the 7 columns. Negative values, which an On Order line may
// have, take a mask with a sign place.
std::string QuantityText(double v) {
  v = round4(v);
  if (whole(v, 1)) return FormatMask(v < 0 ? "+######" : "#######", v);
  if (whole(v, 100)) return FormatMask(v < 0 ? "+###.##" : "####.##", v);
  return fitted_number(v, 7);
}

// A zero amount is shown as blanks over the full 10 columns, so that it also wipes the amount
// printed there before.
std::string AmountText(double v) {
  v = round4(v);
  if (v == 0) return std::string(10, ' ');
  if (whole(v, 100)) return FormatMask("#######.##", v);
  return fitted_number(v, 10);
}

// One slot more than the line limit: slot 0 stays unused, so line n is table_[n] without an
// offset.
Entry::Entry(Run& r) : r_(r), table_(kMaxLines + 1) {}

void Entry::clear_row(int row) {
  Screen& s = r_.scr();
  s.locate(row, 1);
  s.print(std::string(79, ' '));
}

void Entry::draw_screen() {
  ContextBlock& cb = r_.cb;
  Screen& s = r_.scr();
  s.color(cb.colour_frame, cb.colour_background);
  // Builds a frame line of 79 columns: the corner pieces at the first and last bar, a junction at
  // the bars between, fill elsewhere. Each piece is cut to one character and an empty one becomes
  // a space, so odd box settings cannot shift the columns.
  auto frame_row = [&](int row, const std::string& left, const std::string& fill, const std::string& junction,
                       const std::string& right, const int* bars, size_t n) {
    std::string line;
    for (int c = 1; c <= 79; ++c) {
      std::string piece = fill;
      if (c == bars[0]) piece = left;
      else if (c == bars[n - 1]) piece = right;
      else if (std::find(bars, bars + n, c) != bars + n) piece = junction;
      line += piece.empty() ? " " : piece.substr(0, 1);
    }
    s.locate(row, 1);
    s.print(line);
  };
  const std::string& v = cb.box_vertical;
  const std::string& h = cb.box_horizontal;
  frame_row(2, cb.box_top_left, h, cb.box_junctions[0], cb.box_top_right, kGridBars, 6);
  frame_row(3, v, " ", v, v, kGridBars, 6);
  frame_row(4, cb.box_junctions[3], h, cb.box_junctions[4], cb.box_junctions[1], kGridBars, 6);
  for (int row = 5; row <= 18; ++row) frame_row(row, v, " ", v, v, kGridBars, 6);
  frame_row(19, cb.box_bottom_left, h, cb.box_junctions[2], cb.box_bottom_right, kGridBars, 6);
  frame_row(22, cb.box_top_left, h, cb.box_junctions[0], cb.box_top_right, kBoxBars, 8);
  frame_row(23, v, " ", v, v, kBoxBars, 8);
  frame_row(24, v, " ", v, v, kBoxBars, 8);
  frame_row(25, cb.box_bottom_left, h, cb.box_junctions[2], cb.box_bottom_right, kBoxBars, 8);

  s.color(cb.colour_bar_fg, cb.colour_bar_bg);
  s.locate(1, 1);
  s.print(std::string(80, ' '));
  s.locate(1, 1);
  s.print(" Division: " + PadRight(cb.division, 2) + " ");
  if (cb.country_code == "B") {
    s.locate(1, 55);
    s.print(" Stock Transaction Entry ");
  } else {
    s.locate(1, 51);
    s.print(" Inventory Transaction Entry ");
  }
  const std::pair<int, const char*> grid_heads[] = {{2, "     Product Code / Description    "},
                                                    {38, "   Qty   "},
                                                    {48, " U/M "},
                                                    {54, " Price/Cost "},
                                                    {67, " Extension  "}};
  for (const auto& [col, text] : grid_heads) {
    s.locate(3, col);
    s.print(text);
  }
  const std::pair<int, const char*> box_heads[] = {{2, " Product Code "}, {17, " UOM "},      {23, " On Hand "},
                                                   {33, " Commit. "},      {43, " Backod. "}, {53, " On Ord. "},
                                                   {63, " Vend Prod Code "}};
  for (const auto& [col, text] : box_heads) {
    s.locate(23, col);
    s.print(text);
  }
  s.color(cb.colour_text, cb.colour_background);
}

// Loops over whole transactions: after enter_lines returns, saved or not, the type is asked for
// again. A choice outside 1 to 7 ends the loop.
void Entry::movement_cycle() {
  ContextBlock& cb = r_.cb;
  Screen& s = r_.scr();
  for (;;) {
    PickOptionsIn in;
    in.title = "Transaction";
    in.count = 7;
    in.options.assign(std::begin(kTypeNames), std::end(kTypeNames));
    in.answer = "";
    in.choice = 0;
    const PickOptionsOut out = PickOptions(r_, in);
    s.color(cb.colour_bar_fg, cb.colour_bar_bg);
    s.locate(1, 18);
    s.print("Trans: ");
    if (out.choice < 1 || out.choice > 7) {
      s.print(std::string(20, ' '));
      s.color(cb.colour_text, cb.colour_background);
      return;
    }
    s.color(cb.colour_text, cb.colour_background);
    if (out.choice == kTransferStock) {
      // The distinct division codes, not the division records (which count profit centres too).
      const char* refusal = divisions.size() < 2 ? "Only one division exists."
                            : cb.central_warehouse == "Y" ? "You have a central warehouse."
                                                          : nullptr;
      if (refusal) {
        r_.kb().bell();
        ShowMessageAndWait(r_, refusal, 20, cb.colour_text);
        continue;
      }
    }
    type_ = out.choice;
    s.color(cb.colour_bar_fg, cb.colour_bar_bg);
    s.locate(1, 25);
    s.print(PadRight(kTypeNames[type_ - 1], 20));
    s.locate(3, 54);
    // The comparison holds for types 1 and 2, the two sales movements; the others work with costs,
    // so the column head changes with the type.
    s.print(type_ <= kReceiveStock - 1 ? " P r i c e  " : "  C o s t   ");
    s.locate(3, 48);
    s.print(type_ == kTransferStock ? "Xfer " : " U/M ");
    s.color(cb.colour_text, cb.colour_background);

    // All slots are cleared, not just the used ones, because a line past count_ is taken as blank
    // and the previous transaction must not show through.
    for (int k = 0; k <= kMaxLines; ++k) table_[static_cast<size_t>(k)] = TransactionLine{};
    count_ = 0;
    line_ = 1;
    page_ = 1;
    pages_ = 1;
    work.count = 0;  // the work file's old records are overwritten
    cur_ = TransactionLine{};
    for (int row = 1; row <= kGridRows; ++row) draw_row(row, TransactionLine{});
    // Sales, sales returns and receipts let the price be typed. For returns to stock and transfers
    // read_item decides again for the item at hand; for removals and On Order lines the calculated
    // cost stands.
    price_enterable_ = type_ <= kReceiveStock;
    enter_lines();
  }
}

// Prints a line on a grid row counted from 1, so row 1 is screen row 5. The description takes the
// place of the code if there is one. An empty line blanks the cells one by one, which leaves the
// vertical bars between them standing.
void Entry::draw_row(int row, const TransactionLine& l) {
  Screen& s = r_.scr();
  const int screen_row = kFirstGridRow + row - 1;
  s.color(r_.cb.colour_text, r_.cb.colour_background);
  auto put = [&](int col, const std::string& text) {
    s.locate(screen_row, col);
    s.print(text);
  };
  if (l.empty()) {
    put(2, std::string(35, ' '));
    put(38, std::string(9, ' '));
    put(48, std::string(5, ' '));
    put(54, std::string(12, ' '));
    put(67, std::string(12, ' '));
    return;
  }
  put(2, PadRight(blank(l.description) ? l.product_code : l.description, 35));
  put(39, l.quantity == 0 ? std::string(7, ' ') : QuantityText(l.quantity));
  put(49, PadRight(l.unit, 2));
  put(55, AmountText(l.price));
  put(68, AmountText(l.extension));
}

void Entry::show_page() {
  for (int row = 1; row <= kGridRows; ++row) {
    const int line = FirstLineOfPage(page_) + row - 1;
    draw_row(row, line <= count_ ? table_[static_cast<size_t>(line)] : TransactionLine{});
  }
}

// Loads the working copy for line_, or a blank one for the new line after the last. Whatever was
// typed into cur_ and not yet stored in the table is dropped here, so line_ and page_ must both be
// set before the call.
void Entry::take_line_from_table() {
  cur_ = line_ <= count_ ? table_[static_cast<size_t>(line_)] : TransactionLine{};
  draw_row(row_of(line_), cur_);
}

void Entry::go_to_line(int line) {
  // The furthest line to go to is the blank one after the last, or the last line of a full table.
  line = std::clamp(line, 1, std::min(count_ + 1, kMaxLines));
  line_ = line;
  int page = page_;
  if (line < FirstLineOfPage(page) || line > FirstLineOfPage(page) + kGridRows - 1) {
    page = line <= kGridRows ? 1 : (line - 2) / 13 + 1;
  }
  if (page != page_) {
    page_ = page;
    show_page();
  }
  take_line_from_table();
}

// ---- The item of the current line ----

void Entry::read_item(int16_t record) {
  // Record 0 or less means no item, and an empty record then stands in, so the figures below never
  // keep those of the item before.
  have_item_ = record > 0;
  item_ = have_item_ ? ReadItem(r_, kInventoryFile, record) : ItemRecord{};
  // Rounding to 4 places drops the digits that widening a single-precision value brings in: 0.1
  // widens to about 0.1000000015 and comes back as 0.1.
  q1_ = round4(static_cast<double>(item_.qty_1));
  q2_ = round4(static_cast<double>(item_.qty_2));
  c1_ = round4(item_.cost_1);
  c2_ = round4(item_.cost_2);
  // These two types take their cost from the first layer, so the price field opens only if that
  // layer holds nothing.
  if (type_ == kReturnToStock || type_ == kTransferStock) price_enterable_ = q1_ <= 0;
}

double Entry::on_hand() const { return round4(q1_ + q2_); }

// The quantity that the item's prices refer to; 1 if the record has none, which also keeps the
// divisions by it away from zero.
double Entry::per() const { return item_.per_quantity > 0 ? item_.per_quantity : 1; }

// On a transfer the unit field holds the target division, so its text says nothing about the unit
// and the line counts as being in the item's own.
bool Entry::in_item_unit() const {
  return type_ == kTransferStock || PadRight(cur_.unit, 2) == PadRight(item_.unit_of_measure, 2);
}

// The average unit cost of q stock units drawn from the two layers. A removal uses up layer 2
// first, a transfer layer 1. With 10 at 2.00 in layer 1 and 5 at 3.00 in layer 2, removing 8 costs
// (3 * 2 + 5 * 3) / 8 = 2.625, and transferring 12 costs (10 * 2 + 2 * 3) / 12 = 2.1667.
double Entry::layer_cost(double q) const {
  if (type_ == kRemoveStock) {
    if (q <= q2_) return c2_;
    return q != 0 ? round4(((q - q2_) * c1_ + q2_ * c2_) / q) : c1_;
  }
  if (q <= q1_) return c1_;
  // No more than layer 2 holds is counted, so a quantity beyond the stock does not distort the
  // average.
  const double t = std::min(q - q1_, q2_);
  return q1_ + t != 0 ? round4((q1_ * c1_ + t * c2_) / (q1_ + t)) : c1_;
}

// The item's costs and prices are per per_quantity stock units; a line in another unit costs its
// factor of stock units (a box of 10 at 2.00 a unit is 20.00).
double Entry::line_price_of(double item_price) const {
  // In the item's own unit the two per() cancel out and the price stays per per_quantity;
  // edit_field divides by that quantity when it works out the extension.
  const double divisor = in_item_unit() ? per() : cur_.factor;
  return round4(item_price / per() * divisor);
}

// The price proposed for the line, still in the item's terms; line_price_of converts it if the
// line is in another unit. A receipt proposes the layer 2 cost if there is one, and an On Order
// line the average over both layers.
double Entry::default_price() const {
  switch (type_) {
    case kSales:
    case kReturnSales:
      return item_.list_price;
    case kReceiveStock:
      return c2_ > 0 ? c2_ : c1_;
    case kReturnToStock:
      return c1_;
    case kRemoveStock:
    case kTransferStock: {
      // The layers are counted in stock units, so a line in another unit is converted first: 2
      // boxes with factor 10 draw 20 units.
      const double q = in_item_unit() ? cur_.quantity : cur_.quantity * cur_.factor;
      return layer_cost(q);
    }
    default: {
      const double h = on_hand();
      return h > 0 ? round4((q1_ * c1_ + q2_ * c2_) / h) : c1_;
    }
  }
}

void Entry::clear_item_figures() {
  Screen& s = r_.scr();
  s.color(r_.cb.colour_text, r_.cb.colour_background);
  for (size_t k = 0; k + 1 < std::size(kBoxBars); ++k) {
    s.locate(24, kBoxBars[k] + 1);
    s.print(std::string(static_cast<size_t>(kBoxBars[k + 1] - kBoxBars[k] - 1), ' '));
  }
}

void Entry::show_item_figures() {
  clear_item_figures();
  if (!have_item_) return;
  Screen& s = r_.scr();
  auto put = [&](int col, const std::string& text) {
    s.locate(24, col);
    s.print(text);
  };
  auto qty = [&](int col, double v) {
    // A zero figure is left blank; the cells were cleared just before, so no older number remains.
    if (v != 0) put(col, QuantityText(v));
  };
  put(3, item_.product_code);
  put(18, PadRight(item_.unit_of_measure, 2));
  qty(24, on_hand());
  qty(34, round4(static_cast<double>(item_.qty_committed)));
  qty(44, round4(static_cast<double>(item_.qty_back_ordered)));
  qty(54, round4(static_cast<double>(item_.qty_on_order)));
  put(65, item_.vendor_product_code);
}

// An empty message means the bell alone, which is how the field checks refuse input that needs no
// explanation.
void Entry::refuse(const std::string& message) {
  r_.kb().bell();
  if (!message.empty()) ShowMessageAndWait(r_, message, 20, r_.cb.colour_text);
}

void Entry::help(int f) {
  Screen& s = r_.scr();
  clear_row(20);
  std::string text = kHelp[f - 1];
  if (f == 4 && type_ == kTransferStock) text = "Select division to transfer to";
  if (text.empty()) return;
  s.locate(20, 1);
  s.print(CenteredText(r_, text));
  s.color(r_.cb.colour_text, r_.cb.colour_background);
}

// ---- The fields ----

std::string Entry::enter_product_code() {
  ContextBlock& cb = r_.cb;
  Screen& s = r_.scr();
  const int row = kFirstGridRow + row_of(line_) - 1;
  s.locate(21, 21);
  s.print("[" + std::string(35, ' ') + "]");
  clear_item_figures();
  // A line that already has an item reads its record again, since read_item also sets the unit,
  // layers and per quantity used by the later fields. Otherwise the line starts afresh with
  // quantity 1.
  if (!cur_.empty() && cur_.record > 0) {
    read_item(cur_.record);
    s.locate(21, 22);
    s.print(item_.description);
    show_item_figures();
  } else {
    cur_ = TransactionLine{};
    cur_.product_code = std::string(12, ' ');
    cur_.description = std::string(35, ' ');
    cur_.unit = "  ";
    cur_.quantity = 1;
    have_item_ = false;
  }
  const std::string old = PadRight(cur_.product_code, 12);
  for (;;) {
    // Another station may have added items since: the count as it stands now, so that a new code
    // is found rather than a neighbour offered; and a shuffle that a stop cut short meanwhile is
    // finished first, so that the index is read whole.
    FinishInterruptedShuffle(r_, kIndexFile, kOverflowFile, kInventoryFile);
    index_count = r_.files().checked_count(kIndexFile, FileTable::CountRule::AtMost);
    CodeFieldIn in;
    in.index_file = kIndexFile;
    in.inventory_file = kInventoryFile;
    in.index_count = index_count;
    in.row = row;
    in.division = cb.division;
    in.code = cur_.product_code;
    in.prompt = code_prompt;
    const CodeFieldOut out = EnterLineCode(r_, in);
    std::string code = out.code;
    const size_t first = code.find_first_not_of(' ');
    // Leading blanks are dropped and the code is padded to 12 characters, the form in which codes
    // are compared here and in the table.
    code = PadRight(first == std::string::npos ? "" : code.substr(first), 12);
    if (code == kNonStockCode) {
      r_.kb().bell();
      cur_.product_code = old;
      continue;
    }
    if (out.item_record <= 0) {
      // Left by a key without an item: the line stays as it was.
      cur_.product_code = old;
      if (!out.exit_key.empty()) return out.exit_key;
      refuse("");
      continue;
    }
    clear_row(21);
    read_item(out.item_record);
    cur_.product_code = code;
    cur_.description = PadRight(item_.description, 35);
    cur_.record = out.item_record;
    show_item_figures();
    // Only a code other than the one the field started with resets quantity, factor, unit and
    // price, so passing over the code of a stored line with Enter keeps what was typed there. The
    // unit is the item's own at this point, so the proposed price needs no conversion.
    if (code != old) {
      cur_.quantity = 1;
      cur_.factor = item_.per_quantity >= 1 ? item_.per_quantity : 1;
      if (type_ == kTransferStock) {
        // A transfer proposes the division chosen on an earlier line, or the station's own, which
        // enter_target_division will not accept as the target.
        cur_.unit = target_division_.empty() ? PadRight(cb.division, 2) : target_division_;
      } else {
        cur_.unit = PadRight(item_.unit_of_measure, 2);
      }
      cur_.price = round4(default_price());
      cur_.extension = 0;
    }
    draw_row(row_of(line_), cur_);
    // A key leaves before the stock and serial checks, because the line enters the table only
    // after Enter has gone through all its fields.
    if (!out.exit_key.empty()) return out.exit_key;
    if (blank(code)) {
      refuse("");
      continue;
    }
    if ((type_ == kSales || type_ == kRemoveStock || type_ == kTransferStock) && on_hand() <= 0) {
      refuse("Quantity on hand is zero.");
      continue;
    }
    if (serial_on && (item_.serial_first > 0 || type_ == kReceiveStock)) {
      // Two lines of one grid item would share its cells and post them twice.
      int other = 0;
      for (int k = 1; k <= count_ && other == 0; ++k)
        if (k != line_ && PadRight(table_[static_cast<size_t>(k)].product_code, 12) == code) other = k;
      if (other > 0) {
        refuse("This item is on line " + std::to_string(other) + " already. Please change that line.");
        continue;
      }
    }
    return "";
  }
}

// Tells whether the line may take q; an empty message with false means that the bell is enough.
// Types 1 to 6 need more than zero. An On Order line may be negative to reduce what is on order,
// but not below nothing: with 5 on order, -5 passes and -6 does not.
bool Entry::quantity_passes(float q, std::string* message) const {
  message->clear();
  if (type_ <= kTransferStock && q <= 0) return false;
  if (type_ == kRemoveStock && q > on_hand()) {
    *message = "Remove quantity greater than quantity on hand.";
    return false;
  }
  if (type_ == kTransferStock && q > on_hand()) {
    *message = "Transfer quantity greater than quantity on hand.";
    return false;
  }
  if (type_ == kOnOrder && q < 0 && -q > round4(static_cast<double>(item_.qty_on_order))) return false;
  return true;
}

// Takes the quantity as the total of the serial grid. False, for a grid not accepted, a zero total
// or a refused one, makes enter_quantity ask for a typed number instead.
bool Entry::quantity_from_grid() {
  static const char* const kDone[] = {"sold.", "returned.", "received.", "returned to stock.", "removed.",
                                      "transferred.", "on order."};
  FileTable& f = r_.files();
  LineSerialsIn in;
  in.mode = grid_rows == 1024 && grid_columns == 1 && type_ == kReceiveStock ? "N" : "A";
  in.code = cur_.product_code;
  in.serial_file = serial_file;
  in.serial_first = item_.serial_first;
  in.cell_width = grid_option;
  in.rows = grid_rows;
  in.columns = grid_columns;
  in.prompt = std::string("Enter quantity ") + kDone[type_ - 1];
  // The item's cells as they were, for a total the line refuses.
  const int32_t count_before = work.count;
  const std::string saved = count_before > 0 ? f.read_block(work.file, 1, count_before) : std::string();
  double total = 0;
  const bool accepted = EnterLineSerials(r_, in, work, &total, grid_labels_);
  help(3);
  if (!accepted || total == 0) return false;
  std::string msg;
  if (!quantity_passes(static_cast<float>(total), &msg)) {
    // The refused total has already changed the work file, so its first records are written back
    // and the count is reset; records added past that count no longer belong to the transaction.
    if (count_before > 0) f.write_block(work.file, 1, saved);
    work.count = count_before;
    refuse(msg);
    help(3);
    return false;
  }
  cur_.quantity = static_cast<float>(total);
  return true;
}

void Entry::enter_quantity() {
  FieldDescriptor d = kFields[2];
  d.row = kFirstGridRow + row_of(line_) - 1;
  // The serial grid comes first for an item that has serial numbers, and for every receipt while
  // serials are on, since a receipt may bring the item's first ones.
  bool from_grid = serial_on && (item_.serial_first > 0 || type_ == kReceiveStock) && quantity_from_grid();
  for (;;) {
    float q = cur_.quantity;
    if (!from_grid) {
      const std::string shown = cur_.quantity == 0 ? "" : SingleToText4(cur_.quantity, d.display_width);
      const EditFieldOut out = EditField(r_, d, shown);
      q = static_cast<float>(value_of(out.value));
      std::string msg;
      if (!quantity_passes(q, &msg)) {
        refuse(msg);
        help(3);
        continue;
      }
    }
    from_grid = false;
    cur_.quantity = q;
    Screen& s = r_.scr();
    s.locate(d.row, 39);
    s.print(QuantityText(q));
    // The cost of these two types depends on how far the quantity reaches into the second layer,
    // so a new quantity replaces the price.
    if (type_ == kRemoveStock || type_ == kTransferStock) {
      cur_.price = line_price_of(default_price());
      s.locate(d.row, 55);
      s.print(AmountText(cur_.price));
    }
    return;
  }
}

// The unit field of a transfer. It is left only with a listed division other than the station's
// own in which the item's code is found; exit keys merely start the entry again.
void Entry::enter_target_division() {
  ContextBlock& cb = r_.cb;
  Screen& s = r_.scr();
  const int row = kFirstGridRow + row_of(line_) - 1;
  if (blank(cur_.unit)) cur_.unit = PadRight(cb.division, 2);
  for (;;) {
    s.locate(21, 25);
    s.print("[" + std::string(29, ' ') + "]");
    ListKeyIn in;
    in.list = &divisions;
    in.count = static_cast<int>(divisions.size());
    in.rest_row = 21;
    in.rest_column = 26;
    in.entry_row = row;
    in.entry_column = 49;
    in.key_width = 2;
    in.key_length = 2;
    in.upper_case = -1;
    in.value = cur_.unit;
    const ListKeyOut out = EnterListKey(r_, in);
    const std::string chosen = PadRight(out.value, 2);
    if (!out.exit_key.empty() || !out.found) {
      cur_.unit = chosen;
      continue;
    }
    if (chosen == PadRight(cb.division, 2)) {
      r_.kb().bell();
      cur_.unit = chosen;
      continue;
    }
    cur_.unit = chosen;
    PostingSetup ps;
    ps.index_file = kIndexFile;
    ps.inventory_file = kInventoryFile;
    if (FindIndexedItem(r_, ps.index_file, ps.inventory_file, cur_.product_code, chosen) == 0) {
      refuse("This item does not exist in this division.");
      help(4);
      continue;
    }
    // Kept as the proposal for the next new line, as a transfer often goes to one place.
    target_division_ = chosen;
    clear_row(21);
    return;
  }
}

void Entry::enter_unit() {
  if (type_ == kTransferStock) {
    enter_target_division();
    return;
  }
  Screen& s = r_.scr();
  FieldDescriptor d = kFields[3];
  d.row = kFirstGridRow + row_of(line_) - 1;
  clear_row(21);
  s.locate(21, 30);
  s.print(FormatMask("UOM factor is #####", cur_.factor));
  const std::string before = PadRight(cur_.unit, 2);
  const EditFieldOut out = EditField(r_, d, before);
  clear_row(21);
  cur_.unit = PadRight(out.value, 2);
  if (cur_.unit != before) {
    const bool own = cur_.unit == PadRight(item_.unit_of_measure, 2);
    // The factor is asked for only if the unit changed. The proposal is the per quantity for the
    // item's own unit, else the factor so far, and at least 1, the lowest value accepted below.
    double start = own ? per() : cur_.factor;
    if (start < 1) start = 1;
    for (;;) {
      s.locate(21, 24);
      s.print("Please enter UOM factor: ");
      EditFieldIn f;
      f.row = 21;
      f.column = 49;
      f.length = 6;
      f.numeric = -1;
      f.exit_mode = 0;
      f.display_width = 6;
      f.value = DoubleToText5(start, 6);
      const EditFieldOut fo = EditField(r_, f);
      const double v = value_of(fo.value);
      if (v >= 1) {
        cur_.factor = RoundDouble(v, 2);
        break;
      }
      r_.kb().bell();
    }
    clear_row(21);
    // Replaces any price typed earlier, which was meant for the old unit. An unchanged unit leaves
    // the price alone.
    cur_.price = line_price_of(default_price());
  }
  s.locate(d.row, 49);
  s.print(cur_.unit);
  s.locate(d.row, 55);
  s.print(AmountText(cur_.price));
}

void Entry::enter_price() {
  FieldDescriptor d = kFields[4];
  d.row = kFirstGridRow + row_of(line_) - 1;
  // The cost worked out by the fields before stands, and the cursor passes on to the extension.
  if (!price_enterable_) return;
  for (;;) {
    const std::string shown = cur_.price == 0 ? "" : DoubleToText5(round4(cur_.price), d.display_width);
    const EditFieldOut out = EditField(r_, d, shown);
    const double v = round4(value_of(out.value));
    if (v < 0) {
      refuse("");
      help(5);
      continue;
    }
    cur_.price = v;
    Screen& s = r_.scr();
    s.locate(d.row, 55);
    s.print(AmountText(v));
    return;
  }
}

std::string Entry::edit_field(int f) {
  help(f);
  switch (f) {
    case 1:
      return enter_product_code();
    case 2:
      return "";
    case 3:
      enter_quantity();
      return "";
    case 4:
      enter_unit();
      return "";
    case 5:
      enter_price();
      return "";
    default: {
      // In the item's own unit the price covers per() units, so it is divided out: 5 units at
      // 20.00 per 10 make 10.00. In another unit the price is already for one such unit: 2 boxes
      // at 20.00 make 40.00.
      const double d = in_item_unit() ? per() : 1;
      cur_.extension = round4(cur_.quantity * cur_.price / d);
      Screen& s = r_.scr();
      s.locate(kFirstGridRow + row_of(line_) - 1, 68);
      s.print(AmountText(cur_.extension));
      return "";
    }
  }
}

// ---- The transaction ----

void Entry::enter_lines() {
  ContextBlock& cb = r_.cb;
  int field = 1;
  take_line_from_table();
  for (;;) {
    const std::string key = edit_field(field);
    if (key.empty()) {
      if (field < 6) {
        ++field;
        continue;
      }
      // The line is finished: into the table, and on to the next line.
      draw_row(row_of(line_), cur_);
      table_[static_cast<size_t>(line_)] = cur_;
      if (line_ > count_) count_ = line_;
      field = 1;
      if (line_ >= kMaxLines) {
        // The table holds no line 401: the cursor stays on the last line.
        r_.kb().bell();
        take_line_from_table();
        continue;
      }
      if (row_of(line_) >= kGridRows) {
        ++page_;
        if (page_ > pages_) pages_ = page_;
        show_page();
      }
      ++line_;
      pages_ = std::max(pages_, PageCount(count_));
      take_line_from_table();
      continue;
    }
    if (key == cb.key_up) {
      if (line_ > 1) {
        const int row = row_of(line_);
        if (row - 1 <= 1 && page_ > 1) {
          --page_;
          show_page();
        }
        line_ -= 1;
        take_line_from_table();
      }
    } else if (key == cb.key_down) {
      if (line_ < std::min(count_ + 1, kMaxLines)) {
        if (row_of(line_) >= kGridRows) {
          if (page_ < pages_) {
            ++page_;
            show_page();
            ++line_;
          }
        } else {
          ++line_;
        }
        take_line_from_table();
      }
    } else if (key == cb.key_page_up) {
      if (page_ > 1) {
        --page_;
        show_page();
        // Row 1 of a later page is the repeated line, so the cursor goes to row 2; page 1 repeats
        // nothing and starts at its first line.
        line_ = FirstLineOfPage(page_) + (page_ == 1 ? 0 : 1);
      }
      take_line_from_table();
    } else if (key == cb.key_page_down) {
      if (page_ < pages_) {
        ++page_;
        show_page();
        line_ = FirstLineOfPage(page_) + 1;
      }
      take_line_from_table();
    } else if (key == cb.key_first_field) {
      field = 1;
      if (page_ != 1) {
        page_ = 1;
        show_page();
      }
      line_ = 1;
      take_line_from_table();
    } else if (key == cb.key_last_field) {
      field = 1;
      pages_ = std::max(pages_, PageCount(count_));
      const int target = std::min(count_ + 1, kMaxLines);
      if (page_ != pages_) {
        page_ = pages_;
        show_page();
      }
      line_ = target;
      if (line_ < FirstLineOfPage(page_)) go_to_line(target);
      take_line_from_table();
    } else if (key == cb.key_extra_1) {
      if (count_ < kMaxLines && line_ <= count_) {
        // The blank line goes in before the current one, which moves down. The table is then cut
        // back to its fixed size; with count_ below the limit, the slot that falls off is an
        // unused one.
        table_.insert(table_.begin() + line_, TransactionLine{});
        table_.resize(kMaxLines + 1);
        ++count_;
        pages_ = PageCount(count_);
        show_page();
        take_line_from_table();
      }
    } else if (key == cb.key_extra_2) {
      if (line_ <= count_) {
        table_.erase(table_.begin() + line_);
        // The erased slot is made up by a blank one at the end, so that every line number up to
        // the limit remains a valid index.
        table_.resize(kMaxLines + 1);
        --count_;
        pages_ = PageCount(count_);
        show_page();
        take_line_from_table();
      }
    } else if (key == cb.key_exit) {
      clear_row(20);
      // With no finished line there is nothing to ask about, and control returns to the choice of
      // type.
      if (count_ == 0) {
        cur_ = TransactionLine{};
        draw_row(row_of(line_), cur_);
        clear_row(21);
        clear_item_figures();
        return;
      }
      std::string answer;
      int col = 0;
      AskYesNo(r_, "Is the above correct", 20, col, 1, answer, 0);
      clear_row(20);
      // Any answer but "Y" goes back to editing with all lines kept, whereas "N" to the next
      // question drops the transaction.
      if (answer != "Y") continue;
      col = 0;
      AskYesNo(r_, "Save to file", 20, col, 1, answer, 0);
      clear_row(20);
      if (answer == "Y") {
        PostingSetup ps;
        ps.index_file = kIndexFile;
        ps.inventory_file = kInventoryFile;
        ps.division = PadRight(cb.division, 2);
        ps.accounting_date = cb.accounting_date;
        ps.keep_history = cb.keep_history == "Y";
        ps.period = SalesPeriodOf(cb.fiscal_period, sales_year_codes, years_set_up);
        ps.journal = journal;
        ps.serial = serial_on;
        ps.serial_file = serial_file;
        ps.work_file = work.file;
        ps.work_count = work.count;
        ps.central_warehouse = cb.central_warehouse == "Y";
        std::vector<TransactionLine> lines(table_.begin() + 1, table_.begin() + 1 + count_);
        SaveTransaction(r_, ps, type_, lines);
      }
      clear_row(21);
      clear_item_figures();
      return;
    }
    // Any other key (scroll keys end in the code entry itself) leaves the cursor where it is.
  }
}

}  // namespace cvx::zqtx
