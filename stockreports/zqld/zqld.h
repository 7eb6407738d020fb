// ZQLD, the transactions ledger: the item history of a selection of items, customers or vendors,
// every movement on its own line under a group line per product, customer or vendor, in the order
// of the product index, the customer codes or the vendor codes. It runs on the report skeleton
// with twelve prompts on fixed rows and prints no totals.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/inbket.h"
#include "formats/inventor.h"
#include "lib/base/context_block.h"
#include "lib/reporting/report_skeleton.h"
#include "lib/screen/code_entry.h"
#include "platform/station.h"

namespace cvx {

void run_zqld(ContextBlock& cb, Station& st);

namespace zqld {

// File numbers. SYSPARAM, ARSALREP and INPRLINE are read through number 2 first and closed.
constexpr int kCustomerIndex = 2;     // ARINDEX
constexpr int kCustomerOverflow = 3;  // AROVER
constexpr int kCustomers = 4;         // ARCUSTS
constexpr int kIndex = 5;             // INDEX
constexpr int kInventory = 6;         // INVENTOR
constexpr int kHistory = 7;           // INBKET
constexpr int kVendorIndex = 8;       // APINDEX
constexpr int kVendors = 9;           // APVEND
constexpr int kWorkFile = 10;         // "ZQLD" + work tag + ".NEW"
constexpr size_t kWorkRecordLength = 18;

constexpr int kProductLineCapacity = 300;
inline constexpr const char* kAll = "><";

// The print columns of the detail line.
constexpr std::array<int, 10> kColumns = {1, 47, 61, 71, 79, 84, 94, 105, 116, 127};

// The name a detail line prints for a movement type; a type outside 1 to 9 prints its number.
std::string TypeName(int trans_type);
// The product-line test: blanks select all, a "?" stands for the item's own character there.
bool ProductLineMatches(const std::string& selection, const std::string& line);
// The last day of the month of a "yymmdd" date.
std::string LastDayOfMonth(const std::string& yymmdd);

struct Selection {
  std::string division;                         // 2, or "><"; empty until prompt 1 is answered
  std::string start_code, stop_code;            // 12 each
  int start_entry = 0, stop_entry = 0;          // INDEX entry numbers of the two codes
  bool start_typed = false;                     // prompt 2 was answered with a code
  std::string product_line = "   ";             // 3; blanks = all
  std::string start_customer, stop_customer;    // 6 each
  bool customers_empty = false;                 // no live customer to default to
  std::string start_vendor, stop_vendor;        // 6 each
  bool start_vendor_typed = false;
  bool vendors_empty = false;                   // no live vendor to default to
  std::string start_date, stop_date;            // "yymmdd"
  std::string salesrep = kAll;                  // 3, or "><"
  std::string sort = "P";                       // "P", "C" or "V"
};

class Ledger : public ReportProgram {
 public:
  explicit Ledger(Run& r);

  Selection sel;

  // Start-up lists and counts.
  std::vector<std::string> divisions;      // code + 20 characters of the name, by code
  std::vector<std::string> salesreps;      // code 3 + name 25, in file order
  std::vector<std::string> product_lines;  // 33-character records, by code
  std::vector<std::string> overflow_list;  // AROVER's live keys + pointer, by key
  std::array<bool, 3> years_defined{};     // last, current, next: "@" in front of the record
  int customer_index_count = 0, overflow_count = 0, vendor_index_count = 0, index_count = 0;
  bool vendor_alias_on = false;
  std::string work_file;                   // system name; empty once deleted

  // The work file closed and deleted (leaving, or any other way out).
  void delete_work_file();

 protected:
  void load() override;
  bool start_checks() override;
  void ask_prompt(int number) override;
  void print_heading_lines() override;
  void print_details() override;
  ReportLeaving leaving() override;

 private:
  // Prompts.
  void ask_division();
  void ask_item(bool start);
  void ask_product_line();
  void ask_customer(bool start);
  void ask_vendor(bool start);
  void ask_date(bool start);
  void ask_salesrep();
  void ask_sort();
  void end_prompt();
  ListKeyOut enter_listed(const std::vector<std::string>& list, int width, int box_column, int box_blanks,
                          const std::string& start);
  struct ItemAnswer {
    bool blank = false, found = false;
    std::string code;
    int entry = 0;
  };
  ItemAnswer enter_item(const std::string& start, int lowest_entry);
  bool live_entry_of_division(int entry, std::string* code);
  CodeEntryIn party_entry(int index, int count, const std::vector<std::string>* list, int list_count, int records,
                          int name_offset, const std::string& heading, const std::string& prompt,
                          const std::string& code);
  bool customer_live(int16_t pointer, std::string* code);
  bool vendor_live(int16_t pointer, std::string* code);

  // A blank range end that found no live customer or vendor.
  bool no_start_customer = false, no_stop_customer = false;
  bool no_start_vendor = false, no_stop_vendor = false;

  // Print run.
  struct Item {
    bool found = false;  // looked up and found
    std::string entry_code;
    ItemRecord rec;
  };
  bool passes(const ItemTransactionRecord& t, const Item& item) const;
  Item look_up_item(const ItemTransactionRecord& t);
  void walk_products();
  void walk_parties(bool customers);
  void print_group(int n, const Item* product);  // product: the item in product order, else null
  void print_detail_line(const ItemTransactionRecord& t, const std::string& first_part);
  void end_counted_line();
  void show_progress(int column, int width, const std::string& text);
  void print_cancel_line();
};

}  // namespace zqld
}  // namespace cvx
