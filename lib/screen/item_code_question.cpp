// The reports' product code question; see the header.
#include "lib/screen/item_code_question.h"

#include <algorithm>
#include <cmath>

#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/index_search.h"
#include "lib/screen/code_entry.h"
#include "lib/screen/product_code_entry.h"

namespace cvx {

namespace {

constexpr int kCodeLength = 12;

// An empty string counts as blank too.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// With all divisions: the first entry holding those 12 characters.
int first_entry_of_code(Run& r, const ItemCodeQuestionIn& in, const std::string& code) {
  // The search compares the code without its division, so with several divisions it may land on
  // any of the code's entries; the loop below walks back to the first.
  const IndexSearchResult s = FindIndexEntry(r, {kCodeLength, 2, in.index_count, in.index_file, code});
  if (!s.found) return 0;
  // Record 1 is the header, so the walk stops at record 2. If a code fills records 3 to 6 and the
  // search lands on 5, the walk ends at 3, and entry 2 is returned.
  int32_t record = s.record_number;
  while (record > 2 && r.files().read(in.index_file, record - 1).substr(0, kCodeLength) == code) --record;
  return record - 1;
}

}  // namespace

BrowseLayout ItemCodeLayout(int index_count, const std::string& prompt) {
  BrowseLayout l;
  l.index_entry_count = index_count;
  l.heading_key = "Code";
  l.heading_a = "Description";
  l.prompt = prompt;
  return l;
}

BrowseLayout ItemCodeLayout(const std::string& division_pattern, int index_count, const std::string& prompt) {
  BrowseLayout l = ItemCodeLayout(index_count, prompt);
  l.filter_pattern = division_pattern;
  l.filter_offset = 12;  // the item's division
  return l;
}

// Both branches fill the same result from different look-ups: the code alone with all divisions,
// or code and division together. They differ in the entry returned, which is the code's first in
// one case and the division's own in the other.
ItemCodeQuestionOut AskItemCode(Run& r, const ItemCodeQuestionIn& in) {
  ItemCodeQuestionOut a;
  if (in.all_divisions) {
    // The code alone is looked up: its rest of two characters is any division.
    CodeEntryIn e;
    e.key_length = kCodeLength;
    e.rest_length = 2;
    e.index_file = in.index_file;
    e.lowest_index_entry = std::max(in.lowest_entry, 1);
    e.index_count = in.index_count;
    e.code_row = in.code_row;
    e.code_column = in.code_column;
    e.data_row = in.description_row;
    e.data_column = in.description_column;
    e.data_file = in.inventory_file;
    e.data_width = 35;
    e.data_offset = 14;
    e.display_width = kCodeLength;
    e.blank_code_ok = -1;
    e.code = in.start;
    e.program_code = r.program_code;
    e.browse = in.browse;
    const CodeEntryOut out = EnterCodeWithLookup(r, e);
    a.exit_key = out.exit_key;
    // Padded to the full 12 characters because first_entry_of_code compares it with the start of
    // an index record.
    a.code = PadRight(out.code, kCodeLength);
    // A blank code is accepted as an answer but not reported as found, so its entry stays 0.
    a.found = out.found_in_index && !blank(a.code);
    // These two stay at the look-up's own match, even when the entry below is an earlier one of
    // the same code.
    a.file_position = out.file_position;
    a.item_record = out.record_pointer;
    if (a.found) a.entry = first_entry_of_code(r, in, a.code);
    return a;
  }
  // Without the padding, a short division would not complete the 14-character key searched for
  // below.
  const std::string division = PadRight(in.division, 2);
  ProductCodeEntryIn e;
  e.index_file = in.index_file;
  e.lowest_index_entry = std::max(in.lowest_entry, 1);
  e.index_count = in.index_count;
  e.code_row = in.code_row;
  e.code_column = in.code_column;
  e.description_row = in.description_row;
  e.description_column = in.description_column;
  e.inventory_file = in.inventory_file;
  e.display_width = kCodeLength;
  e.blank_code_ok = -1;
  e.division = in.division;
  e.code = in.start;
  e.program_code = r.program_code;
  e.browse = in.browse;
  const ProductCodeEntryOut out = EnterProductCode(r, e);
  a.exit_key = out.exit_key;
  a.code = PadRight(out.code, kCodeLength);
  a.found = out.found && !blank(a.code);
  a.file_position = out.file_position;
  a.item_record = out.item_record;
  if (a.found) {
    // The entry's own number: its INDEX record less the header.
    const IndexSearchResult s = FindIndexEntry(r, {14, 0, in.index_count, in.index_file, a.code + division});
    a.entry = s.found ? s.record_number - 1 : 0;
  }
  return a;
}

namespace {

// Finds either end of the index by taking one step inwards from outside it: upwards from the
// default position for the first entry, downwards for the last.
LiveItemCode live_end(Run& r, int index_file, int index_count, bool first) {
  StepInput in;
  in.key_length = 12;
  in.rest_length = 2;
  in.file_number = index_file;
  in.file_count = index_count;
  StepPositions pos;
  // One past the last entry, so that the step down can reach the last entry itself: 7 for an index
  // of 6.
  if (!first) pos = StepPositions{static_cast<float>(index_count + 1), 0};
  const StepResult s = first ? StepToHigherKey(r, in, pos) : StepToLowerKey(r, in, pos);
  LiveItemCode out;
  out.code = PadRight(s.key, 12);
  out.found = s.from_file;
  if (out.found) {
    // The step updates the position in place, as a float, so it is rounded to give the entry
    // number.
    out.entry = static_cast<int>(std::lround(pos.file_position));
    out.item_record = s.record_pointer;
  }
  return out;
}

}  // namespace

LiveItemCode FirstLiveItemCode(Run& r, int index_file, int index_count) {
  return live_end(r, index_file, index_count, true);
}

LiveItemCode LastLiveItemCode(Run& r, int index_file, int index_count) {
  return live_end(r, index_file, index_count, false);
}

}  // namespace cvx
