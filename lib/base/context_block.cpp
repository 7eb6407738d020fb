/*
 * Fills a context block's frame fields with code page 437 characters and gives access to its key
 * fields by position; both work directly on the caller's block.
 */
#include "lib/base/context_block.h"

namespace cvx {

namespace {
// One raw byte, not UTF-8; the cast is needed because these codes exceed a signed char.
std::string ch(unsigned char c) { return std::string(1, static_cast<char>(c)); }
}  // namespace

void SetCodePageFrames(ContextBlock& cb) {
  cb.box_top_left = ch(0xC9);
  cb.box_top_right = ch(0xBB);
  cb.box_bottom_left = ch(0xC8);
  cb.box_bottom_right = ch(0xBC);
  cb.box_junctions = {ch(0xCB), ch(0xB9), ch(0xCA), ch(0xCC), ch(0xCE)};
  cb.box_vertical = ch(0xBA);
  cb.box_horizontal = ch(0xCD);
  cb.box2_chars = {ch(0xDA), ch(0xBF), ch(0xC0), ch(0xD9), ch(0xB3), ch(0xC4), ch(0xC3), ch(0xB4)};
  cb.box3_chars = {ch(0xB3), ch(0xC4), ch(0xC5), ch(0xD1), ch(0xB6), ch(0xCF), ch(0xC7), ch(0xD8)};
}

// The pointers refer into cb and are valid only while it lives; callers depend on the order.
std::array<std::string*, 20> key_fields(ContextBlock& cb) {
  return {&cb.key_up,          &cb.key_down,       &cb.key_right,         &cb.key_left,
          &cb.key_page_up,     &cb.key_page_down,  &cb.key_first_field,   &cb.key_last_field,
          &cb.key_insert,      &cb.key_delete,     &cb.key_extra_1,       &cb.key_extra_2,
          &cb.key_scroll_back, &cb.key_scroll_forward, &cb.key_lookup,    &cb.key_shell,
          &cb.key_extra_3,     &cb.key_extra_4,    &cb.key_ignored,       &cb.key_exit};
}

}  // namespace cvx
