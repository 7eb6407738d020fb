// How the item reports find their items and put them in report order: the scan of the product
// index, the item filter, the sort of the selected items' keys in runs of 400 through a private
// sort work file and their merge, and the product-line groups of a sorted report.
//
// A report scans with ScanItems and its own visitor. With code order it prints each passing item
// there; otherwise it adds each passing item's key to a SortRuns and, after the scan, takes the
// keys back in ascending order with SortRuns::next. With product-line order each key's group
// comes from GroupOfKey; GroupWalk tells when the group changes and GroupPasses applies the
// product-line selection to a group.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "formats/inventor.h"

namespace cvx {

class Run;

constexpr int kRunKeys = 400;     // keys per run, and all a sort keeps in memory
constexpr int kItemCodeWidth = 12;

// ---- The scan ----

struct ScanInput {
  int index_file = 2;      // INDEX, opened with record length 16
  int inventory_file = 4;  // INVENTOR
  int entry_count = 0;     // INDEX's entry count
  int start_position = 0;  // the entry the scan starts at (0 or 1: the first)
};

struct ScannedItem {
  std::string key;          // the index entry's code (12)
  int16_t record = 0;       // the item's INVENTOR record
  ItemRecord item;
};

// Steps INDEX alone (an item still in the overflow file is not met) from the start position to its
// end, reads the item of each live entry and hands it to visit, which returns
// false to end the scan. A pointer past INVENTOR is a damaged index: the message names it and the
// program ends.
void ScanItems(Run& r, const ScanInput& in, const std::function<bool(const ScannedItem&)>& visit);

// ---- The item filter ----

struct ItemFilter {
  std::string product_line = "><";  // "><", a line code, or a pattern with "?" for any character
  std::string vendor = "><";        // "><" or 6 characters with "?"
  std::string start_code, end_code; // 12 each, compared as text
  std::string division = "><";      // "><": every division
  std::string product_type = " ";   // " ": every type
  bool vendor_alias_on = false;     // the INVENTOR header's switch: alias entries passed over
  bool compare_index_key = true;    // the entry's code must be the item's own (labels: false)
  bool exclude_service = false;     // valuation, stock level and warehouse labels
  bool all_divisions_allowed = true;// false: "><" is not a wild card (labels: one division)
};

// The nine conditions in order: line and vendor patterns, alias entry, the entry's code is the
// item's, code range, line, vendor, division, type, service.
bool ItemPasses(const ItemFilter& f, const ScannedItem& s);

// The selection with each "?" replaced by the value's character at that place, blank-padded to
// width: what the value must equal.
std::string FilledPattern(std::string_view selection, std::string_view value, size_t width);

// ---- Sort runs and their merge ----

// Where a merged key came from.
enum class KeySource { None, WrittenRun, Memory };

// The keys of one sort: a memory run of up to 400 keys, and each full run sorted and written to
// the sort work file "MS" + hhmmss + ".RND" in the data directory, opened exclusively under
// work_file_number. A sort of fewer than 400 keys makes no file. A run is sorted on characters
// 1 .. compare_length of its keys (the record number at the end is left out); the merge compares
// whole keys and takes each key exactly once, whatever its characters.
class SortRuns {
 public:
  SortRuns(Run& r, int work_file_number, int key_length, int compare_length);
  ~SortRuns();  // the work file is closed and deleted, also when the program ends meanwhile
  SortRuns(const SortRuns&) = delete;
  SortRuns& operator=(const SortRuns&) = delete;

  // Empties the runs (a new sort); the work file of an earlier sort is deleted.
  void clear();
  // Adds a key (cut or blank-padded to the key length); the 400th key of the memory run sorts it
  // and writes it as the next run.
  void add(std::string key);
  // After the last add: the memory run is sorted and stays in memory as the last run, and the
  // merge starts from the first key of every run.
  void finish();
  // The lowest key left (written runs in order first, then memory, on equal keys); false when every
  // key has been taken.
  bool next(std::string* key, KeySource* source = nullptr);
  // The work file closed and deleted, when one was made.
  void remove_work_file();

  int key_length() const { return key_length_; }
  int runs_written() const { return runs_; }
  int memory_count() const { return static_cast<int>(memory_.size()); }
  int keys_left() const { return left_; }
  int64_t merge_reads() const { return merge_reads_; }  // work-file reads by next()
  const std::string& work_file_name() const { return file_name_; }  // empty: none made

 private:
  void write_run();
  void open_work_file();

  Run& r_;
  int file_;
  int key_length_;
  int compare_length_;
  std::vector<std::string> memory_;
  int runs_ = 0;
  std::vector<int> positions_;  // next key of each written run, 1 .. 400; above: exhausted
  int memory_position_ = 0;     // next key of the memory run, 0-based
  int left_ = 0;
  int64_t merge_reads_ = 0;
  std::string file_name_;
};

// The two-byte record number at the end of a key, and the form it takes there.
int16_t KeyRecord(std::string_view key);
std::string RecordBytes(int16_t record);

// ---- Product-line groups ----

struct ProductLineGroup {
  std::string code;         // 3
  std::string description;  // 30
  bool operator==(const ProductLineGroup&) const = default;
};

// The group of a key whose first three characters are a line's place in the product-line list
// ("001" ...) or a line code not in the list: the list entry of that number (a leading number is
// taken as such, so "2XY" is entry 2), else the code itself, "No product line" when blank and
// "Product line not on file" otherwise. lines hold 33-character records (code + description) in
// the list's order.
ProductLineGroup GroupOfKey(std::string_view key, const std::vector<std::string>& lines);

// The group filter: the group's line code equals the kept selection with each "?" filled from it,
// or the selection is "><".
bool GroupPasses(std::string_view kept_selection, std::string_view line_code);

// The group change of a merged report: enter() each key's group in report order; it returns true
// when the group differs from the previous one (or is the first), after which `previous` holds the
// group that ended (when had_previous) and its item count. The caller counts the group's items.
struct GroupWalk {
  bool had_previous = false;
  ProductLineGroup previous;
  int previous_items = 0;
  bool started = false;
  ProductLineGroup current;
  int items = 0;

  bool enter(const ProductLineGroup& g);
};

// Signed sums of a sorted report's groups, gathered while the items are scanned, by the group's
// line code.
class GroupSums {
 public:
  struct Sums {
    double sales = 0;
    double margin = 0;
  };
  void add(const std::string& line_code, double sales, double margin);
  Sums of(const std::string& line_code) const;
  void clear() { sums_.clear(); }

 private:
  std::map<std::string, Sums> sums_;
};

}  // namespace cvx
