// Entry of a key checked against a list of valid keys: a code of any index file with its overflow
// list (customers, vendors, product ranges), and a key of a sorted list in memory (divisions,
// profit centres, product lines).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/screen/browse_window.h"

namespace cvx {

class Run;

struct CodeEntryIn {
  int key_length = 6, rest_length = 0;
  int index_file = 0;
  const std::vector<std::string>* overflow_list = nullptr;  // element k is (*overflow_list)[k - 1]
  int lowest_index_entry = 1, lowest_list_entry = 1;
  int index_count = 0, list_count = 0;
  int code_row = 0, code_column = 0;
  int data_row = 0, data_column = 0;
  int data_file = 0;  // the file the index points to; 0: no data field shown
  int data_width = 0, data_offset = 0;
  int display_width = 6;
  int upper_case = -1, numeric = 0;
  int blank_code_ok = 0;  // non-zero: a blank code is accepted ("all")
  std::string code;
  int browse_top_row = 0, browse_left_column = 0, browse_lines = 8;
  std::string program_code;  // the seven record-creating callers accept new codes
  BrowseLayout browse;
};

struct CodeEntryOut {
  bool found_in_index = false, found_in_list = false;
  float file_position = 0, list_position = 0;
  int16_t record_pointer = 0;
  std::string exit_key;
  std::string code;  // key-length characters
  int browse_top_row = 0, browse_left_column = 0, browse_lines = 0;
};

CodeEntryOut EnterCodeWithLookup(Run& r, const CodeEntryIn& in);

// list[k - 1] is element k: a key of key_length characters and any further text (its rest).
struct ListKeyIn {
  const std::vector<std::string>* list = nullptr;
  int count = 0;
  int rest_row = 0, rest_column = 0;  // row 0: the rest is not shown
  int entry_row = 0, entry_column = 0;
  int key_width = 2;   // the typed value is padded to it; the offer compares over it
  int key_length = 2;  // the field's length and the characters of each element compared
  int upper_case = -1, numeric = 0;
  int blank_ok = 0;
  float position = 0;
  std::string program_code;  // "ZRVE" may enter keys that are not in the list
  std::string value;
};

struct ListKeyOut {
  bool found = false;
  float position = 0;  // k: element k; k + 0.5: between elements k and k + 1
  std::string exit_key;
  std::string value;
};

ListKeyOut EnterListKey(Run& r, const ListKeyIn& in);

}  // namespace cvx
