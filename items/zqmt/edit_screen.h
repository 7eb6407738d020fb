// The item edit screen of item maintenance: the label and field tables, loading an item into the
// screen values, showing them, walking the fields with their checks, and clearing them again.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "formats/inventor.h"
#include "lib/screen/field_editor.h"

namespace cvx {
class Run;
}

namespace cvx::zqmt {

constexpr int kFieldCount = 28;
constexpr int kLabelCount = 20;

struct ItemLabel {
  const char* label;
  const char* alternative;  // "@": none
};
extern const std::array<ItemLabel, kLabelCount> kItemLabels;
// kItemFields[i - 1] is field i.
extern const std::array<FieldDescriptor, kFieldCount> kItemFields;

// Field numbers the program refers to by name.
enum Field : int {
  kDescription = 1, kType = 2, kProductLine = 3, kUnitOfMeasure = 4, kBinLocation = 5, kSubstitute = 6,
  kListPrice = 7, kMultiplier = 8, kPrice1 = 9, kBreak1 = 10, kPrice2 = 11, kBreak2 = 12, kPrice3 = 13,
  kBreak3 = 14, kPrice4 = 15, kBreak4 = 16, kQuantity = 17, kVendorCode = 18, kVendorProductCode = 19,
  kLeadTime = 20, kMinimumStock = 21, kOrderQuantity = 22, kLandedCost = 23, kPer = 24, kPurchaseCost = 25,
  kTaxFlag2 = 26, kTaxFlag1 = 27, kTaxRate = 28,
};

// Decimal places a value shows with: 0 for a whole number, else the first of 1 to 3 that holds it
// to 4 places, else 4.
int DecimalPlaces(double x);
// The display mask of field i for the value x.
std::string MaskFor(int field, double x);
// "Manufactured", "Extra   " and so on: the words shown for fields 2, 26 and 27.
std::string WordFor(int field, const std::string& value);
// "VAT", "GST" or "City Sales Tax".
std::string TaxName(const std::string& country_code);

// A field's value in its stored form: the text of a text field, the number of a numeric one
// (already carried through the single or integer of its type).
struct FieldValue {
  std::string text;
  double number = 0;
};

struct ScreenValues {
  std::array<FieldValue, kFieldCount + 1> f;  // [1..28]
  std::string multiplier_answer = "N";
  std::string old_vendor_product_code;
  std::string new_vendor_product_code;
  bool cost_editable = false;
};

// What the screen needs of the program around it.
struct EditContext {
  bool price_multiplier_on = false;
  bool bar_coding_on = false;
  std::string tax_name;
  std::string division;                    // working division, on the title bar
  std::vector<std::string> product_lines;  // 33-character records, sorted on the code
  bool adding = false;
  // While adding with serial grids on: the set-up of the new item's grid, which gives its total.
  std::function<bool(double*)> serial_setup;
};

class EditScreen {
 public:
  EditScreen(Run& r, EditContext& ctx);

  // Field rows from the table, with the multiplier field off while its switch is off.
  void configure();
  void draw();
  // The new-item defaults of an add.
  void set_defaults();
  void load(const ItemRecord& rec);
  void show();
  // true: accepted; false: cancelled.
  bool walk();
  void clear();

  // Puts the screen values into the record (an add fills a new record first).
  void save_into(ItemRecord& rec, const std::string& code, bool adding) const;

  ScreenValues& values() { return v_; }
  const ScreenValues& values() const { return v_; }
  bool enabled(int field) const { return rows_[field] > 0; }

 private:
  void enable(int field, bool on);
  void show_field(int field);
  void show_word(int field);
  void show_product_line(const std::string& code);
  std::string starting_text(int field) const;
  void store(int field, const std::string& edited);
  bool edit_field(int field, std::string& exit_key);
  bool ask_multiplier(int direction);
  void put(int row, int col, const std::string& text);

  Run& r_;
  EditContext& ctx_;
  ScreenValues v_;
  std::array<int, kFieldCount + 1> rows_{};
};

}  // namespace cvx::zqmt
