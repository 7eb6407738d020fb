// A context block filled as the suite's start-up programs fill it (PC key codes, code page 437
// frame characters; the colours are the block's defaults), for the tests of the screen toolkit.
#pragma once

#include <string>

#include "lib/base/context_block.h"
#include "platform/keyboard.h"

namespace cvx::testing_support {

inline std::string ch(int c) { return std::string(1, static_cast<char>(c)); }

inline ContextBlock filled_block() {
  ContextBlock cb;
  SetCodePageFrames(cb);
  cb.key_up = key::kUp;
  cb.key_down = key::kDown;
  cb.key_right = key::kRight;
  cb.key_left = key::kLeft;
  cb.key_page_up = key::kPgUp;
  cb.key_page_down = key::kPgDn;
  cb.key_first_field = key::kHome;
  cb.key_last_field = key::kEnd;
  cb.key_insert = key::kIns;
  cb.key_delete = key::kDel;
  cb.key_extra_1 = key::f(1);
  cb.key_extra_2 = key::f(2);
  cb.key_scroll_back = key::f(3);
  cb.key_scroll_forward = key::f(4);
  cb.key_lookup = key::f(5);
  cb.key_shell = key::f(6);
  cb.key_extra_3 = key::f(7);
  cb.key_extra_4 = key::f(8);
  cb.key_ignored = key::f(9);
  cb.key_exit = key::f(10);
  cb.accounting_date = "910315";
  return cb;
}

}  // namespace cvx::testing_support
