/*
 * Lays out the item display and works out the figures on it. FiscalTablesOf() unpacks the year
 * records, DisplayPeriodOf() finds the year and period in them, and FiguresToDate() sums a history
 * record up to a period. DrawItemScreen() clears the screen and puts the frame and labels, so
 * ShowItemValues() has to follow it and prints at fixed columns beside those labels. Both take the
 * same switch for costs, so cost labels and cost figures appear or stay away together.
 */
#include "items/zqvw/item_screen.h"

#include <cstdlib>

#include "formats/sysparam.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/mask.h"

namespace cvx::zqvw {

namespace {

// Gives an empty string when the start is past the end, where substr would throw; a short or empty
// date then compares as empty text.
std::string part(const std::string& s, size_t from, size_t len) {
  return from < s.size() ? s.substr(from, len) : std::string();
}

std::string repeat(const std::string& unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

void put(Run& r, int row, int col, const std::string& text) {
  r.scr().locate(row, col);
  r.scr().print(text);
}

// A value of the screen: its column, its width and how it is shown.
void put_number(Run& r, int row, int col, int width, double value, NumberKind kind) {
  put(r, row, col, DisplayNumber(value, width, kind));
}

constexpr NumberKind Q = NumberKind::Quantity;
constexpr NumberKind M = NumberKind::Money;

}  // namespace

// The mask is built from the text of the rounded value, so the decimals shown follow the value.
// Zero after rounding leaves the field blank: a money value of 0.004 shows nothing.
std::string DisplayNumber(double value, int width, NumberKind kind) {
  const size_t w = static_cast<size_t>(width < 0 ? 0 : width);
  std::string text;
  // Quantities to 4 places in double precision: the single-precision text routine turns whole
  // values from 838.8608 up to 1000 into a last place of 1 (900 as 900.0001).
  if (kind == NumberKind::Quantity)
    text = DoubleToText5(RoundDouble(value, 4), 40);
  else
    text = DoubleToText5(RoundDouble(value, 2), 40);
  if (text == "0") return std::string(w, ' ');
  const double shown = std::strtod(text.c_str(), nullptr);

  std::string mask;
  const size_t point = text.find('.');
  if (point != std::string::npos) {
    // Two decimals at least: 2.5 in a width of 8 gets the mask #####.## and shows as 2.50, while a
    // quantity of 1.2345 keeps four.
    const size_t decimals = std::max<size_t>(text.size() - point - 1, 2);
    mask = std::string(point, '#') + "." + std::string(decimals, '#');
    // Cut on the right: the decimals go first, the whole part stays readable.
    if (mask.size() > w) {
      // A quantity of 12345.6789 needs 10 places; in a width of 8 its mask is cut to #####.##. If
      // the cut falls just behind the point, the point gives way to a digit: 1234567.25 gets a
      // mask of eight digits.
      mask.resize(w);
      if (!mask.empty() && mask.back() == '.') mask.back() = '#';
    } else {
      mask.insert(0, w - mask.size(), '#');
    }
  } else {
    mask = std::string(w, '#');
    // A whole money value still gets two decimals, 900 as 900.00, while a whole quantity has none.
    // Below a width of 3 there is no place for the point.
    if (kind == NumberKind::Money && w >= 3) mask[w - 3] = '.';
  }
  std::string out = FormatMask(mask, shown);
  // Too wide for its field: the field says so rather than spill over its neighbour.
  if (out.size() > w) return std::string(w, '%');
  return out;
}

FiscalTables FiscalTablesOf(const std::array<std::string, 3>& records) {
  FiscalTables t;
  for (size_t y = 0; y < 3; ++y) {
    if (records[y].size() < kSysparamRecordLength) continue;
    const FiscalYearRecord f = decode_fiscal_year_record(records[y]);
    t.period_ends[y] = f.period_end_dates;
    t.set_up[y] = f.defined();
  }
  return t;
}

DisplayPeriod DisplayPeriodOf(const std::string& accounting_date, const FiscalTables& t) {
  const std::string yymm = part(accounting_date, 0, 4);
  const std::string month = part(accounting_date, 2, 2);
  const auto& current = t.period_ends[1];
  DisplayPeriod p;
  // Slots 1 to 3 are the year before, the current one and the next. With current periods ending in
  // 9101 to 9112, accounting month 9012 gives 1, 9103 gives 2 and 9201 gives 3.
  p.year_slot = part(current[0], 0, 4) <= yymm ? 2 : 1;
  if (part(current[11], 0, 4) < yymm) p.year_slot = 3;
  const auto& year = t.period_ends[static_cast<size_t>(p.year_slot - 1)];
  // Stays 12 when no period ends in the accounting month. The search compares the month alone, and
  // the first match wins.
  p.period = 12;
  for (int k = 1; k <= 12; ++k)
    if (part(year[static_cast<size_t>(k - 1)], 2, 2) == month) {
      p.period = k;
      break;
    }
  // The year is named after its last period: one that ends in June 91 is 91, though it began in
  // 90.
  p.year_code = part(year[11], 0, 2);
  return p;
}

ToDate FiguresToDate(const SalesHistoryRecord& rec, int period) {
  ToDate d;
  // A period above 12 sums the twelve months and leaves the month figures as constructed; 0 sums
  // nothing.
  for (int m = 1; m <= period && m <= 12; ++m) {
    const size_t i = static_cast<size_t>(m - 1);
    d.year.units_sold += rec.units_sold[i];
    d.year.sales_value += rec.sales_value[i];
    d.year.cost_of_sales += rec.cost_of_sales[i];
    d.year.units_received += rec.units_received[i];
  }
  if (period >= 1 && period <= 12) {
    const size_t i = static_cast<size_t>(period - 1);
    d.month = {rec.units_sold[i], rec.sales_value[i], rec.cost_of_sales[i], rec.units_received[i]};
  }
  return d;
}

ItemFigures DeriveFigures(const ItemRecord& it) {
  ItemFigures f;
  f.stock = it.qty_1 + it.qty_2;
  f.per = units_per_price(it);
  f.stock_value = RoundDouble(static_cast<double>(it.qty_1) * it.cost_1 + static_cast<double>(it.qty_2) * it.cost_2, 3);
  f.average_cost = f.stock > 0 ? RoundDouble(f.stock_value / f.stock, 3) : 0;
  return f;
}

std::string ProductTypeText(const std::string& type) {
  if (type == "M") return "Manufactured";
  if (type == "P") return "Purchased";
  if (type == "S") return "Service";
  return type;
}

std::string TaxLabel(const ContextBlock& cb) {
  if (cb.country_code == "B") return "VAT/City Tax:";
  if (cb.country_code == "C") return "GST/PST Status:";
  return "City/State Tax:";
}

std::string TaxStatusText(const std::string& flag_1, const std::string& flag_2) {
  std::string first;
  if (flag_1 == "Y")
    first = "Yes /";
  else if (flag_1 == "X" || flag_1 == "N")
    first = "No /";
  else if (flag_1 == "I")
    first = "Included /";
  else if (flag_1 == "E")
    first = "Extra /";
  else
    first = flag_1 + " /";
  return first + (flag_2 == "X" ? " Exempt" : " Extra");
}

std::string UnitText(const std::string& unit, double per) {
  if (per > 0 && per != 1) return unit + " /" + DoubleToText5(per, 20);
  return unit;
}

std::array<bool, 7> OfferedOptions(const OptionSwitches& s, const ItemRecord& it) {
  // Indexed by option number; 0 is no option and stays false. Options 3 and 4 also need a chain to
  // follow, and a link of 0 means there is none.
  std::array<bool, 7> on{};
  on[1] = true;
  on[2] = s.sales_orders_on;
  on[3] = s.keep_history && it.history_first > 0;
  on[4] = s.serial_grid_on && it.serial_first > 0;
  on[5] = on[6] = s.central_warehouse_off && s.divisions > 1;
  return on;
}

const std::string& OptionText(int value) {
  static const std::array<std::string, 7> kTexts = {
      "",
      "Display inventory item",
      "Display outstanding sales orders",
      "Display transaction details",
      "Display serial inventory information",
      "Display status for all divisions",
      "Change division",
  };
  return kTexts[static_cast<size_t>(value >= 1 && value <= 6 ? value : 0)];
}

void DrawItemScreen(Run& r, const std::string& working_division, bool show_costs) {
  const ContextBlock& cb = r.cb;
  Screen& s = r.scr();
  s.color(cb.colour_text, cb.colour_background);
  s.cls();
  s.color(cb.colour_bar_fg, cb.colour_bar_bg);
  put(r, 1, 1, "Division " + working_division);
  put(r, 1, 58, "Inventory Item Display");

  s.color(cb.colour_frame, cb.colour_background);
  const std::string h38 = repeat(cb.box_horizontal, 38), h39 = repeat(cb.box_horizontal, 39);
  // A corner, 38, one, 39 and a corner make 80 columns, with the middle at column 40. The top row
  // has no junction there because the divider starts below row 4.
  put(r, 2, 1, cb.box_top_left + h38 + cb.box_horizontal + h39 + cb.box_top_right);
  put(r, 4, 1, cb.box_junctions[3] + h38 + cb.box3_chars[3] + h39 + cb.box_junctions[1]);
  put(r, 22, 1, cb.box_bottom_left + h38 + cb.box3_chars[5] + h39 + cb.box_bottom_right);
  for (int row = 3; row <= 21; ++row) {
    if (row == 4) continue;
    put(r, row, 1, cb.box_vertical);
    put(r, row, 80, cb.box_vertical);
    if (row >= 5) put(r, row, 40, cb.box3_chars[0]);
  }

  s.color(cb.colour_text, cb.colour_background);
  struct Label {
    int row, col;
    const char* text;
    bool cost;
  };
  static constexpr Label kLabels[] = {
      {6, 9, "Qty In Stock:", false},       {6, 42, "FIFO Cost:", true},   {6, 62, "FIFO Qty:", false},
      {7, 8, "Qty Committed:", false},      {7, 42, "Last Cost:", true},   {7, 62, "Last Qty:", false},
      {8, 5, "Qty Back Ordered:", false},   {8, 42, "Avg. Cost:", true},   {8, 62, "Value:", true},
      {9, 9, "Qty On Order:", false},
      {10, 41, "----- S e l l i n g   P r i c e s -----", false},
      {11, 2, "Minimum Stock Level:", false}, {11, 54, "Qty", false},    {11, 72, "Price", false},
      {12, 7, "Order Quantity:", false},    {12, 45, "List:", false},
      {13, 9, "Product Type:", false},      {13, 42, "Break-1:", false},
      {14, 9, "Product Line:", false},      {14, 42, "Break-2:", false},
      {15, 6, "Unit Of Measure:", false},   {15, 42, "Break-3:", false},
      {16, 9, "Bin Location:", false},      {16, 42, "Break-4:", false},
      {17, 3, "Substitute Product:", false}, {17, 41, "             -- M.T.D --    -- Y.T.D --", false},
      {18, 8, "Vendor's Code:", false},     {18, 46, "Units:", false},
      {19, 3, "Vendor's Prod Code:", false}, {19, 46, "Sales:", false},
      {20, 5, "Lead Time (days):", false},  {20, 46, "Costs:", true},
      {21, 42, "Purchases:", false},
  };
  for (const Label& l : kLabels)
    if (show_costs || !l.cost) put(r, l.row, l.col, l.text);
  const std::string tax = TaxLabel(cb);
  // Placed by its length so that the label ends at column 21: 13 characters start at 9, 15 at 7.
  put(r, 21, 22 - static_cast<int>(tax.size()), tax);
}

// Fields are padded to fixed widths so that a shorter value wipes the one before it. The widths
// stop short of the lines: values at column 23 end by 39, before the divider at 40, and those on
// the right by 79, before the border at 80.
void ShowItemValues(Run& r, const ItemRecord& it, const ItemFigures& f, bool show_costs) {
  const ContextBlock& cb = r.cb;
  r.scr().color(cb.colour_foreground, cb.colour_background);
  put(r, 1, 13, PadRight(it.division, 2));
  put(r, 3, 3, PadRight(it.description, 35));

  put_number(r, 6, 23, 10, f.stock, Q);
  put_number(r, 7, 23, 10, it.qty_committed, Q);
  put_number(r, 8, 23, 10, it.qty_back_ordered, Q);
  put_number(r, 9, 23, 10, it.qty_on_order, Q);
  put_number(r, 11, 23, 10, it.minimum_stock, Q);
  put_number(r, 12, 23, 10, it.order_quantity, Q);
  put_number(r, 6, 72, 8, it.qty_1, Q);
  put_number(r, 7, 72, 8, it.qty_2, Q);
  if (show_costs) {
    put_number(r, 6, 53, 8, it.cost_1, M);
    put_number(r, 7, 53, 8, it.cost_2, M);
    put_number(r, 8, 53, 8, f.average_cost == 0 ? it.cost_1 : f.average_cost, M);
    put_number(r, 8, 69, 11, f.stock_value / f.per, M);
  }

  put_number(r, 12, 69, 11, it.list_price, M);
  const float breaks[] = {it.qty_break_1, it.qty_break_2, it.qty_break_3, it.qty_break_4};
  const double prices[] = {it.price_1, it.price_2, it.price_3, it.price_4};
  for (int level = 1; level <= 4; ++level) {
    put_number(r, 12 + level, 51, 8, breaks[level - 1], Q);
    put_number(r, 12 + level, 69, 11, prices[level - 1], M);
  }

  put(r, 13, 23, PadRight(ProductTypeText(it.product_type), 12));
  put(r, 14, 23, PadRight(it.product_line, 3));
  put(r, 15, 23, PadRight(UnitText(it.unit_of_measure, f.per), 17));
  put(r, 16, 23, PadRight(it.bin_location, 8));
  put(r, 17, 23, PadRight(it.substitute_code, 12));
  put(r, 18, 23, PadRight(it.vendor_code, 6));
  put(r, 19, 23, PadRight(it.vendor_product_code, 12));
  put(r, 20, 23, it.lead_time_days == 0 ? "None " : FormatMask("#####", it.lead_time_days));
  put(r, 21, 23, PadRight(TaxStatusText(it.tax_flag_1, it.tax_flag_2), 17));

  const SalesFigures* periods[] = {&f.sales.month, &f.sales.year};
  for (int k = 0; k < 2; ++k) {
    const int col = k == 0 ? 53 : 68;
    const SalesFigures& s = *periods[k];
    put_number(r, 18, col, 12, s.units_sold, Q);
    put_number(r, 19, col, 12, s.sales_value, M);
    if (show_costs) put_number(r, 20, col, 12, s.cost_of_sales, M);
    put_number(r, 21, col, 12, s.units_received, Q);
  }
  r.scr().color(cb.colour_text, cb.colour_background);
}

}  // namespace cvx::zqvw
