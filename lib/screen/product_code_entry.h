// Entry of a product code: the 12-character code field, its look-up in the product index under a
// division, the item's description beside the field, the browse window on the lookup key, the two
// scroll keys through the division's codes, and the nearest code offered for an unknown one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/screen/browse_window.h"

namespace cvx {

class Run;

struct ProductCodeEntryIn {
  int index_file = 0;                                       // INDEX
  const std::vector<std::string>* overflow_list = nullptr;  // shown in the browse window only
  int lowest_index_entry = 1, lowest_list_entry = 1;
  int index_count = 0, list_count = 0;
  int code_row = 0, code_column = 0;
  int description_row = 0, description_column = 0;
  int inventory_file = 0;  // INVENTOR; 0: no description shown
  int description_offset = 14;  // column A of the browse window (its width is always 35)
  int display_width = 12;
  int upper_case = -1, numeric = 0;
  int blank_code_ok = 0;  // non-zero: a blank code is accepted
  // Non-zero: a code not found is searched again over INDEX's count as its record 1 holds it now
  // (another station may have added items since the count was read), before a code is offered.
  int reread_count = 0;
  // With reread_count: INOVER's number for finishing first a shuffle of the index that a stop cut
  // short (INOVER is opened for that alone); 0: none.
  int shuffle_overflow_file = 0;
  float file_position = 0;
  std::string division;
  std::string code;          // shown first
  int browse_top_row = 0, browse_left_column = 0, browse_lines = 8;
  std::string program_code;  // "ZQMT" accepts new codes
  BrowseLayout browse;
};

struct ProductCodeEntryOut {
  int key_length = 12, rest_length = 0;
  int description_width = 35;
  bool found = false;          // the code and division are a live entry of INDEX
  bool found_in_list = false;  // always false: only INDEX is searched
  float file_position = 0, list_position = 0;
  int16_t item_record = 0;  // in INVENTOR; 0 when not found
  std::string exit_key;     // "" for Enter; the navigation key that ended the field otherwise
  std::string code;         // 12 characters
  int browse_top_row = 0, browse_left_column = 0, browse_lines = 0;
};

ProductCodeEntryOut EnterProductCode(Run& r, const ProductCodeEntryIn& in);

// The browse window's item list of one division: code, description and division of the items whose
// division field (INVENTOR offset 12) is `division`, stepping through at most the counts given.
BrowseLayout ItemListLayout(int inventory_file, const std::string& division, int index_count, int list_count,
                            const std::string& prompt);

}  // namespace cvx
