// ZQLB, the product labels: warehouse labels (code, division, description) or pricing labels (code,
// list price, the supplier's code, description) for the items of one division, on one of the two
// label printers, in code, product-line or bin order, a number per product or one per unit in
// stock. Started by the reports menu and always back there.
#pragma once

#include <array>
#include <string>

#include "formats/inventor.h"
#include "lib/base/context_block.h"
#include "lib/reporting/item_prompts.h"
#include "lib/reporting/label_printer.h"
#include "platform/station.h"

namespace cvx {

void run_zqlb(ContextBlock& cb, Station& st);

namespace zqlb {

// The ten prompt texts, text of prompt k at [k - 1].
const std::vector<std::string>& PromptTable();

// Empty lines above and below a label's three printed lines: (height x 6 - 3) split with the
// whole half on top and the rest, rounded (halves to even), below. Heights below 0.5 inch count as
// 0.5, and pricing labels, which print one line of their bottom margin less, below 0.6 so that
// they keep one.
struct Margins {
  int top = 0;
  int bottom = 0;
};
float LabelHeight(float typed, bool pricing);
Margins LabelMargins(float height);

// The four fields of a label as printed, with its number of labels.
struct HeldLabel {
  std::string code;
  std::string second;  // division, or the price text
  std::string description;
  std::string vendor_code;
  int count = 0;
};

// What the three label prompts select.
struct LabelSelection : ItemSelection {
  bool pricing = false;       // "P"; else warehouse
  float height = 1;           // inches, at least 0.5
  bool per_unit = false;      // one label per unit in stock
  int per_product = 1;        // at least 1
};

class Labels : public ItemPromptsProgram {
 public:
  explicit Labels(Run& r);

  LabelSelection sel;
  int printer = 0;  // the label printer, kept for the run
  LabelPrinterControls controls;

  // One product in report order: the labels of its stock or the number asked, the alignment
  // question before the third. Esc before it stops the printing.
  void label_product(const ItemRecord& item);
  HeldLabel label_of(const ItemRecord& item) const;
  void print_labels(const HeldLabel& l);

 protected:
  void load() override;
  bool start_checks() override;
  void ask_prompt(int number) override;
  void reset_totals() override;
  void select_printer() override;
  void print_details() override;
  ReportLeaving leaving() override;  // never the viewer

 private:
  void ask_label_kind();
  void ask_height();
  void ask_per_product();
  void print_warehouse_labels(const HeldLabel& l);
  void print_pricing_labels(const HeldLabel& l);
  bool esc_pressed();
  Margins margins() const;

  int products_ = 0;
  std::array<HeldLabel, 2> held_{};
};

}  // namespace zqlb
}  // namespace cvx
