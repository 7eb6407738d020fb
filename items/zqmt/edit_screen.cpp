/*
 * Shows one inventory item as a form of numbered fields, lets the operator edit it and copies the
 * result into an item record. Values live in v_, filled by set_defaults for a new item or by load
 * from a record; show paints them, walk moves through the fields, and save_into writes them out.
 * The static tables give a field its place, length, kind and mask, while rows_ holds which fields
 * are switched on at the moment. That switch state is shared: show, edit_field and walk all change
 * it, and both painting and cursor movement skip fields that are off. Call show before walk,
 * because it sets up the tax rate and quantity switches.
 */
#include "items/zqmt/edit_screen.h"

#include <cmath>
#include <cstdlib>

#include "lib/common.h"
#include "lib/frame/frame.h"
#include "lib/screen/code_entry.h"
#include "lib/mask.h"
#include "lib/base/messages.h"
#include "lib/base/run.h"

namespace cvx::zqmt {

// Label k is printed on row k + 2, so the order here is the order on the screen. The second text
// is used only where draw selects it, for label 7 and for labels 19 and 20; an "@" is never
// printed.
const std::array<ItemLabel, kLabelCount> kItemLabels = {{
    {"Description", "@"},
    {"Type", "@"},
    {"Product Line", "@"},
    {"Unit of Measure", "@"},
    {"Bin Location", "@"},
    {"Substitute Product Code", "@"},
    {"List Price    Price Multiplier", "List Price"},
    {"Price 1 / Qty Break", "@"},
    {"Price 2 / Qty Break", "@"},
    {"Price 3 / Qty Break", "@"},
    {"Price 4 / Qty Break", "@"},
    {"Quantity In Stock", "@"},
    {"Vendor's Code", "@"},
    {"Vendor's Product Code", "@"},
    {"Lead Time (days)", "@"},
    {"Minimum Stock Level", "@"},
    {"Order Quantity", "@"},
    {"Landed Cost / Per    Purchase Cost", "@"},
    {"PST Exempt", "State Tax"},
    {"GST Exempt", "City Tax "},
}};

namespace {
// The empty kind is what marks a field as text; is_text, show_field, starting_text and store all
// branch on it.
constexpr FieldDescriptor text_field(int row, int col, int len, int upper) {
  return FieldDescriptor{row, col, len, upper, 0, 0, 0, -1, len, "", "", ""};
}
constexpr FieldDescriptor number_field(int row, int col, int len, const char* kind, const char* mask) {
  return FieldDescriptor{row, col, len, 0, -1, 0, 0, -1, len, kind, mask, ""};
}
}  // namespace

// The position in this table is the field number less one, as desc relies on, so inserting or
// moving an entry renumbers the fields after it. Several fields share a row, such as a price and
// its quantity break.
const std::array<FieldDescriptor, kFieldCount> kItemFields = {{
    text_field(3, 42, 35, 0),                      // 1 description
    text_field(4, 42, 1, -1),                      // 2 product type
    text_field(5, 42, 3, -1),                      // 3 product line
    text_field(6, 42, 2, -1),                      // 4 unit of measure
    text_field(7, 42, 8, -1),                      // 5 bin location
    text_field(8, 42, 12, -1),                     // 6 substitute code
    number_field(9, 42, 12, "D", "  #######.##"),  // 7 list price
    number_field(9, 70, 7, "S", "#######"),        // 8 price multiplier
    number_field(10, 42, 12, "D", "  #######.##"),
    number_field(10, 57, 7, "S", "#######"),
    number_field(11, 42, 12, "D", "  #######.##"),
    number_field(11, 57, 7, "S", "#######"),
    number_field(12, 42, 12, "D", "  #######.##"),
    number_field(12, 57, 7, "S", "#######"),
    number_field(13, 42, 12, "D", "  #######.##"),
    number_field(13, 57, 7, "S", "#######"),
    number_field(14, 42, 8, "S", "#######"),       // 17 quantity in stock
    text_field(15, 42, 6, -1),                     // 18 vendor code
    text_field(16, 42, 12, -1),                    // 19 vendor product code
    number_field(17, 42, 5, "I", "#####"),         // 20 lead time
    number_field(18, 42, 7, "S", "#######"),
    number_field(19, 42, 7, "S", "#######"),
    number_field(20, 42, 12, "D", "  #######.##"), // 23 landed cost
    number_field(20, 57, 8, "D", "########"),      // 24 per
    number_field(20, 66, 12, "D", "  #######.##"), // 25 purchase cost
    text_field(21, 42, 1, -1),                     // 26 second tax flag
    text_field(22, 42, 1, -1),                     // 27 first tax flag
    number_field(22, 60, 7, "S", "#######"),       // 28 tax rate
}};

namespace {

const FieldDescriptor& desc(int field) { return kItemFields[static_cast<size_t>(field - 1)]; }
std::string kind_of(int field) { return desc(field).kind; }
bool is_text(int field) { return kind_of(field).empty(); }

bool all_blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// Reading stops at the first character that cannot belong to a number, and a blank entry gives 0.
double number_of(const std::string& text) {
  const char* p = text.c_str();
  while (*p == ' ') ++p;
  return std::strtod(p, nullptr);
}

bool is_one_of(const std::string& key, std::initializer_list<const std::string*> keys) {
  // Enter arrives as an empty key, and a key setting may be empty too. Without the two empty
  // tests, Enter would match such a setting.
  if (key.empty()) return false;
  for (const std::string* k : keys)
    if (!k->empty() && *k == key) return true;
  return false;
}

// An empty result means no prompt, and walk then leaves row 24 alone.
std::string prompt_for(int field, const EditContext& ctx) {
  switch (field) {
    case kType: return "Enter 'M'anufactured, 'P'urchased or 'S'ervice.";
    case kProductLine: return "Press <F3> or <F4> to scroll.";
    case kVendorProductCode: return ctx.bar_coding_on ? "Enter bar-code to assign to product." : "";
    case kTaxFlag2: return "Enter 'E'xtra or e'X'empt.";
    case kTaxFlag1: return "Enter 'E'xtra, e'X'empt or 'I'ncluded.";
    case kTaxRate: return "Enter the " + ctx.tax_name + " rate.";
    default: return "";
  }
}

}  // namespace

int DecimalPlaces(double x) {
  if (x == RoundDouble(x, 0)) return 0;
  // Tries 1, 2 and 3 decimals and takes the first that makes the scaled value whole. Comparing at
  // 4 places hides binary noise: 0.07 * 100 is slightly more than 7 but still gives 2. What
  // remains, such as 1.2345, falls through to 4.
  for (int k = 1; k <= 3; ++k) {
    const double scaled = x * std::pow(10.0, k);
    if (RoundDouble(scaled, 4) == RoundDouble(scaled, 0)) return k;
  }
  return 4;
}

// Picks the mask by the decimals the value needs, trading whole digits for decimals so that the
// width stays at 7 or 12 characters and the columns line up. A quantity of 2.25 gets "####.##",
// and a price of 12.345 gets "########.###". The quantity group stops at three decimals, the price
// group at four.
std::string MaskFor(int field, double x) {
  const int d = DecimalPlaces(x);
  switch (field) {
    case kMultiplier: case kBreak1: case kBreak2: case kBreak3: case kBreak4: case kQuantity: case kTaxRate:
      if (d == 0) return desc(field).mask;
      if (d == 1) return "#####.#";
      if (d == 2) return "####.##";
      return "###.###";
    case kListPrice: case kPrice1: case kPrice2: case kPrice3: case kPrice4: case kLandedCost:
    case kPurchaseCost:
      if (d <= 2) return desc(field).mask;
      if (d == 3) return "########.###";
      return "#######.####";
    default:
      return desc(field).mask;
  }
}

std::string WordFor(int field, const std::string& value) {
  // The words are padded to one width, 12 for types and 8 for tax flags, so that a shorter word
  // wipes a longer one already on the screen.
  if (field == kType) {
    if (value == "M") return "Manufactured";
    if (value == "P") return "Purchased   ";
    if (value == "S") return "Service     ";
    return "            ";
  }
  if (value == "E") return "Extra   ";
  if (value == "X") return "Exempt  ";
  // Reached by "I", but also by any other value that is neither "E" nor "X".
  return "Included";
}

std::string TaxName(const std::string& country_code) {
  if (country_code == "B") return "VAT";
  if (country_code == "C") return "GST";
  return "City Sales Tax";
}

EditScreen::EditScreen(Run& r, EditContext& ctx) : r_(r), ctx_(ctx) { configure(); }

void EditScreen::configure() {
  // A field that is off keeps its row number with a minus sign. The multiplier starts off when the
  // feature is off, which also keeps walk from asking its question.
  for (int i = 1; i <= kFieldCount; ++i) rows_[i] = desc(i).row;
  if (!ctx_.price_multiplier_on) rows_[kMultiplier] = -desc(kMultiplier).row;
}

// The row is taken from the table each time, not negated in place, so repeating a call with the
// same setting changes nothing.
void EditScreen::enable(int field, bool on) { rows_[field] = on ? desc(field).row : -desc(field).row; }

void EditScreen::put(int row, int col, const std::string& text) {
  r_.scr().locate(row, col);
  r_.scr().print(text);
}

void EditScreen::draw() {
  Screen& s = r_.scr();
  const ContextBlock& cb = r_.cb;
  s.color(cb.colour_bar_fg, cb.colour_bar_bg);
  put(1, 2, " Product Code ");
  put(1, 32, " Division " + ctx_.division + " ");
  put(1, 62, " Update Inventory ");
  // The horizontal runs are 38 and 39 long: corner, 38, junction, 39 and corner make 80 columns,
  // with the junction in column 40 above the divider.
  std::string h38, h39;
  for (int i = 0; i < 38; ++i) h38 += cb.box_horizontal;
  h39 = h38 + cb.box_horizontal;
  s.color(cb.colour_frame, cb.colour_background);
  put(2, 1, cb.box_top_left + h38 + cb.box3_chars[3] + h39 + cb.box_top_right);
  put(23, 1, cb.box_bottom_left + h38 + cb.box3_chars[5] + h39 + cb.box_bottom_right);
  const bool us = country(cb) == Country::U;
  for (int k = 1; k <= kLabelCount; ++k) {
    const int row = k + 2;
    const ItemLabel& l = kItemLabels[static_cast<size_t>(k - 1)];
    // Without multipliers label 7 shortens to "List Price"; for country U the last two labels
    // become the state and city tax.
    const bool alternative = (k == 7 && !ctx_.price_multiplier_on) || (k >= 19 && us);
    s.color(cb.colour_frame, cb.colour_background);
    put(row, 1, cb.box_vertical);
    s.color(cb.colour_text, cb.colour_background);
    put(row, 2, PadRight(" " + std::string(alternative ? l.alternative : l.label), 38));
    s.color(cb.colour_frame, cb.colour_background);
    put(row, 40, cb.box3_chars[0]);
    put(row, 41, std::string(39, ' '));
    put(row, 80, cb.box_vertical);
  }
  s.color(cb.colour_text, cb.colour_background);
  for (int row : {10, 11, 12, 13, 20}) put(row, 55, "/");
}

void EditScreen::set_defaults() {
  const bool bc = country(r_.cb) != Country::U;
  for (int i = 1; i <= kFieldCount; ++i) {
    v_.f[i].text = is_text(i) ? std::string(static_cast<size_t>(desc(i).length), ' ') : "";
    v_.f[i].number = 0;
  }
  // edit_field refuses a per quantity below 1, so a new item has to start with 1 and not with the
  // general 0.
  v_.f[kPer].number = 1;
  v_.f[kTaxFlag2].text = "E";
  // Outside country U a new item starts as taxed extra at the division's second rate. For country
  // U it starts exempt with rate 0, and show then switches the rate field off.
  v_.f[kTaxFlag1].text = bc ? "E" : "X";
  v_.f[kTaxRate].number = bc ? r_.cb.division_tax_rate_2 : 0.0f;
  v_.multiplier_answer = "N";
  v_.old_vendor_product_code = std::string(12, ' ');
  v_.new_vendor_product_code = std::string(12, ' ');
}

void EditScreen::load(const ItemRecord& rec) {
  r_.scr().locate(24, 1);
  r_.scr().print(CenteredText(r_, "Reading from files. Please wait ..."));
  auto text = [&](int f, const std::string& t) { v_.f[f].text = PadRight(t, desc(f).length); };
  text(kDescription, rec.description);
  text(kType, rec.product_type);
  text(kProductLine, rec.product_line);
  text(kUnitOfMeasure, rec.unit_of_measure);
  text(kBinLocation, rec.bin_location);
  text(kSubstitute, rec.substitute_code);
  v_.f[kListPrice].number = rec.list_price;
  v_.f[kMultiplier].number = rec.price_multiplier;
  v_.f[kPrice1].number = rec.price_1;
  v_.f[kBreak1].number = rec.qty_break_1;
  v_.f[kPrice2].number = rec.price_2;
  v_.f[kBreak2].number = rec.qty_break_2;
  v_.f[kPrice3].number = rec.price_3;
  v_.f[kBreak3].number = rec.qty_break_3;
  v_.f[kPrice4].number = rec.price_4;
  v_.f[kBreak4].number = rec.qty_break_4;
  // The form shows the sum of both quantities, which cannot be split again. That is why save_into
  // writes a quantity only for a new item.
  v_.f[kQuantity].number = rec.qty_1 + rec.qty_2;
  text(kVendorCode, rec.vendor_code);
  text(kVendorProductCode, rec.vendor_product_code);
  v_.f[kLeadTime].number = rec.lead_time_days;
  v_.f[kMinimumStock].number = rec.minimum_stock;
  v_.f[kOrderQuantity].number = rec.order_quantity;
  // This is the average, not cost_1. save_into compares the edited value with the same average to
  // see whether a new cost was typed.
  v_.f[kLandedCost].number = average_cost(rec);
  v_.f[kPer].number = rec.per_quantity;
  v_.f[kPurchaseCost].number = rec.purchase_cost;
  text(kTaxFlag2, rec.tax_flag_2);
  text(kTaxFlag1, rec.tax_flag_1);
  v_.f[kTaxRate].number = rec.default_tax_rate;
  // Both copies start equal; walk later refreshes only the new one, so the pair shows whether the
  // code changed.
  v_.old_vendor_product_code = v_.new_vendor_product_code = PadRight(rec.vendor_product_code, 12);
  v_.multiplier_answer = rec.multiplier_priced;
  r_.scr().locate(24, 1);
  r_.scr().print(std::string(79, ' '));
}

void EditScreen::show_word(int field) {
  r_.scr().color(r_.cb.colour_text, r_.cb.colour_background);
  // The word starts in the field's own column and covers the one-letter value, so it must be
  // painted after the letter.
  put(desc(field).row, desc(field).column, WordFor(field, v_.f[field].text));
}

void EditScreen::show_product_line(const std::string& code) {
  // An unknown code leaves these blanks, which wipe the previous title. In a list entry the first
  // 3 characters are the code and the rest is the title.
  std::string shown(33, ' ');
  for (const std::string& e : ctx_.product_lines)
    if (e.substr(0, 3) == code.substr(0, 3)) {
      shown = PadRight(e.substr(3), 30);
      break;
    }
  r_.scr().color(r_.cb.colour_text, r_.cb.colour_background);
  put(5, 46, shown);
}

void EditScreen::show_field(int field) {
  const FieldDescriptor& d = desc(field);
  r_.scr().color(r_.cb.colour_text, r_.cb.colour_background);
  const std::string k = d.kind;
  const double x = v_.f[field].number;
  if (k.empty())
    put(d.row, d.column, PadRight(v_.f[field].text, d.length));
  else if (k == "I")
    put(d.row, d.column, FormatMask(d.mask, x));
  else
    put(d.row, d.column, FormatMask(MaskFor(field, RoundDouble(x, 4)), RoundDouble(x, 4)));
  if (field == kType || field == kTaxFlag2 || field == kTaxFlag1) show_word(field);
  if (field == kProductLine) show_product_line(v_.f[field].text);
}

void EditScreen::show() {
  // The rate is shown and edited only when the first tax flag is not exempt.
  enable(kTaxRate, v_.f[kTaxFlag1].text.substr(0, 1) != "X");
  if (ctx_.price_multiplier_on) {
    r_.scr().color(r_.cb.colour_text, r_.cb.colour_background);
    if (v_.multiplier_answer != "Y") {
      put(9, 58, "Not using multiplier");
      // Switched off just for the loop below, because the multiplier at column 70 would be painted
      // over this text. It is switched on again at the end so that walk can ask its question.
      enable(kMultiplier, false);
    } else {
      put(9, 58, "Multiplier:         ");
    }
  }
  // walk switches the quantity off for an existing item and does not switch it back, so it has to
  // be restored here or it would not be painted.
  enable(kQuantity, true);
  for (int i = 1; i <= kFieldCount; ++i)
    if (enabled(i)) show_field(i);
  if (ctx_.price_multiplier_on) enable(kMultiplier, true);
}

void EditScreen::clear() {
  r_.scr().color(r_.cb.colour_text, r_.cb.colour_background);
  put(1, 17, std::string(12, ' '));
  for (int row = 3; row <= 22; ++row) put(row, 42, std::string(37, ' '));
  // The blanks above run from column 42 to 78 and take the slashes in column 55 with them.
  for (int row : {10, 11, 12, 13, 20}) put(row, 55, "/");
}

std::string EditScreen::starting_text(int field) const {
  const FieldDescriptor& d = desc(field);
  const std::string k = d.kind;
  if (k.empty()) return PadRight(v_.f[field].text, d.length);
  // Numbers are edited as text, so the stored value is turned back into characters in the way its
  // kind needs.
  const double x = RoundDouble(v_.f[field].number, 5);
  if (k == "I") return IntegerToText(static_cast<int>(x), d.length);
  if (k == "S") return SingleToText4(static_cast<float>(x), d.length);
  return DoubleToText5(x, d.length);
}

void EditScreen::store(int field, const std::string& edited) {
  const FieldDescriptor& d = desc(field);
  const std::string k = d.kind;
  if (k.empty()) {
    v_.f[field].text = PadRight(edited, d.length);
  } else {
    const double x = number_of(edited);
    if (k == "I") {
      double w = RoundDouble(x, 0);
      // The limits must be applied before the cast, since converting a number outside the int16_t
      // range is undefined. An entry of 40000 is stored as 32767.
      if (w > 32767) w = 32767;
      if (w < -32768) w = -32768;
      v_.f[field].number = static_cast<int16_t>(w);
    } else if (k == "S") {
      // Kind "S" keeps three decimals and the remaining numbers four, matching the finest masks of
      // MaskFor. An entry of 2.3456 becomes 2.346 here but stays as typed in a price.
      v_.f[field].number = static_cast<float>(RoundDouble(x, 3));
    } else {
      v_.f[field].number = RoundDouble(x, 4);
    }
  }
  const FieldDescriptor& dd = desc(field);
  r_.scr().color(r_.cb.colour_text, r_.cb.colour_background);
  if (k.empty())
    put(dd.row, dd.column, v_.f[field].text);
  else if (k == "I")
    put(dd.row, dd.column, FormatMask(dd.mask, v_.f[field].number));
  else
    put(dd.row, dd.column, FormatMask(MaskFor(field, v_.f[field].number), v_.f[field].number));
  if (field == kType || field == kTaxFlag2 || field == kTaxFlag1) show_word(field);
  if (field == kProductLine) show_product_line(v_.f[field].text);
}

// Edits field i until its value passes; returns the key that ended it.
bool EditScreen::edit_field(int field, std::string& exit_key) {
  const ContextBlock& cb = r_.cb;
  const FieldDescriptor& d = desc(field);
  std::string value = starting_text(field);
  // Only a new item offers serial numbers, and only when the caller supplied the routine. Its
  // total replaces the quantity, and the starting text is rebuilt because it was made from the old
  // number. The operator can still edit the result.
  if (field == kQuantity && ctx_.adding && ctx_.serial_setup) {
    std::string answer;
    int column = 0;
    AskYesNo(r_, "Do you want to put in serial numbers", 24, column, 1, answer, 0);
    double total = 0;
    if (answer == "Y" && ctx_.serial_setup(&total)) {
      v_.f[kQuantity].number = static_cast<float>(total);
      value = starting_text(field);
    }
  }
  for (;;) {
    // The word shown here is wider than the one-character field, so it is blanked before editing
    // or its tail would stay beside the letter.
    if (field == kType || field == kTaxFlag2 || field == kTaxFlag1) put(d.row, d.column, std::string(12, ' '));
    std::string edited;
    if (field == kProductLine) {
      ListKeyIn e;
      e.list = &ctx_.product_lines;
      e.count = static_cast<int>(ctx_.product_lines.size());
      e.rest_row = 5;
      e.rest_column = 46;
      e.entry_row = d.row;
      e.entry_column = d.column;
      e.key_width = 3;
      e.key_length = 3;
      e.upper_case = -1;
      e.numeric = 0;
      e.blank_ok = -1;
      e.program_code = "ZQMT";
      e.value = value;
      ListKeyOut out = EnterListKey(r_, e);
      edited = out.value;
      exit_key = out.exit_key;
    } else {
      EditFieldOut out = EditField(r_, d, value);
      edited = out.value;
      exit_key = out.exit_key;
    }
    edited = PadRight(edited, d.length);
    // A refused entry becomes the next starting text, so the operator corrects it instead of
    // typing it again.
    value = edited;
    bool ok = true;
    if (field == kType) ok = edited == "M" || edited == "P" || edited == "S";
    if (field == kProductLine && !ctx_.product_lines.empty() && all_blank(edited)) {
      r_.kb().bell();
      ShowMessageAndWait(r_, "Please select a product line.", 24, cb.colour_message);
    }
    // A blank entry reads as 0 and is refused as well.
    if (field == kPer) ok = number_of(edited) >= 1;
    if (field == kTaxFlag2) ok = edited == "E" || edited == "X";
    if (field == kTaxFlag1) {
      ok = edited == "E" || edited == "X" || edited == "I";
      if (ok) {
        const bool rate = edited != "X";
        // The switch is set before walk picks the next field, so leaving with "X" skips the rate
        // at once and its old digits disappear from the screen.
        enable(kTaxRate, rate);
        if (!rate) put(desc(kTaxRate).row, desc(kTaxRate).column, std::string(7, ' '));
      }
    }
    if (!ok) {
      r_.kb().bell();
      continue;
    }
    // These keys have no meaning in a field here: editing resumes with the text typed so far, and
    // nothing is stored. The remaining keys go back to walk.
    if (is_one_of(exit_key, {&cb.key_extra_1, &cb.key_extra_2, &cb.key_scroll_back, &cb.key_scroll_forward,
                             &cb.key_lookup, &cb.key_extra_3, &cb.key_page_up, &cb.key_page_down}))
      continue;
    store(field, edited);
    return true;
  }
}

// The multiplier question on arriving at field 8; true when field 8 is to be edited.
bool EditScreen::ask_multiplier(int /*direction*/) {
  r_.scr().color(r_.cb.colour_text, r_.cb.colour_background);
  put(24, 17, "Is price based on a price multiplier (Y/N)?");
  EditFieldIn in;
  in.row = 24;
  in.column = 62;
  in.length = 1;
  in.upper_case = -1;
  in.yes_no = -1;
  in.exit_mode = 0;
  in.display_width = 3;
  // The previous answer is offered again, or "N" when the record holds none.
  in.value = v_.multiplier_answer.empty() ? "N" : v_.multiplier_answer.substr(0, 1);
  EditFieldOut out = EditField(r_, in);
  v_.multiplier_answer = out.value.substr(0, 1);
  r_.scr().locate(24, 1);
  r_.scr().print(std::string(79, ' '));
  r_.scr().color(r_.cb.colour_text, r_.cb.colour_background);
  if (v_.multiplier_answer == "N") {
    put(9, 58, "Not using multiplier");
    return false;
  }
  put(9, 58, "Multiplier:         ");
  return true;
}

bool EditScreen::walk() {
  const ContextBlock& cb = r_.cb;
  // The stock quantity can be entered only while adding an item.
  if (!ctx_.adding) enable(kQuantity, false);
  v_.cost_editable = false;
  // A cost already above zero is locked. One that rounds to zero stays open, and cost_editable
  // records that for save_into. This is decided once before the loop, so a cost typed in the first
  // pass can still be corrected in a second.
  if (RoundDouble(v_.f[kLandedCost].number, 4) > 0)
    enable(kLandedCost, false);
  else
    v_.cost_editable = true;

  bool accepted = false;
  for (;;) {
    int i = 1;
    // The direction also decides which way fields that are off are skipped, so moving up does not
    // bounce back down.
    int dir = 1;
    bool ended = false;
    while (!ended) {
      while (i >= 1 && i <= kFieldCount && !enabled(i)) i += dir;
      // Running off the top restarts at the first field going forward; running off the bottom ends
      // the pass.
      if (i < 1) {
        i = 1;
        dir = 1;
        continue;
      }
      if (i > kFieldCount) break;
      if (i == kMultiplier && !ask_multiplier(dir)) {
        // After a "No" the walk goes on in the direction it came from, so moving up from field 9
        // reaches field 7.
        i += dir;
        continue;
      }
      const std::string prompt = prompt_for(i, ctx_);
      if (!prompt.empty()) {
        r_.scr().locate(24, 1);
        r_.scr().print(CenteredText(r_, prompt));
      }
      std::string key;
      edit_field(i, key);
      if (!prompt.empty()) {
        r_.scr().locate(24, 1);
        r_.scr().print(std::string(79, ' '));
      }
      if (!key.empty() && key == cb.key_up) {
        if (i > 1) --i;
        dir = -1;
      } else if (!key.empty() && key == cb.key_down) {
        ++i;
        dir = 1;
      } else if (!key.empty() && key == cb.key_first_field) {
        i = 1;
        dir = 1;
      } else if (!key.empty() && key == cb.key_last_field) {
        i = kFieldCount;
        // Going backward matters when the last field is off: with an exempt first tax flag, field
        // 28 is skipped and the cursor lands on 27.
        dir = -1;
      } else if (!key.empty() && key == cb.key_exit) {
        // Exit ends the pass but discards nothing: edit_field has already stored this field, and
        // the closing questions still follow.
        ended = true;
      } else {
        ++i;
        dir = 1;
      }
    }
    // This is only a warning; the operator can still accept the item.
    if (RoundDouble(v_.f[kLandedCost].number, 4) > RoundDouble(v_.f[kListPrice].number, 4))
      ShowMessageAndWait(r_, "The COST is greater than the LIST PRICE.", 24, cb.colour_message);
    std::string answer;
    int column = 0;
    AskYesNo(r_, "Is the above correct", 24, column, 1, answer, 0);
    if (answer == "Y") {
      accepted = true;
      break;
    }
    column = 0;
    // "Y" starts again at the first field with the edited values kept. Another answer leaves with
    // false.
    AskYesNo(r_, "Do you want to work on the same inventory code", 24, column, 1, answer, 0);
    if (answer != "Y") break;
  }
  // The lock must be undone, or the next show would leave out the landed cost.
  enable(kLandedCost, true);
  v_.new_vendor_product_code = PadRight(v_.f[kVendorProductCode].text, 12);
  return accepted;
}

void EditScreen::save_into(ItemRecord& rec, const std::string& code, bool adding) const {
  auto text = [&](int f) { return v_.f[f].text; };
  auto single = [&](int f) { return static_cast<float>(v_.f[f].number); };
  // Taken before rec is changed, because average_cost reads the record itself.
  const double average = average_cost(rec);
  rec.product_code = code;
  rec.division = ctx_.division;
  rec.description = text(kDescription);
  rec.product_line = text(kProductLine);
  rec.unit_of_measure = text(kUnitOfMeasure);
  rec.substitute_code = text(kSubstitute);
  rec.list_price = v_.f[kListPrice].number;
  rec.price_1 = v_.f[kPrice1].number;
  rec.qty_break_1 = single(kBreak1);
  rec.price_2 = v_.f[kPrice2].number;
  rec.qty_break_2 = single(kBreak2);
  rec.price_3 = v_.f[kPrice3].number;
  rec.qty_break_3 = single(kBreak3);
  rec.price_4 = v_.f[kPrice4].number;
  rec.qty_break_4 = single(kBreak4);
  rec.bin_location = text(kBinLocation);
  rec.vendor_code = text(kVendorCode);
  rec.vendor_product_code = text(kVendorProductCode);
  rec.lead_time_days = static_cast<int16_t>(v_.f[kLeadTime].number);
  rec.minimum_stock = single(kMinimumStock);
  rec.order_quantity = single(kOrderQuantity);
  rec.tax_flag_1 = text(kTaxFlag1);
  rec.tax_flag_2 = text(kTaxFlag2);
  rec.product_type = text(kType);
  rec.default_tax_rate = single(kTaxRate);
  rec.per_quantity = v_.f[kPer].number;
  rec.purchase_cost = v_.f[kPurchaseCost].number;
  const double landed = v_.f[kLandedCost].number;
  // An add stores the landed cost as typed. For an existing item it is stored only if the field
  // was open and the value differs from the average at two decimals: with an average of 0, typing
  // 12.50 is stored and 0.004 is not.
  if (adding || (v_.cost_editable && RoundDouble(landed, 2) != RoundDouble(average, 2))) rec.cost_1 = landed;
  if (adding) rec.qty_1 = single(kQuantity);
  // With the feature off, the record keeps the multiplier and answer it already had.
  if (ctx_.price_multiplier_on) {
    rec.price_multiplier = single(kMultiplier);
    rec.multiplier_priced = v_.multiplier_answer;
  }
}

}  // namespace cvx::zqmt
