// Option 2 of the item display: the item's outstanding order and credit-note lines of the invoicing
// module and the jobs of the job-costing module that will use it, within a date range, totalled,
// with the stock message, page by page. The lines go into a private work file deleted at the end.
#pragma once

#include <string>

#include "items/zqvw/item_screen.h"

namespace cvx {

class Run;
struct ContextBlock;

namespace zqvw {

// ---- Dates ----

struct DateRange {
  std::string start, end;  // "yymmdd", or both empty without a set-up fiscal year
};
// The day after "yymmdd"; the year after 99 is 00.
std::string DayAfter(const std::string& yymmdd);
// The fiscal period that holds the reference date, from the set-up years: it starts the day after
// the last period end below the date and ends at the first period end not below it.
DateRange DefaultDateRange(const FiscalTables& years, const std::string& reference);

// ---- The work file ----

struct OrderLine {
  std::string kind;    // " " order or job, "C" credit note
  std::string number;  // 6
  std::string date;    // yymmdd
  std::string name;    // 35
  float quantity = 0;
  double amount = 0;
};
std::string EncodeOrderLine(const OrderLine& l);  // 61 bytes
OrderLine DecodeOrderLine(const std::string& rec);

struct OrderTotals {
  int lines = 0;
  float ordered_quantity = 0;
  double ordered_amount = 0;
  float scheduled_quantity = 0;
  double scheduled_amount = 0;
};

// What the collecting looks for. unit_cost prices the job lines; without show_costs a job's amount
// is not worked out (it is the item's cost) and stays 0.
struct OrderQuery {
  std::string product_code;  // 12
  std::string division;
  DateRange range;
  double unit_cost = 0;
  bool show_costs = false;
};
// Reads the other modules' files (open as the option opens them) into the work file's records
// 1..lines, showing its progress on row 24.
OrderTotals CollectOrders(Run& r, const OrderQuery& q);

// "There will be ..." for the stock after the ordered quantity.
std::string StockMessage(float stock, float ordered);

// ---- Paging ----

constexpr int kOrderLinesPerPage = 15;
constexpr int kOrderMostPages = 100;

struct OrderCursor {
  int page = 1;
  int line = 1;
  bool done = false;
};
// The last page: the one showing record n below its first line (at most the page limit).
int OrderLastPage(int n);
// The cursor after the key that ended the cursor field, over n lines.
OrderCursor MoveOrderCursor(const ContextBlock& cb, OrderCursor c, const std::string& key, int n);

}  // namespace zqvw
}  // namespace cvx
