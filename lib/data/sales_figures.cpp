/*
 * Places a posting in its fiscal year and month and adds its amounts to that month of a yearly
 * sales record. SalesPeriodOf supplies the month that indexes the figures; check usable() before
 * relying on it.
 */
#include "lib/data/sales_figures.h"

#include "lib/common.h"

namespace cvx {

SalesPeriod SalesPeriodOf(int fiscal_period, const std::string& sales_year_codes, const std::array<bool, 3>& set_up) {
  SalesPeriod p;
  // Outside 1 to 36 the default result goes back, with month 0, which would not index a figure.
  if (fiscal_period < 1 || fiscal_period > 36) return p;
  p.valid = true;
  p.year_slot = fiscal_year_slot(fiscal_period);
  std::string codes = sales_year_codes;
  // A short string is filled with '0', so slot 3, at characters 4 and 5, can still be cut out.
  codes.resize(6, '0');
  p.year_code = codes.substr(static_cast<size_t>(2 * (p.year_slot - 1)), 2);
  p.month = fiscal_month(fiscal_period);
  p.year_set_up = set_up[static_cast<size_t>(p.year_slot - 1)];
  p.code_ok = IsFileNameCode(p.year_code);
  return p;
}

// Two bytes per slot: 223, 225 and 227.
size_t SalesPointerOffset(int year_slot) { return 223 + 2 * static_cast<size_t>(year_slot - 1); }

void AddToSalesFigures(SalesHistoryRecord& rec, int movement_type, int sign, double quantity, double extension,
                       double cost_amount, int month) {
  const size_t m = static_cast<size_t>(month - 1);
  auto add = [](double& figure, double v) { figure = RoundDouble(figure + v, 4); };
  switch (movement_type) {
    case 1:
    case 2:
      add(rec.units_sold[m], -sign * quantity);
      add(rec.sales_value[m], -sign * extension);
      add(rec.cost_of_sales[m], -sign * cost_amount);
      break;
    case 3:
    case 6:
      add(rec.units_received[m], sign * quantity);
      break;
    default:
      break;
  }
}

SalesHistoryRecord NewSalesRecord() {
  SalesHistoryRecord rec;
  rec.reserved_tail = "  ";
  return rec;
}

}  // namespace cvx
