/*
 * Posts transaction lines to the item, sales, history and serial files in a way that lets an
 * interrupted line be finished later. SaveTransaction refuses an unusable period, has stopped
 * stations' lines finished, opens the files and passes the lines to LinePoster one at a time.
 * try_post locks and checks the counts, reads the items and gathers each change as a PlannedWrite;
 * none of the line's own writes is made before the plan is complete. Locks are taken in the order
 * sales, history, serial, items. A count out of step drops them and sends the line through
 * recovery once.
 */
#include "transactions/zqtx/posting.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "formats/codec.h"
#include "formats/inbket.h"
#include "formats/index.h"
#include "formats/insale.h"
#include "formats/inventor.h"
#include "lib/common.h"
#include "lib/data/index_search.h"
#include "lib/data/item_history.h"
#include "lib/data/item_records.h"
#include "lib/base/errors.h"
#include "lib/base/held_step.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/data/serial_file.h"
#include "formats/inserial.h"
#include "transactions/zqtx/line_serials.h"

namespace cvx::zqtx {

namespace {

// Layers are compared and stored at four decimals, so that single-precision noise such as
// 0.10000000149 does not decide a branch.
double round4(double x) { return RoundDouble(x, 4); }


}  // namespace

// For a transfer this is the sending side's sign; sign_of in LinePoster turns it for the receiving
// side. On order gives 0 because no stock moves.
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

// Works on a copy of the layers and writes nothing. Sales use up layer 1 first, stock removals
// layer 2 first. A transfer must arrive already translated to the sales or receipt rules, as
// post_layers does: its own type would fall to the default and change nothing.
LayerOutcome ApplyLayerRules(int rules, bool receiving_transfer, const Layers& before, double q, double nc) {
  LayerOutcome out;
  Layers& L = out.after;
  L = before;
  double& tc = out.taken_cost;
  switch (rules) {
    case kSales: {
      // What layer 1 cannot cover; rounded, so that a tiny remainder does not count as a shortage.
      const double d = round4(q - L.q1);
      if (d < 0) {
        tc = L.c1;
        L.q1 = L.q1 - q;
      } else if (d == 0) {
        // Layer 1 is used up exactly and layer 2 moves into its place. With no cost in layer 2 the
        // old c1 stands, so the item keeps its last known cost at zero stock.
        tc = L.c1;
        if (L.c2 > 0) L.c1 = L.c2;
        L.q1 = L.q2;
        L.q2 = 0;
        L.c2 = 0;
      } else {
        // With 10 at 2.00 and 5 at 3.00, a sale of 12 has d = 2 and t = 2, costs (20 + 6) / 12 =
        // 2.1667, and leaves 3 at 3.00 in layer 1.
        const double t = std::min(d, L.q2);
        const double taken = L.q1 + t;
        // Both layers empty: nothing to average, the layer-1 cost stands.
        tc = taken != 0 ? round4((L.q1 * L.c1 + t * L.c2) / taken) : L.c1;
        if (L.c2 > 0) L.c1 = L.c2;
        // A sale beyond both layers leaves layer 1 negative: 20 out of 10 + 5 gives -5, with the
        // cost averaged over the 15 units that existed.
        L.q1 = L.q1 + L.q2 - q;
        L.q2 = 0;
        L.c2 = 0;
      }
      break;
    }
    case kReturnSales:
      // Returned goods join layer 1 at the cost it already has, whatever the line's price.
      tc = L.c1;
      L.q1 = L.q1 + q;
      break;
    case kReceiveStock: {
      const double h = round4(L.q1 + L.q2);
      // With nothing on hand, or less than nothing, the new cost takes over and the receipt first
      // fills the shortage: -5 plus 20 gives 15 at the new cost.
      if (h <= 0) {
        L.q1 = L.q1 + q;
        L.c1 = nc;
        tc = nc;
      } else {
        // Layer 2 must be free for the receipt. With 10 at 2.00 and 5 at 3.00, receiving 8 at 4.00
        // first merges the old stock into 15 at 2.3333, then puts 8 at 4.00 in layer 2.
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
      // A receipt larger than the order closes it at 0: 12 against 10 on order leaves 0, not -2.
      // Goods arriving by transfer leave the order standing.
      if (!receiving_transfer) L.on_order = q <= L.on_order ? L.on_order - q : 0;
      break;
    }
    case kReturnToStock:
      // The line's cost replaces c1 when layer 1 is empty or negative; otherwise the goods go in
      // at the existing cost.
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
        // x is what layer 2 cannot supply. With 10 at 2.00 and 5 at 3.00, removing 8 gives x = 3,
        // a cost of (6 + 15) / 8 = 2.625, and 7 left in layer 1.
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

namespace {


// What one side of a line takes from the layers.
struct SideResult {
  // Quantity in stock units, new cost, cost taken from the layers, and cost amount; the costs are
  // per pricing unit of the item, so ca divides by units_per_price.
  double q = 0, nc = 0, tc = 0, ca = 0;
};

// The header count as it stands, when the file holds exactly the records it counts (a file of
// length 0 counting 0); -1 otherwise: a line another station left in hand, or damage.
int32_t count_in_step(Run& r, int n, std::string* header) {
  FileTable& f = r.files();
  *header = f.read(n, 1);
  const int32_t records = f.records_in_file(n);
  // The record length tells the two layouts apart: the history header counts in 32 bits, the sales
  // header in 16.
  const bool wide = f.record_length(n) == kHistoryRecordLength;
  const int32_t c = wide ? codec::get_i32(*header, 0) : codec::get_i16(*header, 0);
  if (records == 0) return c == 0 ? 0 : -1;
  const int32_t most = wide ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int16_t>::max();
  // Record 1 is the header, so a count of 40 needs 41 records. A count at the type's limit is
  // refused too, because one more record could not be counted.
  return c >= 0 && c < most && c == records - 1 ? c : -1;
}

// The item's changed layers and on order, as the side's rules give them.
SideResult post_layers(int movement_type, const TransactionLine& line, int side, std::string& rec) {
  SideResult res;
  const bool transfer = movement_type == kTransferStock;
  // A transfer leaves its division by the sales rules and enters the other by the receipt rules.
  const int rules = transfer ? (side > 0 ? kReceiveStock : kSales) : movement_type;
  const ItemRecord item = decode_item_record(rec);
  const double per = units_per_price(item);
  // On a transfer line.unit holds the target division, so it must not be compared with the item's
  // unit.
  const bool own_unit = transfer || PadRight(line.unit, 2) == PadRight(item.unit_of_measure, 2);
  const double factor = line.factor >= 1 ? line.factor : 1;
  res.q = own_unit ? static_cast<double>(line.quantity) : static_cast<double>(line.quantity) * factor;
  // Two units of 12 at 24.00, on an item priced per 100, give q = 24 and nc = 24 * 100 / 12 = 200
  // per hundred; 24 * 200 / 100 is again the line's 48.00. In the item's own unit per cancels out
  // and nc is the price.
  res.nc = line.price * per / (own_unit ? per : factor);
  Layers before;
  before.q1 = round4(static_cast<double>(item.qty_1));
  before.q2 = round4(static_cast<double>(item.qty_2));
  before.c1 = round4(item.cost_1);
  before.c2 = round4(item.cost_2);
  before.on_order = round4(static_cast<double>(item.qty_on_order));
  const LayerOutcome out = ApplyLayerRules(rules, side > 0, before, res.q, res.nc);
  res.tc = out.taken_cost;
  // An item of type "S" keeps its stored layers, yet the taken cost is still worked out for the
  // sales and history figures, and on order is still written.
  if (item.product_type != "S") {
    codec::put_f32(rec, kItemQty1, static_cast<float>(round4(out.after.q1)));
    codec::put_f32(rec, kItemQty2, static_cast<float>(round4(out.after.q2)));
    codec::put_f64(rec, kItemCost1, round4(out.after.c1));
    codec::put_f64(rec, kItemCost2, round4(out.after.c2));
  }
  codec::put_f32(rec, kItemOnOrder, static_cast<float>(round4(out.after.on_order)));
  res.ca = res.q * res.tc / per;
  return res;
}

// One side to post: its item and division.
struct Side {
  int32_t record = 0;
  std::string division;
  int side = 0;  // 0 one side only, -1 a transfer's sending side, +1 its receiving side
  int32_t serial_record = 0;  // another item that takes the serial movements (central warehouse)
};

// One poster serves all lines of a save. It holds the setup and the journal by reference, so both
// must outlive it. figures_ tests a range of movement types and so depends on the numeric order of
// those constants.
class LinePoster {
 public:
  LinePoster(Run& r, const PostingSetup& ps, LineJournal& journal, int movement_type)
      : r_(r), ps_(ps), journal_(journal), type_(movement_type),
        figures_(movement_type >= kSales && movement_type <= kTransferStock) {}

  // Posts line `number` of `count`; false when its item (or a transfer's target) is not found.
  bool post(const TransactionLine& line, int number, int count) {
    // At most two passes: on the second, recovered makes a bad count stop the program instead of
    // returning -1. The locks of try_post are gone once it returns, as the recovery requires.
    for (int attempt = 0;; ++attempt) {
      const int got = try_post(line, number, count, attempt > 0);
      if (got >= 0) return got == 1;
      // A file out of step: a stopped station's line comes first, with no lock held here.
      ShowNotes(r_, FinishAbandonedLines(r_, ps_.recovery));
    }
  }

 private:
  // 1 posted, 0 not found, -1 a count out of step (after a recovery it is damage).
  int try_post(const TransactionLine& line, int number, int count, bool recovered) {
    FileTable& f = r_.files();
    const bool history = figures_ && ps_.keep_history;
    std::unique_ptr<ScopedFileLock> sales_lock, history_lock;
    std::string sales_header, history_header;
    int32_t sales_count = 0, history_count = 0;
    // Locked before the count is read and held until the line is written, so that no other station
    // can take the record numbers planned from it.
    if (figures_) {
      sales_lock = std::make_unique<ScopedFileLock>(r_, ps_.sales_file);
      sales_count = count_in_step(r_, ps_.sales_file, &sales_header);
      if (sales_count < 0 && recovered) stop_on_count(ps_.sales_file);
    }
    if (history) {
      history_lock = std::make_unique<ScopedFileLock>(r_, ps_.history_file);
      history_count = count_in_step(r_, ps_.history_file, &history_header);
      if (history_count < 0 && recovered) stop_on_count(ps_.history_file);
    }
    const std::string code = PadRight(line.product_code, 12);
    // The line's cells of the serial work file; INSERIAL is held from its count to its links.
    std::vector<SerialEntry> entries;
    std::unique_ptr<ScopedFileLock> serial_lock;
    std::string serial_header;
    int32_t serial_count = 0;
    bool serial_in_step = true;
    if (ps_.serial) entries = WorkEntriesOf(r_, SerialWork{ps_.work_file, ps_.work_count}, code);
    if (!entries.empty()) {
      serial_lock = std::make_unique<ScopedFileLock>(r_, ps_.serial_file);
      SerialSteps(r_, ps_.serial_file, ps_.inventory_file).finish_left_step();
      serial_in_step = SerialCountInStep(r_, ps_.serial_file, &serial_count, &serial_header);
      if (!serial_in_step && recovered) stop_on_count(ps_.serial_file);
    }
    // Nothing of the line has been written here, so the caller can start it again from the
    // beginning.
    if (sales_count < 0 || history_count < 0 || !serial_in_step) return -1;

    HeldItems items(r_, ps_.inventory_file);
    const std::string division = PadRight(ps_.division, 2);
    std::vector<Side> sides;
    std::vector<std::string> item_bytes;
    std::string serial_item_bytes;
    {
      int32_t record = 0;
      std::string rec;
      // line.record is a hint from when the line was entered. The item's code and division are
      // checked again, and if they differ the index is searched; a line without a record number
      // counts as not found.
      if (line.record > 0) {
        rec = items.read(line.record);
        const ItemRecord item = decode_item_record(rec);
        record = item.product_code == code && item.division == division
                     ? line.record
                     : FindIndexedItem(r_, ps_.index_file, ps_.inventory_file, code, division);
        if (record != line.record && record > 0) rec = items.read(record);
      }
      if (record <= 0) return 0;
      sides.push_back({record, division, type_ == kTransferStock ? -1 : 0});
      item_bytes.push_back(rec);
      if (!entries.empty() && ps_.central_warehouse) {
        // Under a central warehouse the serial movements go to the item of the code alone.
        const int32_t by_code = FindItemByCode(code);
        if (by_code <= 0) return 0;
        // When the code leads to the same item, serial_record stays 0 and the serial pointer goes
        // into that item's one planned write.
        if (by_code != record) {
          sides.back().serial_record = by_code;
          serial_item_bytes = items.read(by_code);
        }
      }
      if (type_ == kTransferStock) {
        // Looked up before the sending side, so that goods never leave without arriving.
        const std::string to = PadRight(line.unit, 2);
        const int32_t target = FindIndexedItem(r_, ps_.index_file, ps_.inventory_file, code, to);
        // A transfer to its own item is refused: both sides would be worked out from the same old
        // bytes, and the second write would wipe out the first.
        if (target <= 0 || target == record) return 0;
        sides.push_back({target, to, 1});
        item_bytes.push_back(items.read(target));
      }
    }

    LineInHand plan;
    plan.line = number;
    plan.line_count = count;
    plan.movement_type = type_;
    plan.code = code;
    plan.division = division;
    plan.year_code = ps_.period.year_code;
    // Each side adds to these groups in turn; they are joined in writing order once both sides are
    // worked out.
    std::vector<PlannedWrite> items_w, sales_w, history_w, links_w, serial_w, serial_links_w;
    // Running counts, so that a transfer's second side numbers its new records after those of the
    // first.
    int32_t sales_next = sales_count, history_next = history_count, serial_next = serial_count;
    const size_t ptr = figures_ ? SalesPointerOffset(ps_.period.year_slot) : 0;

    for (size_t k = 0; k < sides.size(); ++k) {
      const Side& sd = sides[k];
      const std::string before = item_bytes[k];
      std::string after = before;
      const SideResult res = post_layers(type_, line, sd.side, after);
      if (figures_) {
        // Every pointer the line follows is checked before its first write.
        const int32_t at = codec::get_i16(before, ptr);
        // 0 means no sales record yet. Record 1 is the header, so with a count of 40 the valid
        // pointers are 2 to 41.
        if (at != 0 && (at < 2 || at > sales_count + 1))
          StopOnDamagedFile(r_, ps_.inventory_file,
                            "item " + trimmed(code) + " " + sd.division + " points to sales record " +
                                std::to_string(at) + " of " + std::to_string(sales_count));
        SalesHistoryRecord fig;
        PlannedWrite sw;
        sw.file = LineFile::Sales;
        if (at == 0) {
          // The item's pointer holds record numbers up to 32767 only.
          if (sales_next + 2 > 32767) CommonErrorHandler(r_, err::kBadRecordNumber, __LINE__);
          ++sales_next;
          sw.kind = WriteKind::Appended;
          // The record number is one above the count: a count going from 40 to 41 adds record 42.
          // The item's pointer to it goes into after, to be written with the layers.
          sw.record = sales_next + 1;
          codec::put_i16(after, ptr, static_cast<int16_t>(sw.record));
          fig = NewSalesRecord();
        } else {
          // Both sides read their old figures from the file, so on a shared record the second
          // write would drop what the first added.
          for (const PlannedWrite& w : sales_w)
            if (w.record == at)
              StopOnDamagedFile(r_, ps_.inventory_file, "two items point to sales record " + std::to_string(at));
          sw.kind = WriteKind::InPlace;
          sw.record = at;
          sw.before = f.read(ps_.sales_file, at);
          fig = decode_sales_history_record(sw.before);
        }
        fig.product_code = code;
        fig.division = sd.division;
        AddToSalesFigures(fig, type_, sign_of(sd), res.q, line.extension, res.ca, ps_.period.month);
        sw.after = encode(fig);
        sales_w.push_back(sw);

        // A zero quantity leaves no history record, though the sales figures above are still
        // updated.
        if (history && res.q != 0) append_history(line, sd, res, before, after, history_count, history_next,
                                                  history_w, links_w);
      }
      if (!entries.empty()) {
        // The chain's head belongs to the item that takes the movements: under a central warehouse
        // possibly another one, otherwise this side's after, which already has the new layers.
        std::string& target = sd.serial_record > 0 ? serial_item_bytes : after;
        plan_serial(line, sd, res, target, serial_header, serial_next, serial_w, serial_links_w);
      }
      // Added after the history and serial planning, because both may still change pointers in
      // after.
      items_w.push_back({WriteKind::Item, LineFile::Items, sd.record, before, after});
      if (sd.serial_record > 0) {
        // Read again as the before state, since serial_item_bytes may have a new chain head by
        // now; an unchanged item needs no write.
        const std::string was = items.read(sd.serial_record);
        if (was != serial_item_bytes)
          items_w.push_back({WriteKind::Item, LineFile::Items, sd.serial_record, was, serial_item_bytes});
      }
    }

    // The order of the writes lets a recovery tell how far the line got: the headers claim the new
    // records (the files are out of step until they are written), then the items, the records, and
    // last the chain links.
    if (history_next != history_count) {
      // The count alone is replaced; the header's other bytes are kept.
      std::string h = history_header;
      codec::put_i32(h, 0, history_next);
      plan.writes.push_back({WriteKind::Header, LineFile::History, 1, history_header, h});
    }
    if (serial_next != serial_count)
      plan.writes.push_back({WriteKind::Header, LineFile::Serial, 1, serial_header,
                             SerialHeaderWithCount(serial_header, serial_next, kSerialLotRecordLength)});
    if (sales_next != sales_count) {
      // Rebuilt from the count and blanks. The count fits 16 bits because the check on new records
      // holds it to 32766 at most.
      SalesHeader h;
      h.record_count = static_cast<int16_t>(sales_next);
      h.rest = std::string(398, ' ');
      plan.writes.push_back({WriteKind::Header, LineFile::Sales, 1, sales_header, encode(h)});
    }
    // With the items in one block ahead of the records, the item lock can be dropped at the first
    // write that follows them.
    for (auto* group : {&items_w, &sales_w, &history_w, &serial_w, &links_w, &serial_links_w})
      for (PlannedWrite& w : *group) plan.writes.push_back(std::move(w));

    // A single write is whole or not made: it needs no keeping.
    const bool kept = plan.writes.size() > 1;
    // Must come before the loop: recovery can finish the line from the journal just because the
    // before and after states are there ahead of the first write.
    if (kept) journal_.begin(plan);
    bool items_written = false;
    for (const PlannedWrite& w : plan.writes) {
      if (w.file == LineFile::Items) {
        items.write(w.record, w.after);
        items_written = true;
        continue;
      }
      // The item lock is held from the items' reads to their writes only.
      if (items_written) items.release();
      f.write(w.file == LineFile::Sales     ? ps_.sales_file
              : w.file == LineFile::History ? ps_.history_file
                                            : ps_.serial_file,
              w.record, w.after);
    }
    // Needed when the items were the last writes, as the loop then had no later write at which to
    // release them.
    items.release();
    if (kept) journal_.done();
    return 1;
  }

  // Still out of step after the stopped stations' lines were finished: the file is damaged.
  [[noreturn]] void stop_on_count(int n) {
    // checked_count may stop with its own report; the general stop below catches a count it
    // accepts, so this function does not return.
    r_.files().checked_count(n, FileTable::CountRule::Exact);
    StopOnDamagedFile(r_, n, "its count does not match its records");
  }

  // The item record of a code alone (the first key of the code in INDEX), checked; 0 when none.
  int32_t FindItemByCode(const std::string& code) {
    const int count = r_.files().checked_count(ps_.index_file, FileTable::CountRule::AtMost);
    if (count <= 0) return 0;
    // The key is split: 12 characters are matched, and the 2 of the division are left as the rest,
    // so any division of the code will do.
    IndexSearchInput in;
    in.key_length = 12;
    in.rest_length = 2;
    in.entry_count = count;
    in.file_number = ps_.index_file;
    in.search_key = code;
    const IndexSearchResult found = FindIndexEntry(r_, in);
    // Record 1 is not an item, so a pointer below 2 is no hit. The item is then read and its code
    // compared, and an index entry that leads to another code gives 0.
    if (!found.found || found.record_pointer < 2) return 0;
    const ItemRecord item = ReadItem(r_, ps_.inventory_file, found.record_pointer);
    return item.product_code == code ? found.record_pointer : 0;
  }

  // The side's serial movements: into the records the plan names, the item's serial_first in
  // item_bytes when the chain gets its head.
  void plan_serial(const TransactionLine& line, const Side& sd, const SideResult& res, std::string& item_bytes,
                   const std::string& header, int32_t& next, std::vector<PlannedWrite>& records,
                   std::vector<PlannedWrite>& links) {
    const ItemRecord item = decode_item_record(item_bytes);
    const bool sale = type_ == kSales || type_ == kReturnSales;
    SerialMovement m;
    m.movement_date = ps_.accounting_date;
    m.division = sd.division;
    // Sales and their returns carry the line's price and the cost taken from the layers; other
    // movements carry price 0 and the new cost.
    m.price = sale ? round4(line.price) : 0;
    m.cost = sale ? round4(res.tc) : round4(res.nc);
    m.unit_factor = line.factor;
    m.movement_type = type_;
    m.source = "IN";
    // Goods coming in are stored positive.
    const bool in = type_ == kReturnSales || type_ == kReceiveStock || type_ == kReturnToStock || type_ == kOnOrder ||
                    (type_ == kTransferStock && sd.side > 0);
    // The common block's flag is borrowed for the planning call and put back straight after it, so
    // the rest of the program sees its own value.
    const std::string saved = r_.cb.credit_flag;
    r_.cb.credit_flag = in ? "CN" : "";
    const SerialPlan sp =
        PlanSerialMovements(r_, ps_.serial_file, next, header, PadRight(item.product_code, 12),
                            PadRight(item.division, 2), item.serial_first,
                            m, WorkEntriesOf(r_, SerialWork{ps_.work_file, ps_.work_count}, line.product_code));
    r_.cb.credit_flag = saved;
    // Handed back to the caller, so that a transfer's other side goes on from this count and the
    // header is written once with the final one.
    next = sp.count_after;
    for (const SerialWrite& w : sp.writes) {
      switch (w.kind) {
        case SerialWrite::Kind::Header:
          break;  // one header for the line, written with the others
        case SerialWrite::Kind::Appended:
          records.push_back({WriteKind::Appended, LineFile::Serial, w.record, "", w.after});
          break;
        // An existing record is overwritten, so its old bytes go into the plan; an appended one
        // has none.
        case SerialWrite::Kind::Reused:
          records.push_back({WriteKind::InPlace, LineFile::Serial, w.record, w.before, w.after});
          break;
        case SerialWrite::Kind::Link:
          links.push_back({WriteKind::Link, LineFile::Serial, w.record, w.before, w.after});
          break;
      }
    }
    if (sp.first_changes) codec::put_i32(item_bytes, field_spec(kItemRecordFields, "serial_first").offset, sp.first_after);
  }

  // PostingSign knows no sides and gives -1 for a transfer; the receiving side has to be turned to
  // +1 here.
  int sign_of(const Side& sd) const { return type_ == kTransferStock ? (sd.side > 0 ? 1 : -1) : PostingSign(type_); }

  void append_history(const TransactionLine& line, const Side& sd, const SideResult& res, const std::string& before,
                      std::string& after, int32_t count, int32_t& next, std::vector<PlannedWrite>& records,
                      std::vector<PlannedWrite>& links) {
    const int32_t first = codec::get_i32(before, kItemHistoryFirst);
    const int32_t last = codec::get_i32(before, kItemHistoryLast);
    const std::string who = "item " + trimmed(line.product_code) + " " + sd.division;
    // count is the number before this line, so a pointer to a record still being planned is
    // rejected as well.
    auto in_file = [&](int32_t k) { return k >= 2 && k <= count + 1; };
    if (first != 0 && (!in_file(first) || !in_file(last)))
      StopOnDamagedFile(r_, ps_.inventory_file,
                        who + " has history pointers " + std::to_string(first) + " and " + std::to_string(last));
    std::string tail;
    int32_t end = 0;
    if (first != 0) {
      // The new record is linked behind the chain's end as found in the file, which need not be
      // the record the item calls last.
      end = HistoryChainEnd(r_, ps_.history_file, last, count, &tail);
      if (end == 0) StopOnDamagedFile(r_, ps_.history_file, "the chain of " + who + " leaves the file");
      // Each link is planned from the tail's bytes in the file, so a second link on the same
      // record would replace the first and cut off its record.
      for (const PlannedWrite& w : links)
        if (w.record == end) StopOnDamagedFile(r_, ps_.history_file, "two chains share record " + std::to_string(end));
    }
    ++next;
    const int32_t rec_no = next + 1;
    HistoryAppend ha;
    ha.division = sd.division;
    ha.movement_type = type_;
    ha.sign = sign_of(sd);
    ha.quantity = res.q;
    ha.line_price = line.price;
    // The sending side names the target division, the receiving side the division it came from.
    ha.unit_or_division = type_ == kTransferStock && sd.side > 0 ? PadRight(ps_.division, 2) : line.unit;
    ha.taken_cost = res.tc;
    ha.new_cost = res.nc;
    ha.accounting_date = ps_.accounting_date;
    // Built from the item as it stood before this line changed its layers.
    records.push_back({WriteKind::Appended, LineFile::History, rec_no, "",
                       encode(MakeHistoryRecord(decode_item_record(before), ha))});
    if (first == 0) {
      codec::put_i32(after, kItemHistoryFirst, rec_no);
    } else {
      // The tail is copied whole and its next pointer alone changed, so before and after differ in
      // that field.
      std::string linked = tail;
      codec::put_i32(linked, kHistoryNextForItem, rec_no);
      links.push_back({WriteKind::Link, LineFile::History, end, tail, linked});
    }
    // last moves with each new record, while first is set once, when the chain was empty.
    codec::put_i32(after, kItemHistoryLast, rec_no);
  }

  static std::string trimmed(const std::string& s) {
    const size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
  }

  Run& r_;
  const PostingSetup& ps_;
  LineJournal& journal_;
  int type_;
  bool figures_;
};

// Meant for a period that is not usable: the last text is returned without a test of its own,
// after the other two reasons are ruled out.
const char* refusal_of(const SalesPeriod& p) {
  if (!p.valid) return "The accounting date is in no fiscal period (1 to 36). Nothing was saved.";
  if (!p.year_set_up) return "The fiscal year of the accounting date is not set up. Nothing was saved.";
  return "The fiscal year's code is not two letters or digits. Nothing was saved.";
}

}  // namespace

// Returns the number of lines posted and the positions of those not found; one missing item does
// not hold back the lines after it. A refusal comes before a file is opened or a line posted.
SaveOutcome SaveTransaction(Run& r, const PostingSetup& ps, int movement_type,
                            const std::vector<TransactionLine>& lines) {
  SaveOutcome out;
  Screen& s = r.scr();
  const bool figures = movement_type >= kSales && movement_type <= kTransferStock;
  if (figures && !ps.period.usable()) {
    out.refused = true;
    r.kb().bell();
    ShowMessageAndWait(r, refusal_of(ps.period), 20, r.cb.colour_text);
    return out;
  }
  {
    // A hang-up or termination waits until every line is posted, not for the user's answer after.
    HeldStep hold(r);
    std::unique_ptr<LineJournal> own;
    LineJournal* journal = ps.journal;
    // A new LineJournal finishes the lines of stopped stations in its constructor; with the
    // caller's journal that has to be asked for here. own is declared outside the branch so that
    // its line file stays held until the save is over.
    if (journal == nullptr) {
      own = std::make_unique<LineJournal>(r, ps.recovery);
      ShowNotes(r, own->notes());
      journal = own.get();
    } else {
      ShowNotes(r, FinishAbandonedLines(r, ps.recovery));
    }
    FileTable& f = r.files();
    if (figures) {
      f.open(ps.sales_file, DataFileName(r.cb, "INSALE" + ps.period.year_code), kSalesRecordLength);
      if (ps.keep_history) f.open(ps.history_file, DataFileName(r.cb, "INBKET"), kHistoryRecordLength, Share::Shared, 4);
    }
    s.locate(20, 20);
    s.print("Saving item [            ] to file.");
    LinePoster poster(r, ps, *journal, movement_type);
    const int count = static_cast<int>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      const TransactionLine& line = lines[i];
      // A line inserted and left empty holds no movement.
      if (line.empty()) continue;
      // Column 33 is the first blank inside the brackets: the text starts at column 20 and "Saving
      // item [" takes 13.
      s.locate(20, 33);
      s.print(PadRight(line.product_code, 12));
      // i + 1 is the position in the whole list, empty lines included, so the number matches in
      // the journal and in the message below.
      if (poster.post(line, static_cast<int>(i + 1), count))
        ++out.posted;
      else
        out.not_posted.push_back(static_cast<int>(i + 1));
    }
    journal->clear();
    if (figures) {
      f.close(ps.sales_file);
      if (ps.keep_history) f.close(ps.history_file);
    }
    s.locate(20, 1);
    s.print(std::string(79, ' '));
  }

  // Shown outside the held block, so that a termination does not wait for the key press.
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
