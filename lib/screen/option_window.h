// The framed pop-up list of options: a selection bar, label keys, and check lists whose options
// end in "[ ]" or "[*]".
#pragma once

#include <string>
#include <vector>

namespace cvx {

class Run;

// options[i - 1] is option i.
struct PickOptionsIn {
  int row = 0, column = 0;  // top-left corner asked for
  std::string title;
  int count = 0;
  std::vector<std::string> options;
  // "": number mode; a number n > 0: number mode with a separator above option n; other text:
  // letter mode ("+/-" first: the bar moves with left and right and the navigation keys end the
  // window; ")" as fourth character: each option's first character is its key).
  std::string answer;
  int choice = 1;  // the option under the bar at the start
};

struct PickOptionsOut {
  int row = 0, column = 0;           // the corner after correction
  int count = 0;                     // cut to 10 in number mode
  std::vector<std::string> options;  // with the toggle marks as the user left them
  std::string answer;                // "" when an option was chosen, else the key that ended the window
  int choice = 0;                    // the option chosen, or 0
};

PickOptionsOut PickOptions(Run& r, const PickOptionsIn& in);

}  // namespace cvx
