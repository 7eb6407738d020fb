/*
 * Asks which items to label and how, then prints their labels. The prompts fill sel, and
 * print_details turns it into a filter for a scan of the index. In code order the labels print
 * during the scan; in product-line or bin order the scan fills a sort file, which is then read
 * back. Both ways lead to label_product, which looks for Esc, asks about the alignment before the
 * third product and hands a HeldLabel to the warehouse or pricing layout. The cancelled flag
 * carries an Esc back to the loop that supplies the products.
 */
#include "reports/zqlb/zqlb.h"

#include <cmath>

#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/base/screen_flush.h"
#include "lib/common.h"
#include "lib/frame/program_registry.h"
#include "lib/mask.h"
#include "lib/printing/print_job.h"
#include "lib/reporting/report_items.h"

namespace cvx {

CVX_PROGRAM("ZQLB", run_zqlb);

namespace zqlb {

namespace {

// The shared item prompts come first, so the three texts added here have the numbers 8, 9 and 10
// that ask_prompt handles.
const std::vector<std::string> kPromptTable = [] {
  std::vector<std::string> t = ItemPromptTexts();
  t.insert(t.end(), {
      "Do you wish to print 'W'arehouse or 'P'ricing labels",
      "What is the height of the labels (e.g. 1.75 inches)",
      "Print one label for each quantity in stock",
  });
  return t;
}();

const ItemPromptWords kWords{
    "Print labels for division '",
    "",  // a blank division answer keeps the label division
    "Print labels for all product lines.",
    "Print labels for product line '",
    "Print labels for items supplied by all vendors.",
    "Print labels for items supplied by '",
    "Start printing labels with product code '",
    "Stop printing labels with product code '",
    "Print labels for all product types.",
    "Print labels for product type ",
    "Clear any entry, press <enter> to print labels sorted by product code.",
    "Print labels sorted by ",
};

constexpr int kProgressRow = 20;
constexpr int kSortFile = 12;
// The blanks in the brackets are filled in later by offset from the start of the text: 25
// characters precede the product code, and 58 precede the product line. A change to either text
// has to change the offsets in label_product and print_details too.
constexpr const char* kProgressText = "Printing inventory item [            ]";
constexpr const char* kProgressLine = " from product line [   ]";

bool is_esc(const std::optional<std::string>& k) { return k && *k == "\x1b"; }

std::string progress_text(const std::string& sort) {
  return std::string(kProgressText) + (sort == "L" ? kProgressLine : "");
}
// Centred, halves to the even column.
int progress_column(const std::string& sort) {
  // The short text has 38 characters and starts at column 21; with the product line it has 62 and
  // starts at column 9.
  return static_cast<int>(std::nearbyint((80.0 - static_cast<double>(progress_text(sort).size())) / 2));
}

}  // namespace

const std::vector<std::string>& PromptTable() { return kPromptTable; }

float LabelHeight(float typed, bool pricing) {
  // At 0.5 inch the three printed lines use up the label: 0.5 x 6 - 3 = 0. At 0.6 the remaining
  // 0.6 line rounds to one line below, which the fourth line of a pricing label takes.
  const float floor = pricing ? 0.6f : 0.5f;
  return typed < floor ? floor : typed;
}

Margins LabelMargins(float height) {
  const float lines = height * 6 - 3;
  Margins m;
  // For 1.75 inches lines is 7.5: top is floor(3.75) = 3, and the remaining 4.5 rounds to the even
  // 4.
  m.top = static_cast<int>(std::floor(lines / 2));
  m.bottom = static_cast<int>(std::nearbyint(lines - static_cast<float>(m.top)));
  return m;
}

Labels::Labels(Run& run) : ItemPromptsProgram(run, sel, kWords) {
  access_code = "ZQGA";
  negative_printer_code = false;
  frame_lines = false;
  screen_title = "Product Warehouse and Pricing Labels";
  prompt_table = kPromptTable;
  // Entries stand for screen rows from row 3 on, with 0 for a row without a prompt: prompt 1 is on
  // row 3, prompt 8 on row 17.
  prompt_list = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 9, 10};
}

void Labels::load() {
  load_divisions();
  r.files().close(item_prompts::kIndexFile);
  load_lines_and_index();
}

bool Labels::start_checks() { return set_first_division(); }

ReportLeaving Labels::leaving() { return {menu_target, menu_message}; }

void Labels::ask_prompt(int number) {
  if (ask_item_prompt(number)) return;
  switch (number) {
    case 8: ask_label_kind(); break;
    case 9: ask_height(); break;
    default: ask_per_product(); break;
  }
}

void Labels::ask_label_kind() {
  const std::string t = EnterOneOf("WP", "W");
  if (abandoned) return;
  sel.pricing = t == "P";
  show_echo(std::string("Print ") + (sel.pricing ? "pricing" : "warehouse") + " labels.");
}

void Labels::ask_height() {
  EditFieldIn in;
  in.length = 4;
  in.numeric = -1;
  in.display_width = 4;
  in.value = "1";
  const EditFieldOut out = EditAnswer(in);
  if (abandoned) return;
  // The floor depends on the kind of label, so the kind has to be asked before the height.
  // margins() applies the floor again, which covers a height set before the kind changed.
  sel.height = LabelHeight(static_cast<float>(TextToNumber(out.value)), sel.pricing);
  show_echo("Label height is " + SingleToText4(sel.height, 20) + "  inches.");
}

void Labels::ask_per_product() {
  EditFieldIn in;
  in.length = 1;
  in.upper_case = -1;
  in.yes_no = -1;
  in.display_width = 1;
  in.value = "N";
  const EditFieldOut out = EditAnswer(in);
  if (abandoned) return;
  if (PadRight(out.value, 1) == "Y") {
    sel.per_unit = true;
    show_echo("Print one label for each quantity in stock.");
    return;
  }
  sel.per_unit = false;
  Screen& s = r.scr();
  s.color_fg(cb.colour_text);
  s.locate(screen_row(), 5);
  s.print(PadRight("Enter no of labels for each product", 70));
  EditFieldIn count;
  count.row = screen_row();
  count.column = 41;
  count.length = 3;
  count.numeric = -1;
  count.exit_mode = -1;
  count.display_width = 3;
  count.value = "1";
  const EditFieldOut n = EditField(r, count);
  key = n.exit_key;
  // This field calls EditField directly, so the exit key has to be turned into abandoned here. An
  // empty key_exit matches nothing.
  if (!cb.key_exit.empty() && key == cb.key_exit) {
    abandoned = true;
    return;
  }
  const double typed = std::floor(TextToNumber(n.value));
  sel.per_product = typed < 1 ? 1 : static_cast<int>(typed);
  show_echo(FormatMask("Print ### labels per product.", sel.per_product));
}

// ---- The print job ----

void Labels::reset_totals() {
  products_ = 0;
  held_ = {};
}

void Labels::select_printer() { SelectLabelPrinter(r, 23, printer, controls); }

void Labels::print_details() {
  using namespace item_prompts;
  ItemFilter f;
  f.product_line = sel.product_line.empty() ? kAll : sel.product_line;
  f.vendor = sel.vendor;
  f.start_code = sel.start_code;
  f.end_code = sel.end_code;
  f.division = sel.division;
  f.product_type = sel.product_type;
  f.vendor_alias_on = vendor_alias_on;
  // Only the entry whose key is the item's own code: a leftover alias or stale entry would print
  // a second set of the item's labels.
  f.compare_index_key = true;
  f.exclude_service = false;
  f.all_divisions_allowed = false;
  const ScanInput in{kIndexFile, kInventoryFile, index_count, sel.start_position};
  Screen& s = r.scr();
  auto show_progress = [&] {
    clear_row(kProgressRow, 17, 50);
    s.locate(kProgressRow, progress_column(sel.sort));
    s.print(progress_text(sel.sort));
    s.locate(24, 1);
    s.print(CenteredText(r, "Press <esc> to stop printing. "));
    s.color_fg(cb.colour_text);
  };
  if (sel.no_live_entry) return;
  // The index is already in code order, so labels print during the scan, and returning false after
  // an Esc ends it.
  if (sel.sort != "L" && sel.sort != "B") {
    show_progress();
    ScanItems(r, in, [&](const ScannedItem& item) {
      if (ItemPasses(f, item)) label_product(item.item);
      return !cancelled;
    });
    return;
  }

  s.locate(24, 1);
  s.print(CenteredText(r, "Sorting. Please wait ..."));
  flush_screen_now(r);
  const bool by_line = sel.sort == "L";
  // A sort record is the line (3) or bin (8), the product code (12) and the record number (2): 17
  // or 22 bytes. The sort key leaves out the last two.
  const int length = by_line ? 17 : 22;
  SortRuns runs(r, kSortFile, length, length - 2);
  ScanItems(r, in, [&](const ScannedItem& item) {
    if (!ItemPasses(f, item)) return true;
    std::string key;
    if (by_line) {
      key = PadRight(item.item.product_line, 3);
      // The line's number takes the place of its code, so the groups come in the order of the
      // numbers. A line that is not in the table sorts by its own code.
      for (size_t i = 0; i < product_lines.size(); ++i)
        if (product_lines[i].substr(0, 3) == key) {
          key = product_line_numbers[i];
          break;
        }
    } else {
      key = PadRight(item.item.bin_location, 8);
    }
    runs.add(key + PadRight(item.item.product_code, kItemCodeWidth) + RecordBytes(item.record));
    return true;
  });
  runs.finish();
  clear_row(24);
  show_progress();
  GroupWalk groups;
  std::string key;
  while (!cancelled && runs.next(&key)) {
    if (by_line) {
      const ProductLineGroup g = GroupOfKey(key, product_lines);
      // sel.product_line is overwritten with the current group below, so the user's choice is read
      // from kept_product_line.
      if (groups.enter(g) && GroupPasses(sel.kept_product_line.empty() ? kAll : sel.kept_product_line, g.code)) {
        sel.product_line = g.code;
        s.color_fg(cb.colour_text);
        s.locate(kProgressRow, progress_column(sel.sort) + 58);
        s.print(g.code);
      }
    }
    // The sort file holds keys only, so the item is read again by the record number at the end of
    // the key.
    label_product(decode_item_record(r.files().read(kInventoryFile, KeyRecord(key))));
  }
}

Margins Labels::margins() const { return LabelMargins(LabelHeight(sel.height, sel.pricing)); }

HeldLabel Labels::label_of(const ItemRecord& item) const {
  HeldLabel l;
  l.code = PadRight(item.product_code, 12);
  l.description = PadRight(item.description, 35);
  l.vendor_code = PadRight(item.vendor_product_code, 12);
  // The sign is dropped, so a list price of -12.5 is printed as 12.50.
  if (sel.pricing) l.second = DoubleToText5(std::fabs(RoundDouble(item.list_price, 4)), 20);
  else l.second = PadRight(item.division, 2);
  // The sum is cut to whole units: 1.5 + 1.5 gives 3 and 2.7 gives 2. A negative stock gives a
  // negative count, which print_labels treats as no labels.
  if (sel.per_unit) l.count = static_cast<int>(std::floor(item.qty_1 + item.qty_2));
  else l.count = sel.per_product;
  return l;
}

// Reads the keyboard without waiting; any other key is dropped.
bool Labels::esc_pressed() {
  flush_screen_throttled(r);
  return is_esc(r.kb().poll_key());
}

void Labels::label_product(const ItemRecord& item) {
  if (esc_pressed()) {
    cancelled = true;
    return;
  }
  Screen& s = r.scr();
  s.color_fg(cb.colour_text);
  s.locate(kProgressRow, progress_column(sel.sort) + 25);
  s.print(PadRight(item.product_code, 12));

  const HeldLabel l = label_of(item);
  ++products_;
  // The first two products print at once and are kept as samples. The third waits for the answer,
  // and an answer other than Y prints both samples again, so "n" then "y" gives P1, P2, P1, P2,
  // P3. Products without labels count here too.
  if (products_ <= 2) {
    held_[static_cast<size_t>(products_ - 1)] = l;
  } else if (products_ == 3) {
    for (;;) {
      int column = 0;
      std::string answer;
      AskYesNo(r, "Is alignment correct", 23, column, 1, answer, 0);
      if (answer == "Y") break;
      print_labels(held_[0]);
      print_labels(held_[1]);
    }
  }
  print_labels(l);
}

void Labels::print_labels(const HeldLabel& l) {
  // Returning before the layouts keeps the pitch strings out of the output when there is nothing
  // to print.
  if (l.count <= 0) return;
  if (sel.pricing) print_pricing_labels(l);
  else print_warehouse_labels(l);
}

void Labels::print_warehouse_labels(const HeldLabel& l) {
  const Margins m = margins();
  for (int n = 1; n <= l.count; ++n) {
    // An Esc here drops the rest of this product's labels but leaves cancelled unset, so the next
    // product still prints.
    if (esc_pressed()) return;
    for (int i = 0; i < m.top; ++i) print_line();
    print_text(l.code);
    print_at(20, l.second);
    print_line();
    print_line();
    print_line(l.description);
    for (int i = 0; i < m.bottom; ++i) print_line();
  }
}

// The pitch strings go to the labels' own output, so that they stay inside the one job.
void Labels::print_pricing_labels(const HeldLabel& l) {
  const Margins m = margins();
  PrintControl(r, cb.prn_12cpi);
  for (int n = 1; n <= l.count; ++n) {
    // Leaves the loop rather than the method, so that the 10 cpi string still goes out after an
    // Esc.
    if (esc_pressed()) break;
    for (int i = 0; i < m.top; ++i) print_line();
    print_text("Code: " + l.code);
    print_at(20, FormatMask("PRICE: $#####.##", TextToNumber(l.second)));
    print_line();
    // Both codes are padded to 12 characters, so they compare equal when the supplier uses the
    // same code. The line is then left empty, not left out, to keep the label's height.
    print_line(l.code == l.vendor_code ? std::string() : "Supplier's Code: " + l.vendor_code);
    print_line();
    print_line(l.description);
    // Starts at 1 because four lines are printed above, not three: at 1 inch that is 1 + 4 + 1 = 6
    // lines, the same as a warehouse label.
    for (int i = 1; i < m.bottom; ++i) print_line();
  }
  PrintControl(r, cb.prn_10cpi);
}

}  // namespace zqlb

// Leaving for the menu is a thrown ProgramEnd, which passes through here to the caller.
void run_zqlb(ContextBlock& cb, Station& st) {
  Run r(cb, st, "ZQLB");
  zqlb::Labels(r).run();
}

}  // namespace cvx
