#include "transactions/zqtx/line_journal.h"

#include <algorithm>
#include <cstdio>

#include "formats/codec.h"
#include "formats/inbket.h"
#include "formats/insale.h"
#include "formats/inventor.h"
#include "lib/base/errors.h"
#include "lib/base/held_step.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/item_records.h"
#include "lib/data/serial_file.h"
#include "formats/inserial.h"

namespace cvx::zqtx {

namespace {

constexpr char kMagic[] = "ZQTXLINE";
constexpr size_t kStateOffset = 8;
constexpr char kInHand = 'H', kWhole = 'D', kClean = 'C';
constexpr int kMostStations = 99;

// The posting's fields of an item record.
constexpr FieldSpec kPostingFields[] = {
    field_spec(kItemRecordFields, "cost_1"),          field_spec(kItemRecordFields, "qty_on_order"),
    field_spec(kItemRecordFields, "qty_1"),           field_spec(kItemRecordFields, "cost_2"),
    field_spec(kItemRecordFields, "qty_2"),           field_spec(kItemRecordFields, "sales_rec_year1"),
    field_spec(kItemRecordFields, "sales_rec_year2"), field_spec(kItemRecordFields, "sales_rec_year3"),
    field_spec(kItemRecordFields, "history_first"),   field_spec(kItemRecordFields, "history_last"),
    field_spec(kItemRecordFields, "serial_first")};

std::string station_file_name(const ContextBlock& cb, int k) {
  char tag[3];
  std::snprintf(tag, sizeof tag, "%02d", k);
  return DataFileName(cb, std::string("ZQTXLN") + tag);
}

void put_i32(std::string& out, int32_t v) {
  std::string b(4, '\0');
  codec::put_i32(b, 0, v);
  out += b;
}

std::string encode_line(const LineInHand& l) {
  std::string out = kMagic;
  out += kInHand;
  put_i32(out, l.line);
  put_i32(out, l.line_count);
  put_i32(out, l.movement_type);
  out += PadRight(l.code, 12) + PadRight(l.division, 2) + PadRight(l.year_code, 2);
  put_i32(out, static_cast<int32_t>(l.writes.size()));
  for (const PlannedWrite& w : l.writes) {
    out += static_cast<char>(w.kind);
    out += static_cast<char>(w.file);
    put_i32(out, w.record);
    put_i32(out, static_cast<int32_t>(w.before.size()));
    put_i32(out, static_cast<int32_t>(w.after.size()));
    out += w.before + w.after;
  }
  return out;
}

// False for a file that holds no line (new, clean, or not written by this program).
bool decode_line(const std::string& in, LineInHand* l, char* state) {
  if (in.size() < 41 || in.compare(0, 8, kMagic) != 0) return false;
  *state = in[kStateOffset];
  if (*state != kInHand && *state != kWhole) return false;
  l->line = codec::get_i32(in, 9);
  l->line_count = codec::get_i32(in, 13);
  l->movement_type = codec::get_i32(in, 17);
  l->code = in.substr(21, 12);
  l->division = in.substr(33, 2);
  l->year_code = in.substr(35, 2);
  const int32_t n = codec::get_i32(in, 37);
  size_t at = 41;
  for (int32_t i = 0; i < n; ++i) {
    if (at + 14 > in.size()) return false;
    PlannedWrite w;
    w.kind = static_cast<WriteKind>(in[at]);
    w.file = static_cast<LineFile>(in[at + 1]);
    w.record = codec::get_i32(in, at + 2);
    const int32_t b = codec::get_i32(in, at + 6), a = codec::get_i32(in, at + 10);
    at += 14;
    if (b < 0 || a < 0 || at + static_cast<size_t>(b) + static_cast<size_t>(a) > in.size()) return false;
    w.before = in.substr(at, static_cast<size_t>(b));
    w.after = in.substr(at + static_cast<size_t>(b), static_cast<size_t>(a));
    at += static_cast<size_t>(b) + static_cast<size_t>(a);
    l->writes.push_back(std::move(w));
  }
  return true;
}



std::string trimmed(const std::string& s) {
  const size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

std::string line_name(const LineInHand& l) {
  return "line " + std::to_string(l.line) + " of " + std::to_string(l.line_count) + " (" + trimmed(l.code) + " " +
         l.division + ")";
}

std::string later_lines(const LineInHand& l, int from) {
  if (from > l.line_count) return {};
  if (from == l.line_count) return "Line " + std::to_string(from) + " of that save was not posted.";
  return "Lines " + std::to_string(from) + " to " + std::to_string(l.line_count) + " of that save were not posted.";
}

enum class State { Applied, Missing, Changed };

// Finishes one line left in hand; the files' locks are taken here.
class Recovery {
 public:
  Recovery(Run& r, const RecoveryFiles& f, const LineInHand& l) : r_(r), f_(f), l_(l) {}

  std::vector<std::string> run() {
    FileTable& ft = r_.files();
    bool sales = false, history = false, serial = false;
    for (const PlannedWrite& w : l_.writes) {
      sales |= w.file == LineFile::Sales;
      history |= w.file == LineFile::History;
      serial |= w.file == LineFile::Serial;
    }
    if (sales) ft.open(f_.sales_file, DataFileName(r_.cb, "INSALE" + l_.year_code), kSalesRecordLength);
    if (history) ft.open(f_.history_file, DataFileName(r_.cb, "INBKET"), kHistoryRecordLength, Share::Shared, 4);
    if (serial) OpenSerialFile(r_, f_.serial_file, SerialForm::Grid);
    std::vector<std::string> notes;
    {
      std::unique_ptr<ScopedFileLock> ls, lh, ln;
      if (sales) ls = std::make_unique<ScopedFileLock>(r_, f_.sales_file);
      if (history) lh = std::make_unique<ScopedFileLock>(r_, f_.history_file);
      if (serial) ln = std::make_unique<ScopedFileLock>(r_, f_.serial_file);
      HeldItems items(r_, f_.inventory_file);
      notes = finish(items);
      items.release();
    }
    if (sales) ft.close(f_.sales_file);
    if (history) ft.close(f_.history_file);
    if (serial) ft.close(f_.serial_file);
    return notes;
  }

 private:
  int number(LineFile f) const {
    switch (f) {
      case LineFile::Sales: return f_.sales_file;
      case LineFile::History: return f_.history_file;
      case LineFile::Serial: return f_.serial_file;
      default: return f_.inventory_file;
    }
  }
  static bool wide(LineFile f) { return f == LineFile::History || f == LineFile::Serial; }
  int32_t count_of(LineFile f, const std::string& header) const {
    return wide(f) ? codec::get_i32(header, 0) : codec::get_i16(header, 0);
  }
  static size_t next_offset(LineFile f) {
    return f == LineFile::Serial ? SerialNextOffset(kSerialLotRecordLength) : kHistoryNextForItem;
  }
  std::string read(HeldItems& items, const PlannedWrite& w) {
    return w.file == LineFile::Items ? items.read(w.record) : r_.files().read(number(w.file), w.record);
  }

  // Whole records in the file: a record cut short by a full disk is not there yet.
  int32_t whole_records(LineFile f) { return r_.files().whole_records(number(f)); }

  // A header is this line's own when it counts the line's records and the file does not hold them
  // yet: no other station appends to a file in that state.
  bool own_unfilled_header(const PlannedWrite& w, const std::string& cur) {
    const int32_t b = count_of(w.file, w.before), a = count_of(w.file, w.after);
    return count_of(w.file, cur) == a && a != b && whole_records(w.file) == b + 1;
  }

  State state_of(HeldItems& items, const PlannedWrite& w) {
    switch (w.kind) {
      case WriteKind::Header: {
        const std::string cur = read(items, w);
        if (count_of(w.file, cur) == count_of(w.file, w.before)) return State::Missing;
        return count_of(w.file, cur) >= count_of(w.file, w.after) ? State::Applied : State::Changed;
      }
      case WriteKind::Appended:
        return whole_records(w.file) >= w.record ? State::Applied : State::Missing;
      case WriteKind::Item: {
        const std::string cur = read(items, w);
        if (cur.compare(0, 14, w.after, 0, 14) != 0) return State::Changed;  // no longer this item
        if (SamePostingFields(cur, w.after)) return State::Applied;
        return SamePostingFields(cur, w.before) ? State::Missing : State::Changed;
      }
      case WriteKind::Link: {
        const int32_t next = codec::get_i32(read(items, w), next_offset(w.file));
        if (next == codec::get_i32(w.after, next_offset(w.file))) return State::Applied;
        return next == 0 ? State::Missing : State::Changed;
      }
      case WriteKind::InPlace: {
        const std::string cur = read(items, w);
        if (cur == w.after) return State::Applied;
        return cur == w.before ? State::Missing : State::Changed;
      }
    }
    return State::Changed;
  }

  void apply(HeldItems& items, const PlannedWrite& w) {
    FileTable& ft = r_.files();
    switch (w.kind) {
      case WriteKind::Header: {
        std::string cur = read(items, w);
        if (w.file == LineFile::Serial && r_.files().records_in_file(number(w.file)) == 0)
          cur = w.after;  // a header the serial writer creates is blank behind its count
        else if (wide(w.file))
          codec::put_i32(cur, 0, count_of(w.file, w.after));
        else
          cur = w.after;
        ft.write(number(w.file), w.record, cur);
        break;
      }
      case WriteKind::Item: {
        std::string cur = items.read(w.record);
        CopyPostingFields(w.after, cur);
        items.write(w.record, cur);
        break;
      }
      case WriteKind::Link: {
        std::string cur = read(items, w);
        codec::put_i32(cur, next_offset(w.file), codec::get_i32(w.after, next_offset(w.file)));
        ft.write(number(w.file), w.record, cur);
        break;
      }
      default:
        ft.write(number(w.file), w.record, w.after);
        break;
    }
  }

  static const char* part_of(const PlannedWrite& w) {
    if (w.kind == WriteKind::Item) return "stock";
    if (w.file == LineFile::Serial) return w.kind == WriteKind::Link ? "serial link" : "serial movements";
    if (w.kind == WriteKind::Link) return "history link";
    return w.file == LineFile::Sales ? "sales figures" : "history";
  }

  std::vector<std::string> finish(HeldItems& items) {
    std::vector<std::string> notes;
    bool any_item_applied = false, any_item_changed = false;
    for (const PlannedWrite& w : l_.writes) {
      if (w.kind != WriteKind::Item) continue;
      const State s = state_of(items, w);
      any_item_applied |= s == State::Applied;
      any_item_changed |= s == State::Changed;
    }
    if (!any_item_applied && !any_item_changed) {
      // No item written: the line stopped at its headers, or before its first write.
      bool began = false;
      for (const PlannedWrite& w : l_.writes)
        if (w.kind == WriteKind::Header && own_unfilled_header(w, read(items, w))) began = true;
      if (!began) {
        notes.push_back("The save stopped before " + line_name(l_) + "; nothing of it was posted.");
        if (l_.line < l_.line_count) notes.push_back(later_lines(l_, l_.line + 1));
        return notes;
      }
    }
    std::vector<std::string> missing;
    bool wrote = false;
    for (const PlannedWrite& w : l_.writes) {
      const State s = state_of(items, w);
      if (s == State::Applied) continue;
      // An item another station has changed since keeps its figures; the records its headers
      // already counted are still written, so that the files' counts stay true.
      const bool fill = w.kind == WriteKind::Appended || w.kind == WriteKind::Header;
      if (s == State::Changed || (any_item_changed && !fill)) {
        const char* part = part_of(w);
        if (std::find(missing.begin(), missing.end(), part) == missing.end()) missing.emplace_back(part);
        continue;
      }
      apply(items, w);
      wrote = true;
    }
    if (!missing.empty()) {
      std::string text;
      for (const std::string& m : missing) text += (text.empty() ? "" : ", ") + m;
      std::string note = line_name(l_) + " was interrupted and changed since; not posted: " + text + ".";
      note[0] = 'L';
      notes.push_back(note);
    } else if (wrote) {
      std::string note = line_name(l_) + " was interrupted; it is posted now.";
      note[0] = 'L';
      notes.push_back(note);
    }
    if (l_.line < l_.line_count) notes.push_back(later_lines(l_, l_.line + 1));
    return notes;
  }

  Run& r_;
  RecoveryFiles f_;
  const LineInHand& l_;
};

// Each station file in turn: an unlocked one that holds a line is finished; with take, the first
// free one is kept (locked) as this station's.
std::vector<std::string> scan(Run& r, const RecoveryFiles& files, std::unique_ptr<File>* take) {
  std::vector<std::string> notes;
  FileSystem& fs = r.st.fs();
  for (int k = 1; k <= kMostStations; ++k) {
    const std::string host = r.st.host_path(station_file_name(r.cb, k));
    const bool there = fs.exists(host);
    if (!there && (take == nullptr || *take)) break;
    std::unique_ptr<File> f;
    with_retry(r, [&] { return err::code_for(fs.open(host, Share::Shared, true, &f), err::Action::Open); });
    if (f->lock() != FsStatus::Ok) continue;  // its station is running
    LineInHand line;
    char state = kClean;
    if (there && decode_line(ReadWholeFile(r, *f, 1u << 20), &line, &state)) {
      HeldStep hold(r);
      if (state == kInHand) {
        for (std::string& n : Recovery(r, files, line).run()) notes.push_back(std::move(n));
      } else if (line.line < line.line_count) {
        notes.push_back("The save stopped after " + line_name(line) + ".");
        notes.push_back(later_lines(line, line.line + 1));
      }
      WriteFileAt(r, *f, kStateOffset, std::string(1, kClean));
    }
    if (take != nullptr && !*take) {
      *take = std::move(f);
    } else {
      f->unlock();
    }
  }
  return notes;
}

}  // namespace

bool SamePostingFields(const std::string& a, const std::string& b) {
  for (const auto& [name, off, len] : kPostingFields)
    if (a.compare(off, len, b, off, len) != 0) return false;
  return true;
}

void CopyPostingFields(const std::string& from, std::string& to) {
  for (const auto& [name, off, len] : kPostingFields) to.replace(off, len, from, off, len);
}

LineJournal::LineJournal(Run& r, const RecoveryFiles& files) : r_(r) {
  notes_ = scan(r, files, &file_);
  // Ninety-nine stations at once: the line is then kept nowhere, as before.
}

LineJournal::~LineJournal() = default;

void LineJournal::put(uint64_t off, const std::string& bytes) {
  if (file_) WriteFileAt(r_, *file_, off, bytes);
}

void LineJournal::begin(const LineInHand& line) { put(0, encode_line(line)); }

void LineJournal::done() { put(kStateOffset, std::string(1, kWhole)); }

void LineJournal::clear() { put(kStateOffset, std::string(1, kClean)); }

std::vector<std::string> FinishAbandonedLines(Run& r, const RecoveryFiles& files) {
  return scan(r, files, nullptr);
}

void ShowNotes(Run& r, const std::vector<std::string>& notes) {
  for (const std::string& n : notes) {
    r.kb().bell();
    ShowMessageAndWait(r, n, 20, r.cb.colour_message);
  }
}

}  // namespace cvx::zqtx
