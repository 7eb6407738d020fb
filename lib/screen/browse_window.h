// The lookup window of the code entry routines: the keys of an index file merged with an in-memory
// overflow list, in key order, with up to three data columns from the records the entries point to,
// a two-character filter, paging, a search by typed key and a choice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cvx {

class Run;

// A data column taken from another file than the one the entries point to (columns B and C).
struct BrowseColumn {
  int file = 0;            // 0: no such column
  int offset = 0;          // of the field in that file's record
  int width = 0;           // of the field
  std::string type;        // "" text, "V" numeric text, "I" 2-byte integer, "S" single, "D" double
  int display_width = 0;
  std::string mask;        // number mask of the four numeric types
};

// What the code entry routines hand through to the window as their callers gave it.
struct BrowseLayout {
  std::string filter_pattern;  // 2 characters, "?" matches any character
  int index_entry_count = 0;   // upper limit of the index entries stepped through
  int list_entry_count = 0;    // upper limit of the list entries stepped through
  int filter_offset = 0;       // of the 2-character field of file A's record tested; 0: no filter
  int link_b_offset = 0;       // of a 2-byte record number into file B in file A's record; 0: none
  int link_c_offset = 0;       // the same into file C
  BrowseColumn column_b, column_c;
  std::string heading_key, heading_a, heading_b, heading_c;
  std::string prompt;
};

struct BrowseWindowIn {
  int top_row = 0, left_column = 0;
  int lines = 8;  // below 1 means 8
  BrowseLayout layout;
  int index_file = 0;
  int key_length = 12;
  int rest_length = 0;
  const std::vector<std::string>* overflow_list = nullptr;  // element k is (*overflow_list)[k - 1]
  int lowest_index_entry = 1, lowest_list_entry = 1;
  int index_entries = 0, list_entries = 0;  // to step through (clamped to the layout's counts)
  int file_a = 0;                           // the file the entries point to; 0: none
  int column_a_offset = 0, column_a_width = 0;
  int upper_case = 0, numeric = 0;
  int empty_answer = 0;  // non-zero: Enter on a blank field closes with nothing chosen
  float file_position = 0, list_position = 0;
  std::string key_text;  // the key to start at
};

struct BrowseWindowOut {
  int top_row = 0, left_column = 0;  // as clamped
  int lines = 0;                     // the window's list lines, or the count of entries when below 4
  bool from_file = false, from_list = false;
  float file_position = 0, list_position = 0;
  int16_t record_pointer = 0;
  std::string exit_key;
  std::string key_text;  // the key of the chosen or current entry
};

// Fewer than 4 entries pass the filter: no window is drawn, both flags are false and `lines` holds
// the count. Otherwise the window runs until Esc, the lookup key or a choice, and the screen,
// colours and cursor are as they were at the call.
BrowseWindowOut BrowseWindow(Run& r, const BrowseWindowIn& in);

}  // namespace cvx
