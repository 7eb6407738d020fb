#include "transactions/zqtx/posting.h"

#include <algorithm>

#include "formats/codec.h"
#include "formats/index.h"
#include "formats/inventor.h"
#include "lib/common.h"
#include "lib/data/index_search.h"
#include "lib/data/item_history.h"
#include "lib/data/item_records.h"
#include "lib/base/held_step.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"

namespace cvx::zqtx {

namespace {

double round4(double x) { return RoundDouble(x, 4); }

std::string pad(const std::string& s, size_t w) {
  std::string t = s.substr(0, std::min(s.size(), w));
  t.resize(w, ' ');
  return t;
}

// Item record offsets of the fields a posting owns.
constexpr size_t kCost1 = 164, kOnOrderOffset = 183, kQty1 = 187, kCost2 = 191, kQty2 = 199;

}  // namespace

int PostingSign(int movement_type) {
  switch (movement_type) {
    case kSales:
    case kRemoveStock:
    case kTransferStock:
      return -1;
    case kOnOrder:
      return 0;
    default:
      return 1;
  }
}

LayerOutcome ApplyLayerRules(int rules, bool receiving_transfer, const Layers& before, double q, double nc) {
  LayerOutcome out;
  Layers& L = out.after;
  L = before;
  double& tc = out.taken_cost;
  switch (rules) {
    case kSales: {
      const double d = round4(q - L.q1);
      if (d < 0) {
        tc = L.c1;
        L.q1 = L.q1 - q;
      } else if (d == 0) {
        tc = L.c1;
        if (L.c2 > 0) L.c1 = L.c2;
        L.q1 = L.q2;
        L.q2 = 0;
        L.c2 = 0;
      } else {
        const double t = std::min(d, L.q2);
        const double taken = L.q1 + t;
        // Both layers empty: nothing to average, the layer-1 cost stands.
        tc = taken != 0 ? round4((L.q1 * L.c1 + t * L.c2) / taken) : L.c1;
        if (L.c2 > 0) L.c1 = L.c2;
        L.q1 = L.q1 + L.q2 - q;
        L.q2 = 0;
        L.c2 = 0;
      }
      break;
    }
    case kReturnSales:
      tc = L.c1;
      L.q1 = L.q1 + q;
      break;
    case kReceiveStock: {
      const double h = round4(L.q1 + L.q2);
      if (h <= 0) {
        L.q1 = L.q1 + q;
        L.c1 = nc;
        tc = nc;
      } else {
        tc = round4((L.q1 * L.c1 + L.q2 * L.c2) / h);
        // A negative layer 2 is merged as well: the receipt below replaces layer 2, and its units
        // must not be lost with it.
        if (L.q2 != 0) {
          L.q1 = h;
          L.c1 = tc;
        }
        L.q2 = q;
        L.c2 = nc;
      }
      if (!receiving_transfer) L.on_order = q <= L.on_order ? L.on_order - q : 0;
      break;
    }
    case kReturnToStock:
      if (L.q1 <= 0) {
        L.c1 = nc;
        tc = nc;
      } else {
        tc = L.c1;
      }
      L.q1 = L.q1 + q;
      break;
    case kRemoveStock:
      if (L.q2 > q) {
        tc = L.c2;
        L.q2 = L.q2 - q;
      } else {
        const double x = q - L.q2;
        tc = q != 0 ? round4((x * L.c1 + L.q2 * L.c2) / q) : L.c1;
        L.q1 = L.q1 - x;
        L.q2 = 0;
        L.c2 = 0;
      }
      break;
    case kOnOrder:
      L.on_order = L.on_order + q;
      break;
    default:
      break;
  }
  return out;
}

SideResult PostTransactionLine(Run& r, const PostingSetup& ps, int movement_type, const TransactionLine& line,
                               int32_t record, const std::string& posting_division, int side) {
  SideResult res;
  const bool transfer = movement_type == kTransferStock;
  const int rules = transfer ? (side > 0 ? kReceiveStock : kSales) : movement_type;
  const int sign = transfer ? (side > 0 ? 1 : -1) : PostingSign(movement_type);
  double per = 1;

  // Quantities and layers: read, changed and written under the item lock, so that a movement of
  // another station in between is never overwritten.
  ChangeItemRecord(r, ps.inventory_file, record, [&](std::string& rec) {
    const ItemRecord item = decode_item_record(rec);
    per = units_per_price(item);
    const bool own_unit = transfer || pad(line.unit, 2) == pad(item.unit_of_measure, 2);
    const double factor = line.factor >= 1 ? line.factor : 1;
    res.q = own_unit ? static_cast<double>(line.quantity) : static_cast<double>(line.quantity) * factor;
    res.nc = line.price * per / (own_unit ? per : factor);
    Layers before;
    before.q1 = round4(static_cast<double>(item.qty_1));
    before.q2 = round4(static_cast<double>(item.qty_2));
    before.c1 = round4(item.cost_1);
    before.c2 = round4(item.cost_2);
    before.on_order = round4(static_cast<double>(item.qty_on_order));
    const LayerOutcome out = ApplyLayerRules(rules, side > 0, before, res.q, res.nc);
    res.tc = out.taken_cost;
    if (item.product_type != "S") {
      codec::put_f32(rec, kQty1, static_cast<float>(round4(out.after.q1)));
      codec::put_f32(rec, kQty2, static_cast<float>(round4(out.after.q2)));
      codec::put_f64(rec, kCost1, round4(out.after.c1));
      codec::put_f64(rec, kCost2, round4(out.after.c2));
    }
    codec::put_f32(rec, kOnOrderOffset, static_cast<float>(round4(out.after.on_order)));
    return true;
  });
  res.ca = res.q * res.tc / per;

  if (movement_type >= kSales && movement_type <= kTransferStock) {
    SalesFigurePosting sp;
    sp.inventory_file = ps.inventory_file;
    sp.sales_file = ps.sales_file;
    sp.item_record = record;
    sp.product_code = pad(line.product_code, 12);
    sp.division = posting_division;
    sp.movement_type = movement_type;
    sp.sign = sign;
    sp.quantity = res.q;
    sp.extension = line.extension;
    sp.cost_amount = res.ca;
    sp.period = ps.period;
    PostSalesFigures(r, sp);

    if (ps.keep_history && res.q != 0) {
      HistoryAppend ha;
      ha.inventory_file = ps.inventory_file;
      ha.history_file = ps.history_file;
      ha.item_record = record;
      ha.division = posting_division;
      ha.movement_type = movement_type;
      ha.sign = sign;
      ha.quantity = res.q;
      ha.line_price = line.price;
      // The sending side names the target division, the receiving side the division it came from.
      ha.unit_or_division = transfer && side > 0 ? ps.division : line.unit;
      ha.taken_cost = res.tc;
      ha.new_cost = res.nc;
      ha.accounting_date = ps.accounting_date;
      AppendItemHistory(r, ha);
    }
  }
  return res;
}

SaveOutcome SaveTransaction(Run& r, const PostingSetup& ps, int movement_type,
                            const std::vector<TransactionLine>& lines) {
  SaveOutcome out;
  Screen& s = r.scr();
  if (movement_type != kOnOrder && !ps.period.valid) {
    out.refused = true;
    r.kb().bell();
    ShowMessageAndWait(r,
                       "The accounting date is in no fiscal period (1 to 36). Nothing was saved.",
                       20, r.cb.colour_text);
    return out;
  }
  s.locate(20, 20);
  s.print("Saving item [            ] to file.");
  const std::string division = pad(ps.division, 2);
  HeldStep hold(r);
  for (size_t i = 0; i < lines.size(); ++i) {
    const TransactionLine& line = lines[i];
    // A line inserted and left empty holds no movement.
    if (line.empty()) continue;
    const std::string code = pad(line.product_code, 12);
    s.locate(20, 33);
    s.print(code);

    int32_t record = 0;
    if (line.record > 0) {
      const ItemRecord item = ReadItem(r, ps.inventory_file, line.record);
      record = item.product_code == code && item.division == division
                   ? line.record
                   : FindIndexedItem(r, ps.index_file, ps.inventory_file, code, division);
    }
    int32_t target = 0;
    if (record > 0 && movement_type == kTransferStock) {
      // Looked up before the sending side, so that goods never leave without arriving.
      target = FindIndexedItem(r, ps.index_file, ps.inventory_file, code, pad(line.unit, 2));
      if (target == 0) record = 0;
    }
    if (record <= 0) {
      out.not_posted.push_back(static_cast<int>(i + 1));
      continue;
    }
    PostTransactionLine(r, ps, movement_type, line, record, division, movement_type == kTransferStock ? -1 : 0);
    if (movement_type == kTransferStock) PostTransactionLine(r, ps, movement_type, line, target, pad(line.unit, 2), 1);
    ++out.posted;
  }
  s.locate(20, 1);
  s.print(std::string(79, ' '));

  if (!out.not_posted.empty()) {
    const size_t n = out.not_posted.size();
    std::string msg = n == 1 ? "1 line was not posted: item not found (line "
                             : std::to_string(n) + " lines were not posted: items not found (lines ";
    for (size_t k = 0; k < n && k < 5; ++k) msg += (k ? ", " : "") + std::to_string(out.not_posted[k]);
    msg += n > 5 ? ", ...)." : ").";
    r.kb().bell();
    ShowMessageAndWait(r, msg, 20, r.cb.colour_text);
  }
  return out;
}

}  // namespace cvx::zqtx
