// ZQSQ, the serial requirement report: per item, the quantities of each serial or lot cell that
// open sales orders and credit notes have committed, order by order, and the committed total of
// each cell. It runs on the report skeleton and only where the site keeps serial and lot grids.
#pragma once

#include <string>
#include <vector>

#include "formats/inventor.h"
#include "lib/base/context_block.h"
#include "lib/reporting/report_skeleton.h"
#include "platform/station.h"

namespace cvx {

void run_zqsq(ContextBlock& cb, Station& st);

namespace zqsq {

// File numbers.
constexpr int kCustomerIndexNo = 2;     // ARINDEX
constexpr int kCustomerOverflowNo = 3;  // AROVER
constexpr int kCustomersNo = 4;         // ARCUSTS
constexpr int kIndexNo = 5;             // INDEX
constexpr int kInventoryNo = 6;         // INVENTOR
constexpr int kSerialNo = 7;            // INSERIAL, grid form
constexpr int kDocumentsNo = 8;         // IVTOP

constexpr const char* kLastOrder = "~~~~~~";

struct Selection {
  std::string division;                  // 2, or empty when the answer was not in the list
  std::string start_code, stop_code;     // 12 each
  int start_position = 0;                // the index position the walk starts after (less 1)
  bool start_answered = false;           // prompt 2 was answered with a code
  bool no_products = false;              // a blank code with no live entry: nothing prints
  std::string start_ship_to, stop_ship_to;  // 6 each
  float ship_to_file_position = 0, ship_to_list_position = 0;
  bool ship_to_answered = false;
  bool no_customers = false;
  std::string start_order;               // empty: from the first; else 6, right-justified
  std::string stop_order = kLastOrder;   // 6, right-justified
  std::string requirement_date;          // yymmdd
};

class SerialRequirement : public ReportProgram {
 public:
  explicit SerialRequirement(Run& r);

  Selection sel;
  std::vector<std::string> divisions;  // code + the first 20 characters of the name, ascending
  std::vector<std::string> overflow_customers;  // AROVER's live keys + pointers, sorted
  std::string central_division;
  bool register_site = false;
  int customer_index_count = 0, customer_overflow_count = 0, index_count = 0, document_count = 0;

 protected:
  void load() override;
  bool start_checks() override;
  void ask_prompt(int number) override;
  void select_printer() override;
  void print_heading_lines() override;
  void print_details() override;
  ReportLeaving leaving() override;

 private:
  void ask_division();
  void ask_start_product();
  void ask_stop_product();
  void ask_start_ship_to();
  void ask_stop_ship_to();
  void ask_order(bool start);
  void ask_requirement_date();

  struct CodeAnswer {
    std::string code;
    bool found = false;
    int entry = 0;
  };
  CodeAnswer enter_product(const std::string& help, const std::string& start, int lowest_entry);
  struct ShipToAnswer {
    std::string code;
    bool found = false;
    float file_position = 0, list_position = 0;
  };
  ShipToAnswer enter_ship_to(const std::string& help, const std::string& start, float file_lowest,
                             float list_lowest);

  // The print run.
  void print_item(const ItemRecord& item);
  bool document_open(const std::string& party_code, const std::string& document_number);
  void show_progress(int column, const std::string& text, int width);
};

// The serial chain's walk from the item's first record: it ends at a link of 0 or less, a link
// outside the file's records, or one back to a record already read.
std::vector<std::string> ItemSerialRecords(Run& r, int serial_no, int32_t serial_first, const std::string& who);

}  // namespace zqsq
}  // namespace cvx
