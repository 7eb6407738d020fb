// The reports' question for a start or end product code: the 12-character code field with the
// item's description beside it and the browse window, looked up under one division or, with all
// divisions, on the code alone. A found code comes back with its first INDEX entry, so that a scan
// from it reads none of the code's entries below it.
#pragma once

#include <cstdint>
#include <string>

#include "lib/screen/browse_window.h"

namespace cvx {

class Run;

struct ItemCodeQuestionIn {
  int index_file = 0, inventory_file = 0;  // INDEX and INVENTOR
  bool all_divisions = false;
  std::string division;  // 2 characters, when not all divisions
  int index_count = 0;
  int lowest_entry = 1;  // the lowest INDEX entry the code may be (below 1 means 1)
  int code_row = 0, code_column = 0;
  int description_row = 0, description_column = 0;
  std::string start;  // shown first
  BrowseLayout browse;
};

struct ItemCodeQuestionOut {
  std::string code;  // 12 characters
  bool found = false;  // a live entry, never for a blank code
  int entry = 0;       // with found: the code's first INDEX entry (record less the header)
  std::string exit_key;
  // The look-up's own position and item record, for a caller that steps on from it.
  float file_position = 0;
  int16_t item_record = 0;
};

// The browse window's layout for it, headed "Code" and "Description": every code, or those whose
// division matches `division_pattern` (padded to 2 characters, "?" any).
BrowseLayout ItemCodeLayout(int index_count, const std::string& prompt);
BrowseLayout ItemCodeLayout(const std::string& division_pattern, int index_count, const std::string& prompt);

// The blank code is accepted.
ItemCodeQuestionOut AskItemCode(Run& r, const ItemCodeQuestionIn& in);

// What a blank start or end code stands for: the first or the last live entry of INDEX.
struct LiveItemCode {
  bool found = false;      // false: the index holds no live entry
  std::string code;        // 12 characters, blank when none
  int entry = 0;           // its INDEX entry (record less the header), 0 when none
  int16_t item_record = 0;
};
LiveItemCode FirstLiveItemCode(Run& r, int index_file, int index_count);
LiveItemCode LastLiveItemCode(Run& r, int index_file, int index_count);

}  // namespace cvx
