/*
 * Draws the text rows around a prompt and turns the key that ended an answer into the next step of
 * a walk through the prompts.
 */
#include "lib/screen/prompt_rows.h"

#include "lib/base/run.h"
#include "lib/common.h"

namespace cvx {

void PutText(Run& r, int row, int column, const std::string& text) {
  r.scr().locate(row, column);
  r.scr().print(text);
}

void ClearRow(Run& r, int row) {
  r.scr().color(r.cb.colour_text, r.cb.colour_background);
  PutText(r, row, 1, std::string(79, ' '));
}

void ShowHelpLine(Run& r, const std::string& text) {
  ClearRow(r, 24);
  PutText(r, 24, 1, CenteredText(r, text));
  r.scr().color(r.cb.colour_text, r.cb.colour_background);
}

void ShowBracket(Run& r, int column, int blanks) {
  ClearRow(r, 23);
  PutText(r, 23, column, "[" + std::string(static_cast<size_t>(blanks), ' ') + "]");
}

namespace {
// A key left empty in the context block matches nothing. Without the first test an empty exit key
// would equal an unset key_up, and the walk would go back instead of on.
bool is_key(const std::string& k, const std::string& key) { return !key.empty() && k == key; }
}  // namespace

bool IsExitKey(const ContextBlock& cb, const std::string& key) { return is_key(key, cb.key_exit) || key == "\x1b"; }

PromptMove PromptMoveOf(const ContextBlock& cb, const std::string& exit_key) {
  if (IsExitKey(cb, exit_key)) return PromptMove::Leave;
  if (is_key(exit_key, cb.key_up)) return PromptMove::Previous;
  if (is_key(exit_key, cb.key_first_field)) return PromptMove::First;
  if (is_key(exit_key, cb.key_last_field)) return PromptMove::Last;
  return PromptMove::Next;
}

}  // namespace cvx
