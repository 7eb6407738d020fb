#include "lib/data/sales_figures.h"

#include "formats/codec.h"
#include "formats/insale.h"
#include "lib/common.h"
#include "lib/base/errors.h"
#include "lib/data/item_history.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/data/item_records.h"

namespace cvx {

namespace {
// Offset in the item record of the year's pointer (sales_rec_year1 .. 3).
size_t pointer_offset(int year_slot) { return 223 + 2 * static_cast<size_t>(year_slot - 1); }
}  // namespace

SalesPeriod SalesPeriodOf(int fiscal_period, const std::string& sales_year_codes) {
  SalesPeriod p;
  if (fiscal_period < 1 || fiscal_period > 36) return p;
  p.valid = true;
  p.year_slot = fiscal_year_slot(fiscal_period);
  std::string codes = sales_year_codes;
  codes.resize(6, '0');
  p.year_code = codes.substr(static_cast<size_t>(2 * (p.year_slot - 1)), 2);
  p.month = fiscal_month(fiscal_period);
  return p;
}

int32_t PostSalesFigures(Run& r, const SalesFigurePosting& p) {
  if (!p.period.valid || p.item_record < 2) return 0;
  FileTable& f = r.files();
  const int s = p.sales_file;
  f.open(s, DataFileName(r.cb, "INSALE" + p.period.year_code), kSalesRecordLength);
  ScopedFileLock held(r, s);

  std::string header = f.read(s, 1);
  int32_t count = f.records_in_file(s) == 0 ? 0 : codec::get_i16(header, 0);
  if (count < 0) count = 0;

  // Only a holder of this file's lock sets the year's pointer, so the one read here stands.
  const size_t off = pointer_offset(p.period.year_slot);
  int32_t rec_no = codec::get_i16(f.read(p.inventory_file, p.item_record), off);
  SalesHistoryRecord rec;
  if (rec_no < 2 || rec_no > count + 1) {
    // No record yet (or a pointer that names none in this file): a new one at the end. The item's
    // pointer holds record numbers up to 32767 only.
    if (count + 2 > 32767) CommonErrorHandler(r, err::kBadRecordNumber, __LINE__);
    ++count;
    SalesHeader h;
    h.record_count = static_cast<int16_t>(count);
    h.rest = std::string(398, ' ');
    f.write(s, 1, encode(h));
    rec_no = count + 1;
    ChangeItemRecord(r, p.inventory_file, p.item_record, [&](std::string& item) {
      codec::put_i16(item, off, static_cast<int16_t>(rec_no));
      return true;
    });
    rec.reserved_tail = "  ";
  } else {
    rec = decode_sales_history_record(f.read(s, rec_no));
  }

  rec.product_code = p.product_code;
  rec.division = p.division;
  const int m = p.period.month - 1;
  auto add = [](double& figure, double v) { figure = RoundDouble(figure + v, 4); };
  switch (p.movement_type) {
    case 1:
    case 2:
      add(rec.units_sold[m], -p.sign * p.quantity);
      add(rec.sales_value[m], -p.sign * p.extension);
      add(rec.cost_of_sales[m], -p.sign * p.cost_amount);
      break;
    case 3:
    case 6:
      add(rec.units_received[m], p.sign * p.quantity);
      break;
    default:
      break;
  }
  f.write(s, rec_no, encode(rec));
  held.release();
  f.close(s);
  return rec_no;
}

}  // namespace cvx
