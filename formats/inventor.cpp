/*
 * Converts the item master's header and its 256-byte items to structs and back, and interprets
 * what they hold. Raw header bytes go through the stored_ readers into one of two settings views,
 * one for item maintenance and one for stock transactions, which treat a bad grid size
 * differently. New headers and items are built here with their defaults, and small helpers derive
 * stock, average cost and the price divisor from a decoded item. Only the average cost uses the
 * local rounding.
 */
#include "formats/inventor.h"

#include <cmath>

#include "formats/codec.h"

namespace cvx {

using namespace codec;

namespace {

// The system's rounding (sign times floor of |x| 10^n plus the single addend), kept here so that
// the format layer needs nothing outside itself.
constexpr double kAddend = static_cast<double>(0.500001f);
// At the 4 places used below this cut-off changes no result, since a value must reach about
// 0.00005 before it rounds to anything but 0.
constexpr double kZero = static_cast<double>(1e-6f);

// Rounds halves away from zero by working on the absolute value and putting the sign back at the
// end.
double round_places(double x, int places) {
  if (std::fabs(x) < kZero) return 0;
  double scale = std::pow(10.0, places);
  // For 1.00005 at 4 places: 10000.5 + 0.500001 = 10001.000001, floored to 10001, gives 1.0001.
  // The addend is a little over one half, so a product that lands just under .5 through binary
  // error still rounds up.
  double r = std::floor(std::fabs(x) * scale + kAddend) / scale;
  return x < 0 ? -r : r;
}

}  // namespace

InventoryHeader decode_inventory_header(std::string_view rec) {
  InventoryHeader h;
  h.item_count = get_i16(rec, 0);
  h.central_division = get_text(rec, 2, 2);
  h.created_date = get_text(rec, 4, 6);
  h.price_multiplier_on = get_text(rec, 10, 1);
  h.vendor_code_alias_on = get_text(rec, 11, 1);
  h.serial_grid_on = get_text(rec, 12, 1);
  // Kept as raw bytes because their meaning depends on serial_grid_on; the readers below take
  // offsets within these 10 bytes, so 0 here is byte 13 of the record.
  h.overlaid = get_text(rec, 13, 10);
  h.reserved = get_text(rec, 23, 233);
  return h;
}

std::string encode(const InventoryHeader& h) {
  std::string rec(kInventoryHeaderLength, ' ');
  put_i16(rec, 0, h.item_count);
  put_text(rec, 2, 2, h.central_division);
  put_text(rec, 4, 6, h.created_date);
  put_text(rec, 10, 1, h.price_multiplier_on);
  put_text(rec, 11, 1, h.vendor_code_alias_on);
  put_text(rec, 12, 1, h.serial_grid_on);
  put_text(rec, 13, 10, h.overlaid);
  put_text(rec, 23, 233, h.reserved);
  return rec;
}

InventoryHeader new_inventory_header(std::string_view division, std::string_view accounting_date) {
  InventoryHeader h;
  h.item_count = 0;
  h.central_division = std::string(division);
  h.created_date = std::string(accounting_date);
  h.price_multiplier_on = "Y";
  h.vendor_code_alias_on = "N";
  h.serial_grid_on = "N";
  h.overlaid = std::string(10, ' ');
  // Must follow the blank fill, which would otherwise overwrite the zeros. Two blanks read as a
  // 16-bit number would give 8224, not 0.
  set_grid_size(h, 0, 0);
  h.reserved = std::string(233, ' ');
  return h;
}

// The four readers below view the same bytes: the row count covers the bar coding switch and the
// first character of the type. Check serial_grid_on before trusting either view.
int16_t stored_grid_rows(const InventoryHeader& h) { return get_i16(h.overlaid, 0); }
int16_t stored_grid_columns(const InventoryHeader& h) { return get_i16(h.overlaid, 2); }
std::string stored_bar_coding_on(const InventoryHeader& h) { return get_text(h.overlaid, 0, 1); }
std::string stored_bar_code_type(const InventoryHeader& h) { return get_text(h.overlaid, 1, 8); }

// Overwrites the bar coding switch and the first three characters of the type; the other six bytes
// stay as they were.
void set_grid_size(InventoryHeader& h, int16_t rows, int16_t columns) {
  // A default-constructed header has an empty string here, so it is widened to the full field
  // before numbers are put into it.
  if (h.overlaid.size() < 10) h.overlaid.resize(10, ' ');
  put_i16(h.overlaid, 0, rows);
  put_i16(h.overlaid, 2, columns);
}

// Overwrites the whole grid size, since the switch and type take bytes 0 to 8. Only byte 9 is left
// alone.
void set_bar_coding(InventoryHeader& h, std::string_view on, std::string_view type) {
  if (h.overlaid.size() < 10) h.overlaid.resize(10, ' ');
  put_text(h.overlaid, 0, 1, on);
  put_text(h.overlaid, 1, 8, type);
}

// An exact match on one capital letter: a lower-case y, a blank or an empty string is off.
bool switch_on(std::string_view s) { return s == "Y"; }

HeaderSettings read_header_settings(const InventoryHeader& h) {
  HeaderSettings s;
  s.item_count = h.item_count;
  // A blank division is left out, so callers can test for an empty string to see that there is no
  // central warehouse.
  if (h.central_division != "  ") s.central_division = h.central_division;
  s.price_multiplier_on = switch_on(h.price_multiplier_on);
  s.vendor_code_alias_on = switch_on(h.vendor_code_alias_on);
  s.serial_grid_on = switch_on(h.serial_grid_on);
  // With the grid on, the bar coding settings keep their defaults of off and empty, because the
  // bytes hold the grid size.
  if (s.serial_grid_on) {
    s.grid_rows = stored_grid_rows(h);
    s.grid_columns = stored_grid_columns(h);
  } else {
    s.grid_rows = 0;
    s.grid_columns = 0;
    // The type is filled in even when bar coding turns out to be off, so look at bar_coding_on
    // first.
    s.bar_code_type = stored_bar_code_type(h);
    s.bar_coding_on = s.vendor_code_alias_on && switch_on(stored_bar_coding_on(h));
  }
  // The zeros set for a switched-off grid also pass through here, so no grid means 1024 rows by 1
  // column. A stored 5 by 2000 becomes 5 by 1.
  if (s.grid_rows < 1 || s.grid_rows > 1024) s.grid_rows = 1024;
  if (s.grid_columns < 1 || s.grid_columns > 1024) s.grid_columns = 1;
  return s;
}

// The struct's defaults apply, so the grid is 1 by 1 and not the 1024 by 1 that a header with the
// switch off gives.
HeaderSettings settings_without_header() { return HeaderSettings{}; }

// Not interchangeable with read_header_settings: a stored 0 by 0 with the switch on gives 1 by 1
// here and 1024 by 1 there.
GridSize transaction_grid_size(const InventoryHeader& h) {
  GridSize g;
  if (!switch_on(h.serial_grid_on)) return g;
  g.rows = stored_grid_rows(h);
  g.columns = stored_grid_columns(h);
  if (g.rows < 1 || g.rows > 1024) g.rows = 1;
  if (g.columns < 1 || g.columns > 1024) g.columns = 1;
  return g;
}

// Copies the fields out as stored, without checking ranges or the deletion marker; callers use
// is_deleted_item for that.
ItemRecord decode_item_record(std::string_view rec) {
  ItemRecord r;
  r.product_code = get_text(rec, 0, 12);
  r.division = get_text(rec, 12, 2);
  r.description = get_text(rec, 14, 35);
  r.product_line = get_text(rec, 49, 3);
  r.unit_of_measure = get_text(rec, 52, 2);
  r.qty_committed = get_f32(rec, 54);
  r.substitute_code = get_text(rec, 58, 12);
  // From here to offset 126 prices and quantity breaks alternate, 8 bytes and then 4, so the four
  // price levels are not one array.
  r.list_price = get_f64(rec, 70);
  r.price_1 = get_f64(rec, 78);
  r.qty_break_1 = get_f32(rec, 86);
  r.price_2 = get_f64(rec, 90);
  r.qty_break_2 = get_f32(rec, 98);
  r.price_3 = get_f64(rec, 102);
  r.qty_break_3 = get_f32(rec, 110);
  r.price_4 = get_f64(rec, 114);
  r.qty_break_4 = get_f32(rec, 122);
  r.bin_location = get_text(rec, 126, 8);
  r.vendor_code = get_text(rec, 134, 6);
  r.vendor_product_code = get_text(rec, 140, 12);
  r.lead_time_days = get_i16(rec, 152);
  r.minimum_stock = get_f32(rec, 154);
  r.order_quantity = get_f32(rec, 158);
  r.reserved_count = get_i16(rec, 162);
  r.cost_1 = get_f64(rec, 164);
  r.tax_flag_1 = get_text(rec, 172, 1);
  r.tax_flag_2 = get_text(rec, 173, 1);
  r.product_type = get_text(rec, 174, 1);
  r.bom_head = get_i16(rec, 175);
  r.reserved_link = get_i16(rec, 177);
  r.qty_back_ordered = get_f32(rec, 179);
  r.qty_on_order = get_f32(rec, 183);
  r.qty_1 = get_f32(rec, 187);
  r.cost_2 = get_f64(rec, 191);
  r.qty_2 = get_f32(rec, 199);
  r.reserved_code = get_text(rec, 203, 2);
  r.default_tax_rate = get_f32(rec, 205);
  r.reserved_flag_a = get_text(rec, 209, 1);
  r.reserved_flag_b = get_text(rec, 210, 1);
  r.reserved_amount = get_f32(rec, 211);
  r.per_quantity = get_f64(rec, 215);
  r.sales_rec_year1 = get_i16(rec, 223);
  r.sales_rec_year2 = get_i16(rec, 225);
  r.sales_rec_year3 = get_i16(rec, 227);
  r.purchase_cost = get_f64(rec, 229);
  r.multiplier_priced = get_text(rec, 237, 1);
  r.price_multiplier = get_f32(rec, 238);
  // The history and serial links are 4 bytes wide, while the sales pointers above are 2 and cannot
  // go beyond record 32767.
  r.history_first = get_i32(rec, 242);
  r.history_last = get_i32(rec, 246);
  r.serial_first = get_i32(rec, 250);
  r.reserved = get_text(rec, 254, 2);
  return r;
}

// Mirrors decode_item_record field by field. Any field left out here would be written as blanks,
// which in a numeric field read back as a nonzero number.
std::string encode(const ItemRecord& r) {
  std::string rec(kItemRecordLength, ' ');
  put_text(rec, 0, 12, r.product_code);
  put_text(rec, 12, 2, r.division);
  put_text(rec, 14, 35, r.description);
  put_text(rec, 49, 3, r.product_line);
  put_text(rec, 52, 2, r.unit_of_measure);
  put_f32(rec, 54, r.qty_committed);
  put_text(rec, 58, 12, r.substitute_code);
  put_f64(rec, 70, r.list_price);
  put_f64(rec, 78, r.price_1);
  put_f32(rec, 86, r.qty_break_1);
  put_f64(rec, 90, r.price_2);
  put_f32(rec, 98, r.qty_break_2);
  put_f64(rec, 102, r.price_3);
  put_f32(rec, 110, r.qty_break_3);
  put_f64(rec, 114, r.price_4);
  put_f32(rec, 122, r.qty_break_4);
  put_text(rec, 126, 8, r.bin_location);
  put_text(rec, 134, 6, r.vendor_code);
  put_text(rec, 140, 12, r.vendor_product_code);
  put_i16(rec, 152, r.lead_time_days);
  put_f32(rec, 154, r.minimum_stock);
  put_f32(rec, 158, r.order_quantity);
  put_i16(rec, 162, r.reserved_count);
  put_f64(rec, 164, r.cost_1);
  put_text(rec, 172, 1, r.tax_flag_1);
  put_text(rec, 173, 1, r.tax_flag_2);
  put_text(rec, 174, 1, r.product_type);
  put_i16(rec, 175, r.bom_head);
  put_i16(rec, 177, r.reserved_link);
  put_f32(rec, 179, r.qty_back_ordered);
  put_f32(rec, 183, r.qty_on_order);
  put_f32(rec, 187, r.qty_1);
  put_f64(rec, 191, r.cost_2);
  put_f32(rec, 199, r.qty_2);
  put_text(rec, 203, 2, r.reserved_code);
  put_f32(rec, 205, r.default_tax_rate);
  put_text(rec, 209, 1, r.reserved_flag_a);
  put_text(rec, 210, 1, r.reserved_flag_b);
  put_f32(rec, 211, r.reserved_amount);
  put_f64(rec, 215, r.per_quantity);
  put_i16(rec, 223, r.sales_rec_year1);
  put_i16(rec, 225, r.sales_rec_year2);
  put_i16(rec, 227, r.sales_rec_year3);
  put_f64(rec, 229, r.purchase_cost);
  put_text(rec, 237, 1, r.multiplier_priced);
  put_f32(rec, 238, r.price_multiplier);
  put_i32(rec, 242, r.history_first);
  put_i32(rec, 246, r.history_last);
  put_i32(rec, 250, r.serial_first);
  put_text(rec, 254, 2, r.reserved);
  return rec;
}

ItemRecord new_item_record(std::string_view product_code, std::string_view division, std::string_view country_code,
                           float division_tax_rate_2) {
  // Through the codec, so that every text field holds blanks of its width and every number 0.
  ItemRecord r = decode_item_record(encode(ItemRecord{}));
  // Copied at the length given, so a short code stays short in the struct until encode pads it.
  r.product_code = std::string(product_code);
  r.division = std::string(division);
  // Country B gives tax_flag_1 E and the division's second rate; any code other than B or C gives
  // X and a rate of 0.
  bool tax_country = country_code == "B" || country_code == "C";
  r.tax_flag_1 = tax_country ? "E" : "X";
  r.tax_flag_2 = "E";
  r.default_tax_rate = tax_country ? division_tax_rate_2 : 0.0f;
  r.reserved_flag_b = "F";
  r.per_quantity = 1;
  r.multiplier_priced = "N";
  return r;
}

// Compares the whole 12-character field, which is what the decoder returns.
bool is_deleted_item(const ItemRecord& r) { return r.product_code == kDeletedProductCode; }
// The constant is padded with blanks, so the bare three letters do not match; pass the code at
// full field width.
bool is_non_stock_code(std::string_view product_code) { return product_code == kNonStockCode; }

// Adds the two quantities as stored, without rounding and without taking off what is committed.
float stock_on_hand(const ItemRecord& r) { return r.qty_1 + r.qty_2; }

// Weights each cost by its quantity: 10 at 2.00 and 30 at 4.00 give (20 + 120) / 40 = 3.50.
double average_cost(const ItemRecord& r) {
  float q1 = static_cast<float>(round_places(r.qty_1, 4));
  float q2 = static_cast<float>(round_places(r.qty_2, 4));
  double c1 = round_places(r.cost_1, 4);
  double c2 = round_places(r.cost_2, 4);
  float sum = q1 + q2;
  // The test also prevents a division by zero. Quantities of 5 and -5 sum to 0 and return cost_1,
  // and so does an item with no stock.
  if (sum > 0) return round_places((q1 * c1 + q2 * c2) / sum, 4);
  return c1;
}

// A per_quantity of 100 means the price covers 100 units; the fallback to 1 keeps callers from
// dividing by 0.
double units_per_price(const ItemRecord& r) { return r.per_quantity > 0 ? r.per_quantity : 1.0; }

}  // namespace cvx
