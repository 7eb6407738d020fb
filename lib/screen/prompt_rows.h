// The rows a prompt walk works on: text put at a place, a row blanked, the help line centred on
// row 24, the bracket of a code's description on row 23, and how the key that left an answer moves
// the walk.
#pragma once

#include <string>

namespace cvx {

class Run;
struct ContextBlock;

void PutText(Run& r, int row, int column, const std::string& text);
// 79 blanks from column 1 in colour_text.
void ClearRow(Run& r, int row);
// Row 24 blanked and the text centred on it; colour_text afterwards.
void ShowHelpLine(Run& r, const std::string& text);
// Row 23 blanked and "[" + blanks + "]" from the column.
void ShowBracket(Run& r, int column, int blanks);

// key_up: the previous prompt; key_first_field and key_last_field: the first and the last; Esc or
// key_exit: leave; any other key (Enter, key_down): the next.
enum class PromptMove { Previous, Next, First, Last, Leave };
PromptMove PromptMoveOf(const ContextBlock& cb, const std::string& exit_key);
bool IsExitKey(const ContextBlock& cb, const std::string& key);

}  // namespace cvx
