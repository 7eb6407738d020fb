// The two small dialogues of every program: a message that waits for space or Enter, and a question
// answered with one key.
#pragma once

#include <string>

namespace cvx {

class Run;

// Shows the message (centred: one row up to 50 characters with the prompt behind it, two rows
// above) and waits for space or Enter; the rows are blank again afterwards. colour <= 0 means
// colour_text.
void ShowMessageAndWait(Run& r, const std::string& message, int row, int colour);

// Asks "question (y/n)? " at row and column (column 0: centred; the column used is written back)
// and waits for "Yy1" or "Nn0". answer is "Y" or "N"; the echo "Yes" or "No " stays on the line
// unless clear is non-zero. colour <= 0 means colour_text.
void AskYesNo(Run& r, const std::string& question, int row, int& column, int clear, std::string& answer,
              int colour);

}  // namespace cvx
