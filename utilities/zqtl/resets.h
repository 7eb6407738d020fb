// Two jobs of the utilities menu that change many items at once: amounts cleared for every item of
// every division (entry 4), and chosen item fields revised item by item over a selection (entry 5).
// Each opens the files it needs, closes them again and returns to the menu.
#pragma once

#include <string>
#include <vector>

namespace cvx {

class Run;

namespace zqtl {

struct FieldChoices {
  std::vector<std::string> answers;  // answers[k - 1] is question k: "Y" or "N"
  std::string confirmation;          // "Y" only when "Is the above correct" was answered yes
  bool any_yes = false;
  // A job runs only with the confirmation and at least one "Y".
  bool run_job() const { return confirmation == "Y" && any_yes; }
};

// The yes/no answers of `count` questions on rows first_row .. first_row + count - 1 at
// answer_column, walked with the movement keys, then confirmed.
FieldChoices AskFieldChoices(Run& r, int count, int first_row, int answer_column);

void ResetInventoryAmounts(Run& r);
void ReviseInventory(Run& r);

}  // namespace zqtl
}  // namespace cvx
