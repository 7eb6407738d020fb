/*
 * Lists the twenty key fields of a context block as pointers in one fixed order, so that a caller
 * can read or set them by position; the pointers last only as long as the block.
 */
#include "lib/context_block.h"

namespace cvx {

std::array<std::string*, 20> key_fields(ContextBlock& cb) {
  return {&cb.key_up,          &cb.key_down,       &cb.key_right,         &cb.key_left,
          &cb.key_page_up,     &cb.key_page_down,  &cb.key_first_field,   &cb.key_last_field,
          &cb.key_insert,      &cb.key_delete,     &cb.key_extra_1,       &cb.key_extra_2,
          &cb.key_scroll_back, &cb.key_scroll_forward, &cb.key_lookup,    &cb.key_shell,
          &cb.key_extra_3,     &cb.key_extra_4,    &cb.key_ignored,       &cb.key_exit};
}

}  // namespace cvx
