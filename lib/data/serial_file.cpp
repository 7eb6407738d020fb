/*
 * Plans changes to an item's linked chain of INSERIAL records and writes them so that a step cut
 * short can be completed later. The planners only collect full record images in a SerialPlan.
 * SerialSteps::write keeps a plan of several writes in INSERJN, marks it in hand, writes the
 * records and the item's serial_first, then clears the mark. WriteSerialMovements shows the order
 * needed under the file lock: finish a left step, check the count, read the item, plan, write.
 */
#include "lib/data/serial_file.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_set>

#include "formats/codec.h"
#include "formats/inserial.h"
#include "formats/inventor.h"
#include "lib/base/errors.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/item_records.h"

namespace cvx {

namespace {

constexpr size_t kLotLabelOffset = 14;
constexpr size_t kLabelWidth = 16;
constexpr char kStepMagic[] = "INSERJNL";
// The state byte follows the eight characters of the magic, so a single one-byte write switches a
// step between in hand and clean.
constexpr size_t kStepState = 8;
constexpr char kInHand = 'H', kClean = 'C';

double round4(double x) { return RoundDouble(x, 4); }

std::string trim(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

bool deleted_lot(const std::string& rec) { return rec.compare(kLotLabelOffset, kLabelWidth, kDeletedLotLabel) == 0; }

// The link's offset follows from the record's own length, so the same two helpers serve both
// forms.
void set_next(std::string& rec, int32_t next) { codec::put_i32(rec, SerialNextOffset(rec.size()), next); }
int32_t next_of(const std::string& rec) { return codec::get_i32(rec, SerialNextOffset(rec.size())); }

void put_i32(std::string& out, int32_t v) {
  std::string b(4, '\0');
  codec::put_i32(b, 0, v);
  out += b;
}

// The writes of a plan by record, so that a record written twice in one step is written once with
// its last bytes.
class PlanBuilder {
 public:
  explicit PlanBuilder(SerialPlan& p) : p_(p) {}
  void put(SerialWrite::Kind kind, int32_t record, const std::string& before, const std::string& after) {
    const auto it = at_.find(record);
    if (it != at_.end()) {
      // Only the final bytes change; the kind, the former bytes and the place in the list stay
      // those of the first put. An appended record that is linked onward later in the step
      // therefore remains one Appended write.
      p_.writes[it->second].after = after;
      return;
    }
    at_[record] = p_.writes.size();
    p_.writes.push_back({kind, record, before, after});
  }
  // The bytes the plan leaves in the record, or none.
  const std::string* planned(int32_t record) const {
    // The pointer is good only until the next put, which may move the writes in memory, so copy
    // the string before changing it.
    const auto it = at_.find(record);
    return it == at_.end() ? nullptr : &p_.writes[it->second].after;
  }

 private:
  SerialPlan& p_;
  // Positions in p_.writes rather than pointers, because the vector grows. They no longer hold
  // once order_writes has sorted it.
  std::map<int32_t, size_t> at_;
};

// Headers first, then the records, then the links: the order in which a kept line is written.
void order_writes(SerialPlan& p) {
  // Links go last so that an old record is not pointed at a new one before that one is written.
  // Call this after the last put. Link 5, Appended 9, Header 1 becomes Header 1, Appended 9, Link
  // 5, and equal ranks keep their planned order.
  auto rank = [](SerialWrite::Kind k) {
    return k == SerialWrite::Kind::Header ? 0 : k == SerialWrite::Kind::Link ? 2 : 1;
  };
  std::stable_sort(p.writes.begin(), p.writes.end(),
                   [&](const SerialWrite& a, const SerialWrite& b) { return rank(a.kind) < rank(b.kind); });
}

}  // namespace

size_t SerialNextOffset(size_t record_length) {
  return record_length == kSerialNumberRecordLength ? 118 : 113;
}

void OpenSerialFile(Run& r, int n, SerialForm form) {
  r.files().open(n, DataFileName(r.cb, "INSERIAL"), SerialRecordLength(form), Share::Shared, 4);
}

std::vector<SerialLink> WalkSerialChain(Run& r, int n, int32_t first, int32_t count, const std::string& who,
                                        ChainEnd end) {
  // Record 1 is the header, so with a count of 5 the links may run from 2 to 6. A first link of 0
  // is an item without a chain and gives an empty list.
  std::vector<SerialLink> chain;
  std::unordered_set<int32_t> seen;
  int32_t from = 0;
  const bool quiet = end == ChainEnd::AtFirstUnsoundLink;
  for (int32_t k = first; k != 0;) {
    // This test covers both kinds of damage ahead of the stops below, so a quiet walk returns the
    // sound part and does not reach them.
    if (quiet && (k < 2 || k > count + 1 || seen.count(k) != 0)) break;
    if (k < 2 || k > count + 1) {
      const std::string where = from == 0 ? "its first record" : "record " + std::to_string(from);
      StopOnDamagedFile(r, n, "the serial chain of " + who + " leads from " + where + " to record " +
                                  std::to_string(k) + " of " + std::to_string(count));
    }
    if (!seen.insert(k).second)
      StopOnDamagedFile(r, n, "the serial chain of " + who + " returns to record " + std::to_string(k));
    SerialLink link{k, r.files().read(n, k)};
    from = k;
    // The link must be read before the bytes are moved into the chain.
    k = next_of(link.bytes);
    chain.push_back(std::move(link));
  }
  return chain;
}

bool SerialCountInStep(Run& r, int n, int32_t* count, std::string* header) {
  FileTable& f = r.files();
  const int32_t all = f.records_in_file(n);
  // An empty file counts as in step: the caller gets a blank header with count 0, ready for the
  // first append.
  if (all == 0) {
    *header = std::string(f.record_length(n), ' ');
    codec::put_i32(*header, 0, 0);
    *count = 0;
    return true;
  }
  *header = f.read(n, 1);
  const int32_t whole = f.whole_records(n);
  const int32_t c = codec::get_i32(*header, 0);
  *count = c;
  // A partial record at the end makes whole differ from all. A file of 6 whole records must count
  // 5, the header being the sixth. The count is handed back even when the answer is false.
  return whole == all && c >= 0 && c < std::numeric_limits<int32_t>::max() && c == whole - 1;
}

std::string SerialHeaderWithCount(const std::string& header, int32_t count, size_t record_length) {
  std::string h = header;
  h.resize(record_length, ' ');
  codec::put_i32(h, 0, count);
  return h;
}

SerialPlan PlanSerialMovements(Run& r, int serial_file, int32_t count, const std::string& header,
                               const std::string& code, const std::string& division, int32_t serial_first,
                               const SerialMovement& m, std::vector<SerialEntry> entries) {
  // Until something is planned, the plan leaves the count and the head as they are, so an early
  // return is a step of no writes.
  SerialPlan plan;
  plan.count_after = count;
  plan.first_before = plan.first_after = serial_first;
  const std::string marker = kDeletedLotLabel;
  std::vector<SerialEntry> taken;
  for (SerialEntry& e : entries) {
    e.lot_label = PadRight(e.lot_label, 16);
    e.column_label = PadRight(e.column_label, 16);
    // Rounding comes before the zero test, so 0.00004 counts as zero and the cell is skipped.
    const double q1 = round4(e.quantity), q2 = round4(e.quantity_2);
    if (e.lot_label == marker || e.column_label == marker) continue;
    if (trim(e.lot_label).empty() && trim(e.column_label).empty()) continue;
    if (q1 == 0 && q2 == 0) continue;
    e.quantity = static_cast<float>(q1);
    e.quantity_2 = static_cast<float>(q2);
    taken.push_back(e);
  }
  if (taken.empty()) return plan;
  // In the order of the work file sorted on code, lot label and the column label's first 8.
  std::stable_sort(taken.begin(), taken.end(), [](const SerialEntry& a, const SerialEntry& b) {
    // The key is 24 characters long. Entries that differ only in the last 8 of the column label
    // compare equal and keep the order they came in.
    const std::string ka = a.lot_label + a.column_label.substr(0, 8), kb = b.lot_label + b.column_label.substr(0, 8);
    return ka < kb;
  });

  const std::string who = "item " + trim(code) + " " + division;
  const std::vector<SerialLink> chain = WalkSerialChain(r, serial_file, serial_first, count, who);
  // These point into chain, which is const and outlives them.
  std::vector<const SerialLink*> free;
  for (const SerialLink& l : chain)
    if (deleted_lot(l.bytes)) free.push_back(&l);
  size_t next_free = 0;
  // The tail is the last record of the chain, deleted or not, since new records are linked behind
  // it; 0 means there is no chain yet.
  int32_t tail = chain.empty() ? 0 : chain.back().record;
  std::string tail_bytes = chain.empty() ? std::string() : chain.back().bytes;
  const bool credit = r.cb.credit_flag == "CN";
  PlanBuilder b(plan);

  for (const SerialEntry& e : taken) {
    SerialLotRecord rec;
    rec.product_code = code;
    rec.division = division;
    rec.lot_label = e.lot_label;
    rec.column_label = e.column_label;
    rec.party_code = m.party_code;
    rec.document_number = m.document_number;
    rec.reference_a = m.reference_a;
    rec.reference_b = m.reference_b;
    // The sign of the entry is dropped: 5 and -5 are both stored as -5, or as 5 under "CN".
    // Negating 0 gives -0, which compares equal to 0, and the assignments below turn it into plain
    // 0.
    const float a1 = std::fabs(e.quantity), a2 = std::fabs(e.quantity_2);
    rec.quantity = credit ? a1 : -a1;
    rec.quantity_2 = credit ? a2 : -a2;
    if (rec.quantity_2 == 0) rec.quantity_2 = 0;  // no "-0" in the file
    if (rec.quantity == 0) rec.quantity = 0;
    rec.price = m.price;
    rec.cost = m.cost;
    rec.unit_factor = m.unit_factor;
    rec.movement_date = m.movement_date;
    rec.trans_type = static_cast<int16_t>(m.movement_type);
    rec.source_module = m.source;
    if (next_free < free.size()) {
      const SerialLink& reuse = *free[next_free++];
      // A reused record keeps its old link and thus its place in the chain, so neither the count
      // nor a neighbour changes.
      rec.next_for_item = next_of(reuse.bytes);
      b.put(SerialWrite::Kind::Reused, reuse.record, reuse.bytes, encode(rec));
      continue;
    }
    ++plan.count_after;
    // The header takes record 1, so with a count of 5 the new line is the sixth and goes into
    // record 7.
    const int32_t k = plan.count_after + 1;
    rec.next_for_item = 0;
    const std::string bytes = encode(rec);
    b.put(SerialWrite::Kind::Appended, k, "", bytes);
    // Without a chain the new record becomes the head, and the item's serial_first has to change
    // with it.
    if (tail == 0) {
      plan.first_after = k;
      plan.first_changes = true;
    } else if (const std::string* p = b.planned(tail)) {
      // The tail may have been reused or appended earlier in this step. The link goes into its
      // planned bytes, since patching the bytes read from the file would undo the new contents.
      std::string linked = *p;
      set_next(linked, k);
      b.put(SerialWrite::Kind::Link, tail, tail_bytes, linked);
    } else {
      std::string linked = tail_bytes;
      set_next(linked, k);
      b.put(SerialWrite::Kind::Link, tail, tail_bytes, linked);
    }
    tail = k;
    tail_bytes = bytes;
  }
  // The header is rewritten only when a record was appended; reuse alone leaves the count as it
  // is.
  if (plan.count_after != count)
    b.put(SerialWrite::Kind::Header, 1, header, SerialHeaderWithCount(header, plan.count_after, kSerialLotRecordLength));
  order_writes(plan);
  return plan;
}

// ---- The serial step file ----

SerialSteps::SerialSteps(Run& r, int serial_file, int inventory_file)
    : r_(r), serial_file_(serial_file), inventory_file_(inventory_file) {}

namespace {

std::unique_ptr<File> open_steps(Run& r) {
  std::unique_ptr<File> f;
  const std::string host = r.st.host_path(DataFileName(r.cb, "INSERJN"));
  with_retry(r, [&] { return err::code_for(r.st.fs().open(host, Share::Shared, true, &f), err::Action::Open); });
  return f;
}



// What it takes to redo a step: the final bytes of each record and the change of the item's head.
// The former bytes are not kept, so a step can be completed but not rolled back.
struct KeptStep {
  std::vector<std::pair<int32_t, std::string>> records;
  int32_t item_record = 0;
  std::string code_division;
  bool first_changes = false;
  int32_t first_after = 0;
};

// The layout must match decode_step: magic, state byte, number of writes at 9, then from 13 each
// record number, length and bytes, and last a block of 23 bytes for the item. The state goes out
// as clean, so the body does not count until the mark is set.
std::string encode_step(const SerialPlan& p, int32_t item_record, const std::string& code_division) {
  std::string out = kStepMagic;
  out += kClean;
  put_i32(out, static_cast<int32_t>(p.writes.size()));
  for (const SerialWrite& w : p.writes) {
    put_i32(out, w.record);
    put_i32(out, static_cast<int32_t>(w.after.size()));
    out += w.after;
  }
  put_i32(out, item_record);
  out += PadRight(code_division, 14);
  out += p.first_changes ? 'Y' : 'N';
  put_i32(out, p.first_after);
  return out;
}

bool decode_step(const std::string& in, KeptStep* s) {
  // 13 is the magic (8), the state (1) and the number of writes (4). An empty file and a step
  // already clean both end here as nothing to finish.
  if (in.size() < 13 || in.compare(0, 8, kStepMagic) != 0 || in[kStepState] != kInHand) return false;
  const int32_t n = codec::get_i32(in, 9);
  size_t at = 13;
  for (int32_t i = 0; i < n; ++i) {
    if (at + 8 > in.size()) return false;
    const int32_t rec = codec::get_i32(in, at), len = codec::get_i32(in, at + 4);
    at += 8;
    // A negative length is refused before the cast, which would turn it into a huge size.
    if (len < 0 || at + static_cast<size_t>(len) > in.size()) return false;
    s->records.emplace_back(rec, in.substr(at, static_cast<size_t>(len)));
    at += static_cast<size_t>(len);
  }
  // The closing block is 4 + 14 + 1 + 4 = 23 bytes: item record, code and division, flag at 18,
  // new head at 19.
  if (at + 23 > in.size()) return false;
  s->item_record = codec::get_i32(in, at);
  s->code_division = in.substr(at + 4, 14);
  s->first_changes = in[at + 18] == 'Y';
  s->first_after = codec::get_i32(in, at + 19);
  return true;
}

void set_serial_first(Run& r, int inventory_file, int32_t record, const std::string& code_division, int32_t first) {
  ChangeItemRecord(r, inventory_file, record, [&](std::string& rec) {
    // The item must still be the one the step was for.
    if (rec.compare(0, 14, code_division) != 0) return false;
    codec::put_i32(rec, field_spec(kItemRecordFields, "serial_first").offset, first);
    return true;
  });
}

}  // namespace

bool SerialSteps::finish_left_step() {
  std::unique_ptr<File> f = open_steps(r_);
  KeptStep s;
  if (!decode_step(ReadWholeFile(r_, *f, 1u << 30), &s)) return false;
  // Under INSERIAL's lock, no writer has touched the file since the stop: every one finishes the
  // step first. Writing the kept bytes again is the step as planned.
  for (const auto& [record, bytes] : s.records) r_.files().write(serial_file_, record, bytes);
  if (s.first_changes) set_serial_first(r_, inventory_file_, s.item_record, s.code_division, s.first_after);
  // The mark is cleared last. If this run stops too, the next writer finds the step still in hand
  // and repeats it, with the same result because whole records are written.
  WriteFileAt(r_, *f, kStepState, std::string(1, kClean));
  return true;
}

void SerialSteps::write(const SerialPlan& plan, int32_t item_record, const std::string& code_division) {
  // A changed serial_first counts as a write, as it can be cut off from the others. Reusing one
  // record is a single write and skips the step file; an append behind a tail is at least two, the
  // record and the header, plus any link.
  const size_t writes = plan.writes.size() + (plan.first_changes ? 1 : 0);
  if (writes == 0) return;
  std::unique_ptr<File> f;
  if (writes > 1) {
    f = open_steps(r_);
    // The body first, then the mark: a step cut short while it is kept is never taken as whole.
    WriteFileAt(r_, *f, 0, encode_step(plan, item_record, code_division));
    WriteFileAt(r_, *f, kStepState, std::string(1, kInHand));
  }
  for (const SerialWrite& w : plan.writes) r_.files().write(serial_file_, w.record, w.after);
  if (plan.first_changes) set_serial_first(r_, inventory_file_, item_record, code_division, plan.first_after);
  // An open step file means the plan was kept; its mark may go only after the item's head is
  // changed as well.
  if (f) WriteFileAt(r_, *f, kStepState, std::string(1, kClean));
}

bool WriteSerialMovements(Run& r, int serial_file, int inventory_file, int32_t item_record,
                          const SerialMovement& m, const std::vector<SerialEntry>& entries) {
  ScopedFileLock held(r, serial_file);
  SerialSteps steps(r, serial_file, inventory_file);
  // Must come before the count is checked, because a step cut short can leave header and records
  // apart, and before the item is read, because finishing may change its serial_first.
  steps.finish_left_step();
  int32_t count = 0;
  std::string header;
  if (!SerialCountInStep(r, serial_file, &count, &header)) return false;
  const ItemRecord item = ReadItem(r, inventory_file, item_record);
  const SerialPlan plan = PlanSerialMovements(r, serial_file, count, header, item.product_code, item.division,
                                              item.serial_first, m, entries);
  // Padded to 12 + 2 characters to match the first 14 bytes of the item record, which
  // set_serial_first compares.
  steps.write(plan, item_record, PadRight(item.product_code, 12) + PadRight(item.division, 2));
  return true;
}

// ---- The grid set-up ----

std::string GridLabel(const std::string& text, int cell_width) {
  // A width of 0 is taken as 1 and a width of 20 as 16.
  const int w = std::clamp(cell_width, 1, static_cast<int>(kLabelWidth));
  return PadRight(PadRight(trim(text), w), static_cast<int>(kLabelWidth));
}

SerialPlan PlanGridSetUp(int32_t count, const std::string& header, const std::vector<SerialLink>& chain,
                         int32_t serial_first, const SetUpValues& item, const LoadedCells& loaded,
                         const std::vector<ConfirmedCell>& cells) {
  // Works in memory on the chain it is given, so the chain, count and header must still be current
  // when the plan is written.
  SerialPlan plan;
  plan.count_after = count;
  plan.first_before = serial_first;
  const std::string marker = kDeletedLotLabel;
  const int cw = item.cell_width;

  // The set-up records of the labels the grid was loaded with: reused in chain order.
  std::vector<size_t> reusable;
  // Positions in chain. It starts with every reusable record, reuse takes them out again, and
  // those left are marked deleted.
  std::set<size_t> to_mark;
  for (size_t i = 0; i < chain.size(); ++i) {
    const std::string& b = chain[i].bytes;
    if (deleted_lot(b) || codec::get_i16(b, 109) != 10) continue;
    // Both labels are cut to the grid's width first, as otherwise a longer label in the file would
    // not match its loaded cell.
    const auto key = std::make_pair(GridLabel(b.substr(14, 16), cw), GridLabel(b.substr(30, 16), cw));
    if (loaded.count(key) == 0) continue;  // beyond the grid when it was loaded: it stays
    reusable.push_back(i);
    to_mark.insert(i);
  }

  struct NewRecord {
    int32_t record = 0;
    SerialLotRecord rec;
    const SerialLink* reused = nullptr;
  };
  std::vector<NewRecord> made;
  std::set<std::pair<std::string, std::string>> adjusted;
  size_t next_reuse = 0;
  for (const ConfirmedCell& c : cells) {
    const auto key = std::make_pair(PadRight(c.lot_label, 16), PadRight(c.column_label, 16));
    double q = c.quantity;
    const auto it = loaded.find(key);
    // With set-up 10 and total 7 as loaded (3 gone out) and 12 confirmed, the new set-up is 10 +
    // (12 - 7) = 15. Only the first cell of a label pair is adjusted; a repeat is taken as
    // confirmed, so the loaded sum is not counted twice.
    if (it != loaded.end() && adjusted.insert(key).second) q = it->second.setup + (c.quantity - it->second.total);
    NewRecord n;
    n.rec.product_code = item.code;
    n.rec.division = item.division;
    n.rec.lot_label = key.first;
    n.rec.column_label = key.second;
    n.rec.quantity = static_cast<float>(round4(q));
    // A zero cell still gets a record here; this only turns -0 into 0.
    if (n.rec.quantity == 0) n.rec.quantity = 0;
    n.rec.price = item.price;
    n.rec.cost = item.cost;
    n.rec.unit_factor = item.unit_factor;
    n.rec.movement_date = item.date;
    n.rec.trans_type = 10;
    n.rec.source_module = "IN";
    if (next_reuse < reusable.size()) {
      const size_t i = reusable[next_reuse++];
      to_mark.erase(i);
      n.reused = &chain[i];
      n.record = chain[i].record;
    } else {
      ++plan.count_after;
      n.record = plan.count_after + 1;
    }
    made.push_back(std::move(n));
  }

  // The new order: the set-up records, then every record not reused, in its order.
  std::set<int32_t> reused_records;
  for (const NewRecord& n : made)
    if (n.reused) reused_records.insert(n.record);
  std::vector<size_t> kept;
  for (size_t i = 0; i < chain.size(); ++i)
    if (reused_records.count(chain[i].record) == 0) kept.push_back(i);
  std::vector<std::string> kept_after;
  for (size_t i : kept) {
    std::string b = chain[i].bytes;
    // Only the lot label is overwritten; the quantity and the other fields stay in the marked
    // record.
    if (to_mark.count(i)) b.replace(14, 16, marker);
    kept_after.push_back(std::move(b));
  }
  // An emptied grid: the head is the first record still standing.
  size_t first_kept = 0;
  // With kept records 4 and 5 deleted and 6 live, the order starts at 6. When cells were
  // confirmed, the new records lead and deleted ones stay in the chain behind them.
  if (made.empty())
    while (first_kept < kept.size() && deleted_lot(kept_after[first_kept])) ++first_kept;

  std::vector<int32_t> order;
  for (const NewRecord& n : made) order.push_back(n.record);
  for (size_t j = first_kept; j < kept.size(); ++j) order.push_back(chain[kept[j]].record);
  // The last record of the order gets 0, which ends the chain.
  auto next_in_order = [&](size_t pos) { return pos + 1 < order.size() ? order[pos + 1] : 0; };

  PlanBuilder b(plan);
  for (size_t j = 0; j < made.size(); ++j) {
    NewRecord& n = made[j];
    n.rec.next_for_item = next_in_order(j);
    if (n.reused)
      b.put(SerialWrite::Kind::Reused, n.record, n.reused->bytes, encode(n.rec));
    else
      b.put(SerialWrite::Kind::Appended, n.record, "", encode(n.rec));
  }
  for (size_t j = 0; j < kept.size(); ++j) {
    std::string after = kept_after[j];
    // Kept records follow the made ones in order, hence the shifted position: with two made, the
    // first kept one is at 2. Records before first_kept retain their old link, as the new head no
    // longer leads to them.
    if (j >= first_kept) set_next(after, next_in_order(made.size() + (j - first_kept)));
    const std::string& before = chain[kept[j]].bytes;
    // A record whose mark and link both stay the same is left out of the plan.
    if (after != before) b.put(SerialWrite::Kind::Link, chain[kept[j]].record, before, after);
  }
  if (plan.count_after != count)
    b.put(SerialWrite::Kind::Header, 1, header, SerialHeaderWithCount(header, plan.count_after, kSerialLotRecordLength));
  // Comes from the finished order, so it covers a new head, an old one that stays and an emptied
  // chain; serial_first is written only if it differs.
  plan.first_after = order.empty() ? 0 : order[0];
  plan.first_changes = plan.first_after != serial_first;
  order_writes(plan);
  return plan;
}

}  // namespace cvx
