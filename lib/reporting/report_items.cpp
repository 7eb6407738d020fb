/*
 * Gives item reports their shared steps: walking the product index, testing each item against a
 * selection, sorting keys in limited memory and turning a sorted key into its product-line group.
 * A sort key ends in the item's two-byte record number, so the merge result leads straight back to
 * the item. SortRuns depends on call order: every add, then finish, then next until it returns
 * false, and clear before the object is used for another sort. GroupWalk and GroupSums hold the
 * running state of one report and read no files.
 */
#include "lib/reporting/report_items.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "formats/codec.h"
#include "formats/index.h"
#include "lib/base/errors.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/heap_sort.h"
#include "lib/data/index_search.h"
#include "lib/data/item_records.h"
#include "lib/data/item_selection.h"

namespace cvx {

// ---- The scan ----

void ScanItems(Run& r, const ScanInput& in, const std::function<bool(const ScannedItem&)>& visit) {
  StepInput step;
  step.key_length = kItemCodeWidth;
  step.rest_length = 2;
  step.file_number = in.index_file;
  step.lowest_file_entry = in.start_position;
  step.file_count = in.entry_count;
  // Declared outside the loop because it carries the place reached from one step to the next.
  StepPositions pos;
  for (;;) {
    const StepResult e = StepToHigherKey(r, step, pos);
    if (!e.from_file) return;
    // Skipping is harmless to the walk, since pos has already moved past the dead entry.
    if (!LiveItemPointer(r, in.index_file, in.inventory_file, e.record_pointer)) continue;
    ScannedItem s;
    s.key = PadRight(e.key, kItemCodeWidth);
    s.record = e.record_pointer;
    s.item = ReadItem(r, in.inventory_file, e.record_pointer);
    if (!visit(s)) return;
  }
}

// ---- The item filter ----

std::string FilledPattern(std::string_view selection, std::string_view value, size_t width) {
  // "A?C" against "ABC" gives "ABC", a match; against "XBC" it also gives "ABC", which differs.
  // The "><" selection has no special meaning here, so callers test for it first.
  std::string p = PadRight(std::string(selection), static_cast<int>(width)).substr(0, width);
  const std::string v = PadRight(std::string(value), static_cast<int>(width));
  for (size_t i = 0; i < width; ++i)
    if (p[i] == '?') p[i] = v[i];
  return p;
}

// Fields are padded before comparing so that a short stored code equals its blank-filled form.
// Each test can only reject, so an item has to get through all of them.
bool ItemPasses(const ItemFilter& f, const ScannedItem& s) {
  const ItemRecord& it = s.item;
  const std::string code = PadRight(it.product_code, kItemCodeWidth);
  const std::string line = PadRight(it.product_line, 3);
  const std::string vendor = PadRight(it.vendor_code, 6);
  const std::string line_pattern = FilledPattern(f.product_line, line, 3);
  const std::string vendor_pattern = FilledPattern(f.vendor, vendor, 6);
  if (f.vendor_alias_on && s.key != code) return false;
  if (f.compare_index_key && s.key != code) return false;
  // Both ends are included. An empty end code pads to blanks and so shuts out ordinary codes
  // instead of leaving the range open.
  if (code < PadRight(f.start_code, kItemCodeWidth) || code > PadRight(f.end_code, kItemCodeWidth)) return false;
  if (f.product_line != "><" && line != line_pattern) return false;
  if (f.vendor != "><" && vendor != vendor_pattern) return false;
  // With all_divisions_allowed off, "><" is compared like a real division code.
  if (!(f.all_divisions_allowed && f.division == "><") && PadRight(it.division, 2) != PadRight(f.division, 2))
    return false;
  if (f.product_type != " " && !f.product_type.empty() && PadRight(it.product_type, 1) != f.product_type) return false;
  // Applies even when type "S" is selected, and that combination passes nothing.
  if (f.exclude_service && PadRight(it.product_type, 1) == "S") return false;
  return true;
}

// ---- Sort runs ----

int16_t KeyRecord(std::string_view key) {
  if (key.size() < 2) return 0;
  const std::string tail(key.substr(key.size() - 2));
  return codec::get_i16(tail, 0);
}

std::string RecordBytes(int16_t record) {
  std::string b(2, '\0');
  codec::put_i16(b, 0, record);
  return b;
}

SortRuns::SortRuns(Run& r, int work_file_number, int key_length, int compare_length)
    : r_(r), file_(work_file_number), key_length_(key_length), compare_length_(compare_length) {
  memory_.reserve(kRunKeys);
}

SortRuns::~SortRuns() {
  if (file_name_.empty()) return;
  // Also on the way out of an ending program: no error handler here, the file is ours alone.
  r_.files().close(file_);
  r_.st.fs().remove(r_.st.host_path(file_name_));
}

void SortRuns::clear() {
  remove_work_file();
  memory_.clear();
  runs_ = 0;
  positions_.clear();
  memory_position_ = 0;
  left_ = 0;
  merge_reads_ = 0;
}

// A non-empty file_name_ is the mark that a work file exists. Clearing it makes a second call, or
// the destructor, do nothing.
void SortRuns::remove_work_file() {
  if (file_name_.empty()) return;
  r_.files().close(file_);
  r_.files().remove(file_name_);
  file_name_.clear();
}

namespace {

// Sorts keys on their first compare_length characters by the library's heap sort.
void SortKeys(std::vector<std::string>& keys, int compare_length) {
  // The heap sort counts from 1, so slot 0 stays empty and three keys sit in a[1] to a[3].
  std::vector<std::string> a;
  a.reserve(keys.size() + 1);
  a.emplace_back();
  for (std::string& k : keys) a.push_back(std::move(k));
  SortArrayByKey(1, compare_length, static_cast<int>(keys.size()), a);
  for (size_t i = 0; i < keys.size(); ++i) keys[i] = std::move(a[i + 1]);
}

std::string TimeName(int seconds) {
  // Wraps past midnight: 86405 becomes 5 and gives MS000005, while 3661 gives MS010101.
  const int s = ((seconds % 86400) + 86400) % 86400;
  char b[16];
  std::snprintf(b, sizeof b, "MS%02d%02d%02d", s / 3600, s / 60 % 60, s % 60);
  return b;
}

}  // namespace

void SortRuns::add(std::string key) {
  key.resize(static_cast<size_t>(key_length_), ' ');
  memory_.push_back(std::move(key));
  ++left_;
  if (static_cast<int>(memory_.size()) == kRunKeys) write_run();
}

// The name is the time of day; a name another station's sort holds open is taken, and the next
// second's name is tried. The try goes round the clock at most once.
void SortRuns::open_work_file() {
  const int now = static_cast<int>(std::floor(r_.st.clock().seconds_since_midnight()));
  std::string name;
  for (int i = 0; i < 86400; ++i) {
    name = DataFileName(r_.cb, TimeName(now + i));
    std::unique_ptr<File> probe;
    const FsStatus st = r_.st.fs().open(r_.st.host_path(name), Share::Exclusive, true, &probe);
    if (st == FsStatus::InUse) continue;
    break;  // free, or a fault the open below reports through the error handler
  }
  r_.files().open(file_, name, static_cast<size_t>(key_length_), Share::Exclusive);
  // A file of this name may be left from an earlier day; its records must not mix with the new
  // runs.
  r_.files().truncate(file_, 0);
  // Set last, because cleanup takes a name as leave to close and delete the file.
  file_name_ = name;
}

void SortRuns::write_run() {
  SortKeys(memory_, compare_length_);
  if (runs_ == 0) open_work_file();
  ++runs_;
  std::string block;
  block.reserve(static_cast<size_t>(kRunKeys * key_length_));
  for (const std::string& k : memory_) block += k;
  // Runs lie end to end in blocks of 400 records: run 1 from record 1, run 2 from 401. This holds
  // because add calls here at exactly 400 keys.
  r_.files().write_block(file_, (runs_ - 1) * kRunKeys + 1, block);
  memory_.clear();
}

void SortRuns::finish() {
  if (!memory_.empty()) SortKeys(memory_, compare_length_);
  positions_.assign(static_cast<size_t>(runs_), 1);
  memory_position_ = 0;
}

// Looks at the first untaken key of each run and takes the lowest. Heads are read again on each
// call, so with three unexhausted runs one key costs three reads. Calling it before finish would
// index positions_ before it has an entry per run.
bool SortRuns::next(std::string* key, KeySource* source) {
  if (left_ <= 0) return false;
  // No sentinel: the first key met is the candidate, so a key of any bytes is taken.
  bool have = false;
  int from = 0;  // run number, 0 for memory
  std::string best;
  for (int run = 1; run <= runs_; ++run) {
    const int p = positions_[static_cast<size_t>(run - 1)];
    if (p > kRunKeys) continue;
    std::string k = r_.files().read(file_, (run - 1) * kRunKeys + p);
    ++merge_reads_;
    // Strictly less, so the earlier run keeps an equal key; memory is compared last and loses ties
    // too.
    if (!have || k < best) {
      best = std::move(k);
      from = run;
      have = true;
    }
  }
  if (memory_position_ < static_cast<int>(memory_.size())) {
    const std::string& k = memory_[static_cast<size_t>(memory_position_)];
    if (!have || k < best) {
      best = k;
      from = 0;
      have = true;
    }
  }
  if (!have) {  // the count says keys are left but no run offers one: none are
    left_ = 0;
    return false;
  }
  if (from > 0)
    ++positions_[static_cast<size_t>(from - 1)];
  else
    ++memory_position_;
  --left_;
  *key = std::move(best);
  if (source) *source = from > 0 ? KeySource::WrittenRun : KeySource::Memory;
  return true;
}

// ---- Product-line groups ----

namespace {

// The number a text begins with (blanks skipped, a sign, digits, a point and digits); 0 for none.
// Only that form: a code such as "0X1" or "INF" is no number.
double LeadingNumber(const std::string& t) {
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  std::string n;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) n += t[i++];
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) n += t[i++];
  if (i < t.size() && t[i] == '.') {
    n += t[i++];
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) n += t[i++];
  }
  // A lone sign or point counts as no number. Only sign, digits and point reach strtod, so "1E5"
  // reads as 1.
  return n.find_first_of("0123456789") == std::string::npos ? 0.0 : std::strtod(n.c_str(), nullptr);
}

}  // namespace

ProductLineGroup GroupOfKey(std::string_view key, const std::vector<std::string>& lines) {
  const std::string field = PadRight(std::string(key.substr(0, std::min<size_t>(3, key.size()))), 3);
  // Rounds to the nearest entry: "002" is 2 and "1.5" also becomes 2.
  const long n = std::lround(LeadingNumber(field));
  ProductLineGroup g;
  // Zero stands for no number. A number beyond the list, such as "900" with 168 lines, is treated
  // as a code too.
  if (n >= 1 && n <= static_cast<long>(lines.size())) {
    const std::string e = PadRight(lines[static_cast<size_t>(n - 1)], 33);
    g.code = e.substr(0, 3);
    g.description = e.substr(3, 30);
    return g;
  }
  g.code = field;
  g.description = field == "   " ? "No product line" : "Product line not on file";
  return g;
}

bool GroupPasses(std::string_view kept_selection, std::string_view line_code) {
  if (kept_selection == "><") return true;
  return PadRight(std::string(line_code), 3) == FilledPattern(kept_selection, line_code, 3);
}

// Call it before counting the key's item, since a change sets items to 0. The last group never
// reaches previous; the caller takes it from current and items.
bool GroupWalk::enter(const ProductLineGroup& g) {
  if (started && g == current) return false;
  had_previous = started;
  previous = current;
  previous_items = items;
  started = true;
  current = g;
  items = 0;
  return true;
}

void GroupSums::add(const std::string& line_code, double sales, double margin) {
  Sums& s = sums_[line_code];
  s.sales += sales;
  s.margin += margin;
}

GroupSums::Sums GroupSums::of(const std::string& line_code) const {
  // Uses find so that asking for an unknown code adds no entry. Codes must match exactly: "A" and
  // "A  " have separate sums.
  auto it = sums_.find(line_code);
  return it == sums_.end() ? Sums{} : it->second;
}

}  // namespace cvx
