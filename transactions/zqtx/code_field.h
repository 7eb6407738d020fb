// The product code field of a line: the product code entry with the settings of the line grid.
#pragma once

#include <cstdint>
#include <string>

namespace cvx {

class Run;

namespace zqtx {

struct CodeFieldIn {
  int index_file = 2, inventory_file = 4;
  int overflow_file = 3;  // only to finish a shuffle of the index cut short
  int index_count = 0;
  int row = 0;
  std::string division;
  std::string code;
  std::string prompt;
};
struct CodeFieldOut {
  std::string code;          // 12 characters, as the entry returned it
  int16_t item_record = 0;   // 0: no item
  std::string exit_key;      // "" for Enter
};

CodeFieldOut EnterLineCode(Run& r, const CodeFieldIn& in);

}  // namespace zqtx
}  // namespace cvx
