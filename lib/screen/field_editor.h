// The one-line field editor under every input, and the field descriptors of the screens' tables.
#pragma once

#include <string>

namespace cvx {

class Run;

// One row of a screen's field table. The first nine items are the editor's inputs.
struct FieldDescriptor {
  int row = 0;
  int column = 0;
  int length = 0;
  int upper_case = 0;     // -1: letters become capitals
  int numeric = 0;        // -1: only ".-1234567890"
  int yes_no = 0;         // -1: only yes and no keys, stored as "Y" or "N"
  int masked = 0;         // -1: every character shows as "."
  int exit_mode = 0;      // 0: Enter only; -1: and the exit set; -2: and also right and left
  int display_width = 0;  // columns the field occupies; 0: not drawn
  const char* kind = "";  // "" text, "I" integer, "S" single, "D" double
  const char* mask = "";  // the number mask the program shows the value with
  const char* reserved = "";
};

struct EditFieldIn {
  int row = 0, column = 0, length = 0;
  int upper_case = 0, numeric = 0, yes_no = 0, masked = 0;
  int exit_mode = 0;
  int display_width = 0;
  std::string value;
};

struct EditFieldOut {
  std::string exit_key;  // "" when Enter ended the field (or a one-character field filled)
  std::string value;     // as edited: not trimmed, a blank left by Backspace stays
  int exit_mode = 0;     // the exit mode as the caller's argument reads afterwards (-2 becomes -1)
};

EditFieldIn FieldInput(const FieldDescriptor& d, std::string value);

EditFieldOut EditField(Run& r, const EditFieldIn& in);
inline EditFieldOut EditField(Run& r, const FieldDescriptor& d, std::string value) {
  return EditField(r, FieldInput(d, std::move(value)));
}

}  // namespace cvx
