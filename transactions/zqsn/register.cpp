/*
 * Adds, changes, deletes and lists the serial numbers of an item, keeping INSERIAL, the item's
 * layers and chain heads in INVENTOR, and the INBKET history in step. An operation that writes
 * takes the locks, checks that item and number are still the ones meant, and plans its writes as a
 * Step with the bytes before and after. write_step keeps a step of several writes in the step file
 * before making them in order. Building Held looks for a step still marked in hand and finishes it
 * before anything new is planned, so every operation starts from files without a half-made step.
 */
#include "transactions/zqsn/register.h"

#include <algorithm>
#include <memory>

#include "formats/codec.h"
#include "formats/inbket.h"
#include "lib/base/errors.h"
#include "lib/base/held_step.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/item_history.h"
#include "lib/data/item_records.h"
#include "lib/data/serial_file.h"
#include "platform/files.h"

namespace cvx::zqsn {

namespace {

constexpr char kMagic[] = "ZQSNSTEP";
// The state byte follows the eight letters of kMagic.
constexpr size_t kStateOffset = 8;
constexpr char kInHand = 'H', kClean = 'C';
// Twelve bytes of product code and two of division come before the number.
constexpr size_t kSerialNumberOffset = 14;
constexpr size_t kSerialNext = 118;

// Costs are rounded to 2 places, quantities to 4.
double round2(double x) { return RoundDouble(x, 2); }
double round4(double x) { return RoundDouble(x, 4); }

std::string trimmed(const std::string& s) {
  const size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// ---- The step ----

enum class StepFile : char { Serial = 'N', History = 'B', Items = 'I' };
// A header names the counts before and after; an appended record is whole or not yet in the file;
// a record in place (an item, a serial number) and a chain link are told apart by their bytes.
enum class StepKind : char { Header = 'H', Appended = 'A', InPlace = 'P', Link = 'L' };

// For an appended record before is empty; for a header the record is 1.
struct StepWrite {
  StepKind kind = StepKind::InPlace;
  StepFile file = StepFile::Serial;
  int32_t record = 0;
  std::string before, after;
};

// The order of the writes is part of the data: recovery takes the last write that shows as the
// point where the step stopped.
struct Step {
  std::string code_division;  // 14: for the notes
  std::vector<StepWrite> writes;
};

int number_of(StepFile f) {
  switch (f) {
    case StepFile::Serial: return kSerialFile;
    case StepFile::History: return kHistoryFile;
    default: return kInventoryFile;
  }
}

// The two chained files keep the next pointer at different places in their records.
size_t next_offset(StepFile f) { return f == StepFile::Serial ? kSerialNext : kHistoryNextForItem; }

void put_i32(std::string& out, int32_t v) {
  std::string b(4, '\0');
  codec::put_i32(b, 0, v);
  out += b;
}

// The head takes 8 + 1 + 14 + 4 = 27 bytes, and each write 14 more plus its two images. The state
// goes out as clean; write_step sets the in-hand mark separately.
std::string encode_step(const Step& s) {
  std::string out = kMagic;
  out += kClean;
  out += PadRight(s.code_division, 14);
  put_i32(out, static_cast<int32_t>(s.writes.size()));
  for (const StepWrite& w : s.writes) {
    out += static_cast<char>(w.kind);
    out += static_cast<char>(w.file);
    put_i32(out, w.record);
    put_i32(out, static_cast<int32_t>(w.before.size()));
    put_i32(out, static_cast<int32_t>(w.after.size()));
    out += w.before + w.after;
  }
  return out;
}

// False for an empty file, a clean step or a damaged one; the caller then has nothing to finish.
// On false *s may hold part of the writes and must not be used.
bool decode_step(const std::string& in, Step* s) {
  constexpr size_t kHead = 9 + 14 + 4;
  if (in.size() < kHead || in.compare(0, 8, kMagic) != 0 || in[kStateOffset] != kInHand) return false;
  s->code_division = in.substr(9, 14);
  const int32_t n = codec::get_i32(in, 23);
  size_t at = kHead;
  for (int32_t i = 0; i < n; ++i) {
    if (at + 14 > in.size()) return false;
    StepWrite w;
    w.kind = static_cast<StepKind>(in[at]);
    w.file = static_cast<StepFile>(in[at + 1]);
    w.record = codec::get_i32(in, at + 2);
    const int32_t b = codec::get_i32(in, at + 6), a = codec::get_i32(in, at + 10);
    at += 14;
    // The lengths come from the file, so they are checked for sign and against the bytes left
    // before substr uses them.
    if (b < 0 || a < 0 || at + static_cast<size_t>(a) + static_cast<size_t>(b) > in.size()) return false;
    w.before = in.substr(at, static_cast<size_t>(b));
    w.after = in.substr(at + static_cast<size_t>(b), static_cast<size_t>(a));
    at += static_cast<size_t>(a) + static_cast<size_t>(b);
    s->writes.push_back(std::move(w));
  }
  return true;
}

// The file is opened shared; what keeps two steps from mixing in it is that write_step and
// finish_left both run under the locks of Held.
std::unique_ptr<File> open_step_file(Run& r) {
  std::unique_ptr<File> f;
  const std::string host = r.st.host_path(DataFileName(r.cb, "ZQSNSTEP"));
  with_retry(r, [&] { return err::code_for(r.st.fs().open(host, Share::Shared, true, &f), err::Action::Open); });
  return f;
}

// The groups of an item record that ZQSN changes, each told apart on its own: the layers, and
// the heads of the two chains.
struct ByteRange {
  size_t offset, length;
};
// The four layer fields are one group because a receipt works them out together: a new quantity
// beside an old cost would value the stock wrongly. The chain heads stand alone, so a change to
// one does not keep the others from being finished.
const std::vector<std::vector<ByteRange>>& item_groups() {
  static const std::vector<std::vector<ByteRange>> groups = [] {
    auto at = [](const char* name) {
      const FieldSpec f = field_spec(kItemRecordFields, name);
      return ByteRange{f.offset, f.width};
    };
    return std::vector<std::vector<ByteRange>>{{at("qty_1"), at("cost_1"), at("qty_2"), at("cost_2")},
                                               {at("serial_first")},
                                               {at("history_first")},
                                               {at("history_last")}};
  }();
  return groups;
}

// Applied means the bytes after the step, Missing the bytes before it, Changed neither.
enum class State { Applied, Missing, Changed };

// All ranges must agree: with one range new and another still old the answer is Changed. Applied
// is tested first, so a group the step leaves alone counts as Applied.
State state_of_ranges(const std::string& cur, const std::string& before, const std::string& after,
                      const std::vector<ByteRange>& ranges) {
  bool all_after = true, all_before = true;
  for (const ByteRange& g : ranges) {
    all_after = all_after && cur.compare(g.offset, g.length, after, g.offset, g.length) == 0;
    all_before = all_before && cur.compare(g.offset, g.length, before, g.offset, g.length) == 0;
  }
  return all_after ? State::Applied : all_before ? State::Missing : State::Changed;
}

// The bytes a record in place changes, as ranges.
std::vector<ByteRange> changed_ranges(const std::string& before, const std::string& after) {
  std::vector<ByteRange> out;
  for (size_t i = 0; i < after.size() && i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    // Neighbouring bytes join into one range: differences at 5, 6 and 9 give {5, 2} and {9, 1}.
    if (!out.empty() && out.back().offset + out.back().length == i)
      ++out.back().length;
    else
      out.push_back({i, 1});
  }
  return out;
}

void copy_ranges(const std::string& from, std::string& to, const std::vector<ByteRange>& ranges) {
  for (const ByteRange& g : ranges) to.replace(g.offset, g.length, from, g.offset, g.length);
}

// Writes the step as planned: kept first, then each write in order, then marked clean.
void write_step(Run& r, const Step& step, HeldItems& items) {
  std::unique_ptr<File> kept;
  // A single write leaves nothing to finish after it, so it is made without being kept.
  if (step.writes.size() > 1) {
    kept = open_step_file(r);
    // The body first, then the mark: a step cut short while it is kept is never taken as whole.
    WriteFileAt(r, *kept, 0, encode_step(step));
    // From here until the clean mark, a stop leaves the step for the next Held to finish.
    WriteFileAt(r, *kept, kStateOffset, std::string(1, kInHand));
  }
  bool items_written = false;
  for (const StepWrite& w : step.writes) {
    if (w.file == StepFile::Items) {
      // The whole record can be written because the item lock has been held since before was read.
      items.write(w.record, w.after);
      items_written = true;
      continue;
    }
    // The item lock is held from the item's read to its write only.
    if (items_written) items.release();
    r.files().write(number_of(w.file), w.record, w.after);
  }
  // This also lets the item go when its write is the last of the step, as in DeleteNumber.
  items.release();
  if (kept) WriteFileAt(r, *kept, kStateOffset, std::string(1, kClean));
}

// Picks out the groups that point into INBKET; serial_first is a single range too, but belongs to
// INSERIAL.
bool is_history_group(const std::vector<ByteRange>& g) {
  return g.size() == 1 && (g[0].offset == kItemHistoryFirst || g[0].offset == kItemHistoryLast);
}

// Whether a write of a left step shows in the files, told only by what no other station could
// have written since: a stop at write k leaves writes 1 to k - 1 made, so the last write that
// shows is where the step stopped.
bool shows(Run& r, HeldItems& items, const StepWrite& w) {
  FileTable& f = r.files();
  const int n = number_of(w.file);
  switch (w.kind) {
    case StepKind::Header: {
      if (f.records_in_file(n) == 0) return false;
      // Going from 10 to 11, INBKET's header shows while the count reads 11 and the file still has
      // 11 whole records, the header and ten others.
      const int32_t c = codec::get_i32(f.read(n, 1), 0), b = codec::get_i32(w.before, 0), a = codec::get_i32(w.after, 0);
      // INSERIAL is written by ZQSN alone; INBKET's header shows only while its record is missing.
      return w.file == StepFile::Serial ? c >= a : c == a && f.whole_records(n) == b + 1;
    }
    case StepKind::Appended:
      // The length is tested first, so that no record past the end is read.
      return f.whole_records(n) >= w.record && f.read(n, w.record) == w.after;
    case StepKind::Link:
      // A history link is never taken as a sign, even when its pointer matches.
      return w.file == StepFile::Serial && codec::get_i32(f.read(n, w.record), kSerialNext) == codec::get_i32(w.after, kSerialNext);
    case StepKind::InPlace: {
      if (w.file == StepFile::Items) {
        const std::string cur = items.read(w.record);
        // The slot may hold another item by now, and a record equal to before shows that nothing
        // was written.
        if (cur.compare(0, 14, w.after, 0, 14) != 0 || cur == w.before) return false;
        for (const std::vector<ByteRange>& g : item_groups())
          if (state_of_ranges(cur, w.before, w.after, g) != State::Applied) return false;
        return true;
      }
      // Without the test for empty, a write that changes no byte would count as made, since no
      // range could speak against it.
      const std::vector<ByteRange> g = changed_ranges(w.before, w.after);
      return !g.empty() && state_of_ranges(f.read(n, w.record), w.before, w.after, g) == State::Applied;
    }
  }
  return false;
}

// A step left in hand, finished under the locks the caller holds (INBKET, INSERIAL) and
// INVENTOR's: the writes after the last one that shows are made, except where another station has
// written since (INBKET appended to, the item's figures changed); the note says what is missing.
std::vector<std::string> finish_step(Run& r, const Step& step) {
  FileTable& f = r.files();
  HeldItems items(r, kInventoryFile);
  int from = 0;
  // The search runs from the end, so the first hit is the last write made: if writes[2] shows and
  // no later one does, the work goes on at writes[3].
  for (int j = static_cast<int>(step.writes.size()) - 1; j >= 0; --j)
    if (shows(r, items, step.writes[static_cast<size_t>(j)])) {
      from = j + 1;
      break;
    }
  std::vector<std::string> missing;
  // Names each part once, however many writes of it were lost.
  auto miss = [&](const char* part) {
    if (std::find(missing.begin(), missing.end(), part) == missing.end()) missing.emplace_back(part);
  };
  bool wrote = false, history_lost = false;
  // When no write shows, from stays 0 and the step is taken as not begun: nothing is written and
  // no note is given.
  for (size_t j = static_cast<size_t>(from); from > 0 && j < step.writes.size(); ++j) {
    const StepWrite& w = step.writes[j];
    const int n = number_of(w.file);
    // Once the receipt's record number is taken, its record and link must stay out too, or they
    // would land on another station's entry.
    if (history_lost && w.file == StepFile::History) continue;
    switch (w.kind) {
      case StepKind::Header: {
        // An empty file gets the planned header whole; otherwise only the count in the present
        // header is replaced.
        std::string cur = f.records_in_file(n) == 0 ? w.after : f.read(n, 1);
        if (f.records_in_file(n) > 0 && codec::get_i32(cur, 0) != codec::get_i32(w.before, 0)) {
          // Another station appended behind the count: the receipt's record number is taken.
          history_lost = true;
          miss("history");
          break;
        }
        codec::put_i32(cur, 0, codec::get_i32(w.after, 0));
        f.write(n, 1, cur);
        wrote = true;
        break;
      }
      case StepKind::Appended:
        // A record already stands in this place and is left alone.
        if (f.whole_records(n) >= w.record) {
          miss(w.file == StepFile::Serial ? "serial number" : "history");
          break;
        }
        f.write(n, w.record, w.after);
        wrote = true;
        break;
      case StepKind::Link: {
        std::string cur = f.read(n, w.record);
        const size_t at = next_offset(w.file);
        // The pointer is set only while it still has its old value; otherwise records chained on
        // since would be cut off.
        if (codec::get_i32(cur, at) != codec::get_i32(w.before, at)) {
          miss(w.file == StepFile::Serial ? "serial link" : "history link");
          break;
        }
        codec::put_i32(cur, at, codec::get_i32(w.after, at));
        f.write(n, w.record, cur);
        wrote = true;
        break;
      }
      case StepKind::InPlace: {
        if (w.file == StepFile::Items) {
          std::string cur = items.read(w.record);
          if (cur.compare(0, 14, w.after, 0, 14) != 0) {  // no longer this item
            miss("stock");
            break;
          }
          bool changed = false;
          for (const std::vector<ByteRange>& g : item_groups()) {
            // With the receipt lost, these heads would point at a record that is not the step's.
            if (history_lost && is_history_group(g)) continue;
            const State s = state_of_ranges(cur, w.before, w.after, g);
            if (s == State::Missing) {
              // Only this group is copied, so other bytes of the item written meanwhile stay.
              copy_ranges(w.after, cur, g);
              changed = true;
            } else if (s == State::Changed) {
              // Only the layers group has more than one range.
              miss(g.size() > 1 ? "stock" : "chain head");
            }
          }
          if (changed) {
            items.write(w.record, cur);
            wrote = true;
          }
        } else {
          // Only the bytes the step changes: a commitment set meanwhile stays.
          std::string cur = f.read(n, w.record);
          copy_ranges(w.after, cur, changed_ranges(w.before, w.after));
          f.write(n, w.record, cur);
          wrote = true;
        }
        break;
      }
    }
  }
  items.release();
  const std::string who = trimmed(step.code_division.substr(0, 12)) + " " + step.code_division.substr(12, 2);
  std::vector<std::string> notes;
  // If nothing is missing and nothing was written, the stop came after the last write, and there
  // is no note to give.
  if (!missing.empty()) {
    std::string text;
    for (const std::string& m : missing) text += (text.empty() ? "" : ", ") + m;
    notes.push_back("A serial entry of " + who + " was interrupted and changed since; not saved: " + text + ".");
  } else if (wrote) {
    notes.push_back("A serial entry of " + who + " was interrupted; it is saved now.");
  }
  return notes;
}

// A left step finished; the caller holds INBKET's and INSERIAL's locks.
std::vector<std::string> finish_left(Run& r) {
  std::unique_ptr<File> kept = open_step_file(r);
  Step step;
  // A step that is not in hand, or cannot be read whole, gives no notes and leaves the file as it
  // is.
  if (!decode_step(ReadWholeFile(r, *kept, 1u << 20), &step)) return {};
  HeldStep hold(r);
  std::vector<std::string> notes = finish_step(r, step);
  // The mark is cleared even when parts were lost: the note is then their only trace, and the step
  // is not tried again.
  WriteFileAt(r, *kept, kStateOffset, std::string(1, kClean));
  return notes;
}

// INBKET's and INSERIAL's locks, in stock entry's order, with a step a stopped station left
// finished first and the serial count read in step.
class Held {
 public:
  explicit Held(Run& r) : r_(r), history_(r, kHistoryFile), serial_(r, kSerialFile) {
    // This must come before the count is read, because finishing a step can append a record and
    // raise the count.
    notes_ = finish_left(r);
    if (!SerialCountInStep(r, kSerialFile, &serial_count_, &serial_header_))
      StopOnDamagedFile(r, kSerialFile, "its count does not match its records");
  }
  int32_t serial_count() const { return serial_count_; }
  const std::string& serial_header() const { return serial_header_; }
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  Run& r_;
  // Members are built in the order declared, so INBKET's lock is taken before INSERIAL's; swapping
  // the names here would swap the locks.
  ScopedFileLock history_, serial_;
  int32_t serial_count_ = 0;
  std::string serial_header_;
  std::vector<std::string> notes_;
};

std::string who_of(const std::string& item_bytes) {
  return "item " + trimmed(item_bytes.substr(0, 12)) + " " + item_bytes.substr(12, 2);
}

// The history receipt's writes: the header, the record, the tail link (or the item's first
// pointer) and the item's last pointer in item_after. False when INBKET is out of step.
struct HistoryWrites {
  // link stays empty when the receipt is the item's first, and otherwise holds one write.
  StepWrite header, record;
  std::vector<StepWrite> link;
};
// Nothing is written here. The pointers go into item_after, so that the caller can save them
// together with the layers in one item write.
bool plan_history(Run& r, const std::string& item_before, std::string& item_after, const SerialNumberRecord& num,
                  HistoryWrites* out) {
  int32_t count = 0;
  std::string header;
  if (!SerialCountInStep(r, kHistoryFile, &count, &header)) return false;
  const ItemRecord item = decode_item_record(item_before);
  const int32_t first = item.history_first, last = item.history_last;
  // Record 1 is the header: with a count of 5 the entries are records 2 to 6.
  auto in_file = [&](int32_t k) { return k >= 2 && k <= count + 1; };
  const std::string who = who_of(item_before);
  if (first != 0 && (!in_file(first) || !in_file(last)))
    StopOnDamagedFile(r, kInventoryFile,
                      who + " has history pointers " + std::to_string(first) + " and " + std::to_string(last));
  std::string tail;
  int32_t end = 0;
  if (first != 0) {
    // The new receipt is linked behind the record found here, with tail as its bytes before the
    // change.
    end = HistoryChainEnd(r, kHistoryFile, last, count, &tail);
    if (end == 0) StopOnDamagedFile(r, kHistoryFile, "the chain of " + who + " leaves the file");
  }
  // With a count of 5 the receipt becomes record 7 and the header's count 6.
  const int32_t rec_no = count + 2;
  ItemTransactionRecord t;
  t.product_code = item.product_code;
  t.division = item.division;
  t.trans_type = 3;
  t.source_module = "IN";
  t.party_code = num.vendor_code;
  t.entry_text = SerialEntryText(num.serial_number);
  t.posting_date = num.date_received;
  t.quantity = num.quantity;
  t.price = num.cost;
  t.unit_cost = num.cost;
  t.purchase_cost = num.cost;
  t.price_multiplier = item.price_multiplier;
  out->header = {StepKind::Header, StepFile::History, 1, header, SerialHeaderWithCount(header, count + 1, kHistoryRecordLength)};
  out->record = {StepKind::Appended, StepFile::History, rec_no, "", encode(t)};
  // The first receipt is both head and tail of the chain; later ones leave the head alone and are
  // linked from the old tail.
  if (first == 0) {
    codec::put_i32(item_after, kItemHistoryFirst, rec_no);
  } else {
    std::string linked = tail;
    codec::put_i32(linked, kHistoryNextForItem, rec_no);
    out->link.push_back({StepKind::Link, StepFile::History, end, tail, linked});
  }
  codec::put_i32(item_after, kItemHistoryLast, rec_no);
  return true;
}

// A service item keeps its quantities.
void put_layers(std::string& rec, const Layers& l, bool service) {
  // Quantities are stored as 4-byte floats, costs as 8-byte doubles; LayersOf rounds away the
  // noise this leaves in a quantity.
  if (!service) {
    codec::put_f32(rec, kItemQty1, static_cast<float>(l.q1));
    codec::put_f32(rec, kItemQty2, static_cast<float>(l.q2));
  }
  codec::put_f64(rec, kItemCost1, l.c1);
  codec::put_f64(rec, kItemCost2, l.c2);
}

// The item under the INVENTOR lock, still the one the form was built on.
bool read_item(HeldItems& items, int32_t item_record, const std::string& code_division, std::string* bytes) {
  *bytes = items.read(item_record);
  return bytes->compare(0, 14, code_division) == 0;
}

// Read before the file locks are taken. The operations compare it with the item read under the
// lock, and answer Gone if the slot changed in between.
std::string code_division_of(Run& r, int32_t item_record) {
  const ItemRecord item = ReadItem(r, kInventoryFile, item_record);
  return PadRight(item.product_code, 12) + PadRight(item.division, 2);
}

// The number's record as it stands under the lock, still the item's and the number the form
// was built on.
bool read_number(Run& r, const Held& held, int32_t record, const std::string& code_division,
                 const std::string& number, std::string* cur) {
  // With a count of 5, only records 2 to 6 hold numbers.
  if (record < 2 || record > held.serial_count() + 1) return false;
  *cur = r.files().read(kSerialFile, record);
  // A number deleted meanwhile has kDeletedSerialNumber in this place, so it no longer matches the
  // one asked for.
  return cur->compare(0, 14, code_division) == 0 && cur->compare(kSerialNumberOffset, 12, PadRight(number, 12)) == 0;
}

}  // namespace

Layers LayersOf(const ItemRecord& item) {
  return {round4(static_cast<double>(item.qty_1)), item.cost_1, round4(static_cast<double>(item.qty_2)), item.cost_2};
}

// The old stock is averaged into layer 1 and the receipt becomes layer 2. With 4 at 10.00 and 6 at
// 20.00, receiving 5 at 30.00 gives 10 at 16.00 and 5 at 30.00.
Layers ReceiveIntoLayer2(Layers l, bool service, double quantity, double cost) {
  const double h = round4(l.q1 + l.q2);
  // Without stock there is nothing to average or divide by, and layer 1 keeps its cost.
  const double average = h > 0 ? (l.c1 * l.q1 + l.c2 * l.q2) / (l.q1 + l.q2) : l.c1;
  l.c1 = round2(average);
  l.c2 = round2(cost);
  if (!service) {
    l.q1 = round4(l.q1 + l.q2);
    l.q2 = quantity;
  }
  // With layer 1 empty or below zero, the receipt moves down into it: 5 at 30.00 received into no
  // stock ends as layer 1, with layer 2 at zero. From -3 in layer 1 the same receipt leaves 2.
  if (l.q1 <= 0) {
    if (!service) {
      l.q1 = l.q1 + l.q2;
      l.q2 = 0;
    }
    // A receipt at no cost does not wipe the cost already known.
    if (round2(l.c2) > 0) l.c1 = l.c2;
    l.c2 = 0;
  }
  return l;
}

// Layer 2 gives first and layer 1 the rest, with the costs unchanged: taking 5 from 10 and 3
// leaves 8 and 0.
Layers TakeFromLayers(Layers l, bool service, double quantity) {
  if (service) return l;
  l.q2 = l.q2 - quantity;
  if (l.q2 < 0) {
    l.q1 = l.q1 + l.q2;
    l.q2 = 0;
  }
  return l;
}

// The words take 17 characters, a full number 12 and the point 1, which is exactly the 30 of the
// field.
std::string SerialEntryText(const std::string& number) {
  return PadRight(("Serial Inventory " + trimmed(number) + ".").substr(0, 30), 30);
}

std::vector<NumberEntry> ItemNumbers(Run& r, int32_t item_record) {
  std::vector<NumberEntry> out;
  {
    // The block ends the locks before the sort, which needs only the copies.
    Held held(r);
    const ItemRecord item = ReadItem(r, kInventoryFile, item_record);
    const std::string who = "item " + trimmed(item.product_code) + " " + item.division;
    for (const SerialLink& l : WalkSerialChain(r, kSerialFile, item.serial_first, held.serial_count(), who)) {
      const std::string number = l.bytes.substr(kSerialNumberOffset, 12);
      // A deleted number's record stays in the chain, so the walk still meets it here.
      if (number == kDeletedSerialNumber) continue;
      out.push_back({number + l.bytes.substr(26, 35), l.record});
    }
  }
  // Equal numbers stay in chain order.
  std::stable_sort(out.begin(), out.end(),
                   [](const NumberEntry& a, const NumberEntry& b) { return a.number() < b.number(); });
  return out;
}

// *record is set only when the outcome is Saved; the other outcomes return before any write of the
// new number.
Outcome AddNumber(Run& r, int32_t item_record, SerialNumberRecord rec, bool history, int32_t* record) {
  HeldStep hold(r);
  const std::string code_division = code_division_of(r, item_record);
  Held held(r);
  HeldItems items(r, kInventoryFile);
  std::string before;
  if (!read_item(items, item_record, code_division, &before)) return Outcome::Gone;
  const ItemRecord item = decode_item_record(before);
  const int32_t count = held.serial_count();
  const std::vector<SerialLink> chain =
      WalkSerialChain(r, kSerialFile, item.serial_first, count, who_of(before));
  // Padded to the width of the field, so that the comparison below covers the whole number.
  rec.serial_number = PadRight(rec.serial_number, 12);
  for (const SerialLink& l : chain)
    if (l.bytes.compare(kSerialNumberOffset, 12, rec.serial_number) == 0) return Outcome::AlreadyOnFile;

  // The header and count records come before it, so a count of 5 makes this record 7.
  const int32_t k = count + 2;
  rec.product_code = item.product_code;
  rec.division = item.division;
  rec.commitment_link = 0;
  rec.next_for_item = 0;
  std::string after = before;
  // The first number hangs on the item itself; a later one is linked from the last record of the
  // chain further down.
  if (chain.empty()) codec::put_i32(after, field_spec(kItemRecordFields, "serial_first").offset, k);
  const bool service = item.product_type == "S";
  put_layers(after, ReceiveIntoLayer2(LayersOf(item), service, rec.quantity, rec.cost), service);

  HistoryWrites hw;
  // Nothing has been written yet, so returning here leaves the files as they were.
  if (history && !plan_history(r, before, after, rec, &hw)) return Outcome::HistoryOutOfStep;

  // Headers claim the new records, then the item, the records, and last the links: a recovery
  // tells from them how far the step got.
  Step step;
  step.code_division = code_division;
  const std::string& sh = held.serial_header();
  step.writes.push_back({StepKind::Header, StepFile::Serial, 1, sh,
                         SerialHeaderWithCount(sh, count + 1, kSerialNumberRecordLength)});
  if (history) step.writes.push_back(hw.header);
  step.writes.push_back({StepKind::InPlace, StepFile::Items, item_record, before, after});
  step.writes.push_back({StepKind::Appended, StepFile::Serial, k, "", encode(rec)});
  if (history) step.writes.push_back(hw.record);
  if (!chain.empty()) {
    // The tail's bytes were read by the walk under the INSERIAL lock still held, so they are good
    // as the link's before.
    const SerialLink& tail = chain.back();
    std::string linked = tail.bytes;
    codec::put_i32(linked, kSerialNext, k);
    step.writes.push_back({StepKind::Link, StepFile::Serial, tail.record, tail.bytes, linked});
  }
  for (const StepWrite& w : hw.link) step.writes.push_back(w);
  write_step(r, step, items);
  if (record) *record = k;
  return Outcome::Saved;
}

// Quantity, cost, number and links stay as the record has them, whatever the form says; the layers
// are not touched either.
Outcome ChangeNumber(Run& r, int32_t item_record, int32_t record, const SerialNumberRecord& form) {
  HeldStep hold(r);
  const std::string code_division = code_division_of(r, item_record);
  Held held(r);
  HeldItems items(r, kInventoryFile);
  std::string before;
  if (!read_item(items, item_record, code_division, &before)) return Outcome::Gone;
  std::string cur;
  if (!read_number(r, held, record, code_division, form.serial_number, &cur)) return Outcome::Gone;
  SerialNumberRecord num = decode_serial_number_record(cur);
  num.description = form.description;
  num.country_of_origin = form.country_of_origin;
  num.vendor_code = form.vendor_code;
  num.vendor_product_code = form.vendor_product_code;
  num.days_to_expiry = form.days_to_expiry;
  num.expiry_date = form.expiry_date;
  num.bin_location = form.bin_location;
  num.date_received = form.date_received;
  std::string after_item = before;
  HistoryWrites hw;
  // Each change adds a history receipt, built from the record with the form's fields already in
  // it.
  if (!plan_history(r, before, after_item, num, &hw)) return Outcome::HistoryOutOfStep;

  Step step;
  step.code_division = code_division;
  // The number's record first: ZQSN alone writes INSERIAL, so a recovery tells from it that the
  // step began.
  step.writes.push_back({StepKind::InPlace, StepFile::Serial, record, cur, encode(num)});
  step.writes.push_back(hw.header);
  step.writes.push_back({StepKind::InPlace, StepFile::Items, item_record, before, after_item});
  step.writes.push_back(hw.record);
  for (const StepWrite& w : hw.link) step.writes.push_back(w);
  write_step(r, step, items);
  return Outcome::Saved;
}

// The record is only marked, not taken out: its pointer still leads to the numbers behind it. No
// history is written.
Outcome DeleteNumber(Run& r, int32_t item_record, int32_t record, const std::string& number) {
  HeldStep hold(r);
  const std::string code_division = code_division_of(r, item_record);
  Held held(r);
  HeldItems items(r, kInventoryFile);
  std::string before;
  if (!read_item(items, item_record, code_division, &before)) return Outcome::Gone;
  std::string cur;
  if (!read_number(r, held, record, code_division, number, &cur)) return Outcome::Gone;
  const SerialNumberRecord num = decode_serial_number_record(cur);
  // A number with a commitment is refused before anything is planned.
  if (num.commitment_link > 0) return Outcome::Committed;
  std::string marked = cur;
  marked.replace(kSerialNumberOffset, 12, kDeletedSerialNumber);
  const ItemRecord item = decode_item_record(before);
  std::string after = before;
  const bool service = item.product_type == "S";
  put_layers(after, TakeFromLayers(LayersOf(item), service, num.quantity), service);

  Step step;
  step.code_division = code_division;
  step.writes.push_back({StepKind::InPlace, StepFile::Serial, record, cur, marked});
  // For a service item the layers come back unchanged; when the bytes match, the mark is the only
  // write and the step is not kept.
  if (after != before) step.writes.push_back({StepKind::InPlace, StepFile::Items, item_record, before, after});
  write_step(r, step, items);
  return Outcome::Saved;
}

// Building Held does the work; the notes are copied out before its locks go.
std::vector<std::string> FinishLeftStep(Run& r) {
  Held held(r);
  return held.notes();
}

}  // namespace cvx::zqsn
