/*
 * Edits one line of input on the screen and hands back the text together with the key that ended
 * it. The starting value is cut, trimmed and drawn, then a loop takes one key per turn and changes
 * the text `v`, the cursor place `p` and the affected columns together. `p` stays between 1 and
 * one past the end of `v`, and the indexing into `v` relies on that. After the loop the field is
 * redrawn in the text colour, whichever key ended it.
 */
#include "lib/screen/field_editor.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "lib/base/run.h"
#include "lib/screen/shell_escape.h"

namespace cvx {

namespace {

const std::string kYesKeys = "Yy1", kNoKeys = "Nn0";
const std::string kNumericKeys = ".-1234567890";

// The numeric value of a text as the system reads numbers: blanks are skipped, a sign, digits
// with one decimal point and an exponent; anything after that ends the number.
double numeric_value(const std::string& text) {
  // Blanks go first, wherever they stand, so " -0 " reads as zero and "1 2" as 12.
  std::string t;
  for (char c : text)
    if (c != ' ') t.push_back(c);
  size_t i = 0;
  double sign = 1;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) sign = t[i++] == '-' ? -1 : 1;
  // `scale` is 0 until the point is met, then the weight of the next decimal: "12.5" gives 12,
  // then 12 + 5 * 0.1. A second point finds it set and ends the number.
  double v = 0, scale = 0;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (scale == 0) {
        v = v * 10 + (c - '0');
      } else {
        v += (c - '0') * scale;
        scale /= 10;
      }
    } else if (c == '.' && scale == 0) {
      scale = 0.1;
    } else {
      break;
    }
  }
  return sign * v;
}

// An empty key setting is skipped, so it can match no key.
bool is_one_of(const std::string& k, std::initializer_list<const std::string*> keys) {
  for (const std::string* key : keys)
    if (!key->empty() && k == *key) return true;
  return false;
}

}  // namespace

EditFieldIn FieldInput(const FieldDescriptor& d, std::string value) {
  EditFieldIn in;
  in.row = d.row;
  in.column = d.column;
  in.length = d.length;
  in.upper_case = d.upper_case;
  in.numeric = d.numeric;
  in.yes_no = d.yes_no;
  in.masked = d.masked;
  in.exit_mode = d.exit_mode;
  in.display_width = d.display_width;
  in.value = std::move(value);
  return in;
}

EditFieldOut EditField(Run& r, const EditFieldIn& in) {
  ContextBlock& cb = r.cb;
  Screen& s = r.scr();
  // A negative length counts as 0; cast to size_t it would become huge.
  const int len_max = std::max(in.length, 0);

  std::string v = in.value.substr(0, static_cast<size_t>(len_max));
  while (!v.empty() && v.back() == ' ') v.pop_back();
  // A numeric zero starts as an empty field, so typing 7 over "0.00" gives "7" and not "0.007".
  if (in.numeric != 0 && numeric_value(v) == 0) v.clear();

  auto shown = [&](const std::string& t) { return in.masked != 0 ? std::string(t.size(), '.') : t; };
  auto put = [&](int place, const std::string& t) {
    s.locate(in.row, in.column + place - 1);
    s.print(t);
  };
  auto vlen = [&] { return static_cast<int>(v.size()); };

  s.color_fg(cb.colour_input);
  int p = 1;  // cursor place in the field, 1-based
  if (in.display_width == 0) {
    p = 1;
  } else if (len_max == 1 && vlen() == 1) {
    // The cursor stays on the single character so that the next key replaces it; behind it, at
    // place 2, typing would be refused as past the length.
    put(1, shown(v) + std::string(static_cast<size_t>(std::max(in.display_width - 1, 0)), ' '));
    p = 1;
  } else {
    // Stars mark the free places and blanks fill up to the display width: "AB" with length 5 and
    // width 8 shows "AB***   ", cursor at place 3.
    put(1, shown(v) + std::string(static_cast<size_t>(len_max - vlen()), '*') +
               std::string(static_cast<size_t>(std::max(in.display_width - len_max, 0)), ' '));
    p = vlen() + 1;
  }
  s.show_cursor(true);

  EditFieldOut out;
  for (;;) {
    s.color_fg(cb.colour_input);
    s.locate(in.row, in.column + p - 1);
    std::string k = r.kb().read_key();
    // Esc takes the value of `key_exit` before any comparison, so callers see one exit key for
    // both.
    if (k == "\x1b") k = cb.key_exit;
    if (k == "\r") break;
    if (is_one_of(k, {&cb.key_shell})) {
      ShellToDos(r);
      continue;
    }
    // Tested before the cursor keys, since in mode -2 right and left must leave the field instead
    // of moving in it. In mode 0 the exit keys are swallowed.
    const bool exit_key =
        is_one_of(k, {&cb.key_up, &cb.key_down, &cb.key_page_up, &cb.key_page_down, &cb.key_first_field,
                      &cb.key_last_field, &cb.key_extra_1, &cb.key_extra_2, &cb.key_scroll_back,
                      &cb.key_scroll_forward, &cb.key_lookup, &cb.key_extra_3, &cb.key_extra_4, &cb.key_exit}) ||
        (in.exit_mode == -2 && is_one_of(k, {&cb.key_right, &cb.key_left}));
    if (exit_key) {
      if (in.exit_mode == 0) continue;
      out.exit_key = k;
      break;
    }
    if (is_one_of(k, {&cb.key_ignored})) continue;
    if (is_one_of(k, {&cb.key_right})) {
      if (p <= vlen()) ++p;
      continue;
    }
    if (is_one_of(k, {&cb.key_left})) {
      if (p > 1) --p;
      continue;
    }
    if (k == "\t") {
      v.clear();
      put(1, std::string(static_cast<size_t>(len_max), '*'));
      p = 1;
      continue;
    }
    if (k == "\b") {
      if (p > 1) {
        --p;
        // Backspace blanks the character without closing the gap: "ABC" becomes "AB ", still three
        // long, though the screen shows a star there.
        if (p <= vlen()) v[static_cast<size_t>(p - 1)] = ' ';
        put(p, "*");
      }
      continue;
    }
    if (is_one_of(k, {&cb.key_insert})) {
      // "Before the last character" includes the cursor on it: "ABD", Left, Ins, "C" gives "ABCD".
      if (vlen() < len_max && p <= vlen()) {
        // Only opens a blank; the cursor stays on it, so the next character typed fills it.
        v.insert(static_cast<size_t>(p - 1), " ");
        put(p, shown(v.substr(static_cast<size_t>(p - 1))));
      }
      continue;
    }
    if (is_one_of(k, {&cb.key_delete})) {
      if (p <= vlen()) {
        v.erase(static_cast<size_t>(p - 1), 1);
        // The added star covers the column that the last character has left.
        put(p, shown(v.substr(static_cast<size_t>(p - 1))) + "*");
      }
      continue;
    }
    // Drops keys whose text is not a single character, and typing behind the last place of a full
    // field.
    if (k.size() != 1 || p > len_max) continue;
    char c = k[0];
    if (in.yes_no != 0) {
      if (kYesKeys.find(c) != std::string::npos)
        c = 'Y';
      else if (kNoKeys.find(c) != std::string::npos)
        c = 'N';
      else
        continue;
    } else if (in.numeric != 0) {
      // Checks characters one by one, not their order, so "1-2" is accepted.
      if (kNumericKeys.find(c) == std::string::npos) continue;
    } else {
      const auto u = static_cast<unsigned char>(c);
      if (u < 32 || u > 126) continue;
      if (in.upper_case != 0) c = static_cast<char>(std::toupper(u));
    }
    if (p <= vlen())
      v[static_cast<size_t>(p - 1)] = c;
    else
      v.push_back(c);
    put(p, in.masked != 0 ? std::string(".") : std::string(1, c));
    ++p;
    if (len_max == 1 && vlen() == 1) break;
  }

  s.color_fg(cb.colour_text);
  // Blanks replace the remaining stars, up to the length only.
  put(1, shown(v) + std::string(static_cast<size_t>(std::max(len_max - vlen(), 0)), ' '));
  s.show_cursor(false);
  out.value = v;
  out.exit_mode = in.exit_mode == -2 ? -1 : in.exit_mode;
  return out;
}

}  // namespace cvx
