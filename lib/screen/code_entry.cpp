/*
 * Lets the user type a code or key in a screen field and keeps asking until the entry is known, is
 * an accepted exception, or is left with another key. Both entry points loop the same way: edit
 * the field, find the value among the valid keys, then act on the key that ended the edit. Scroll
 * keys fetch a neighbour; Enter on an unknown value offers the closest key, rings the bell and
 * edits again. One searches an index file merged with an overflow list, the other a list in
 * memory. Lists must be in ascending key order, since positions come from comparing keys.
 */
#include "lib/screen/code_entry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "formats/codec.h"
#include "lib/screen/field_editor.h"
#include "lib/data/index_search.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"

namespace cvx {

namespace {

// Cuts or pads to exactly width characters, so that codes compare at equal length. A negative
// width gives an empty string.
std::string fit(std::string s, int width) {
  s.resize(static_cast<size_t>(std::max(width, 0)), ' ');
  return s;
}

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

int entry_number(int v) { return (v < 0 || v > 999999) ? 0 : v; }

// Leading characters the two agree in, over the first n.
int common_prefix(const std::string& a, const std::string& b, int n) {
  int i = 0;
  while (i < n && static_cast<size_t>(i) < a.size() && static_cast<size_t>(i) < b.size() && a[i] == b[i]) ++i;
  // Padding blanks count as characters too. "DAX   " and "DAVIS " agree in 2.
  return i;
}

// Enter arrives as an empty exit key, so a key that is empty in the context block must match
// nothing; otherwise Enter would act as that key.
bool is(const std::string& k, const std::string& code) { return !code.empty() && k == code; }

// Callers of other modules that create the record under a code that is new.
constexpr std::array<const char*, 7> kCreatingCallers = {"ZRWM", "ZRHN", "ZRDX", "ZRQE", "ZRFO", "ZRYC", "ZRNB"};

// Serves one entry. run() must set list_ and the counts before step_input() is used, and the
// CodeEntryIn must outlive the object because only a reference is kept.
class LookupEntry {
 public:
  LookupEntry(Run& r, const CodeEntryIn& in) : r_(r), in_(in) {}
  CodeEntryOut run();

 private:
  // The code passed in is padded to the key length, which is what wipes a longer code shown before
  // it.
  void show_code(const std::string& code) {
    Screen& s = r_.scr();
    s.color_fg(r_.cb.colour_text);
    s.locate(in_.code_row, in_.code_column);
    s.print(code);
  }
  // The data field of the record the pointer names; blank when there is none, so that no other
  // record's data stays beside the code.
  void show_data(int16_t pointer) {
    if (in_.data_file <= 0) return;
    std::string d(static_cast<size_t>(std::max(in_.data_width, 0)), ' ');
    if (pointer > 0) {
      std::string rec = r_.files().read(in_.data_file, pointer);
      d = codec::get_text(rec, static_cast<size_t>(std::max(in_.data_offset, 0)), d.size());
      // Control characters in the record become blanks before they reach the screen. The cast
      // keeps bytes above 127 from counting as negative, and so as below 32, where char is signed.
      for (char& c : d)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    }
    Screen& s = r_.scr();
    s.color_fg(r_.cb.colour_text);
    s.locate(in_.data_row, in_.data_column);
    s.print(d);
  }
  StepInput step_input() const {
    return {key_length_, in_.rest_length, in_.index_file, list_, entry_number(in_.lowest_index_entry),
            entry_number(in_.lowest_list_entry), index_count_, list_count_};
  }

  Run& r_;
  const CodeEntryIn& in_;
  // Takes the place of a null overflow list, so that run() can dereference list_ without testing
  // it.
  std::vector<std::string> empty_;
  const std::vector<std::string>* list_ = nullptr;
  int key_length_ = 0, index_count_ = 0, list_count_ = 0;
};

// Each pass edits the code, opens the window if asked, locates the code, then finishes, steps or
// offers. The only way out is through finish().
CodeEntryOut LookupEntry::run() {
  ContextBlock& cb = r_.cb;
  CodeEntryOut out;
  list_ = in_.overflow_list ? in_.overflow_list : &empty_;
  key_length_ = std::max(in_.key_length, 0);
  index_count_ = std::clamp(in_.index_count, 0, 32767);
  // The count is also held to the size of the list, so that element k - 1 exists for every k up to
  // it.
  list_count_ = std::clamp(in_.list_count, 0, static_cast<int>(std::min<size_t>(list_->size(), 32767)));
  out.browse_top_row = in_.browse_top_row;
  out.browse_left_column = in_.browse_left_column;
  out.browse_lines = in_.browse_lines;
  std::string code = fit(in_.code, key_length_);
  // The direction of the last step that found nothing. It tells a first step past the end, which
  // blanks the code, from a repeat, which only beeps.
  enum class Fruitless { None, Back, Forward } fruitless = Fruitless::None;

  for (;;) {
    EditFieldIn f;
    f.row = in_.code_row;
    f.column = in_.code_column;
    f.length = key_length_;
    f.upper_case = in_.upper_case;
    f.numeric = in_.numeric;
    f.exit_mode = -1;
    f.display_width = in_.display_width;
    f.value = code;
    EditFieldOut e = EditField(r_, f);
    code = fit(e.value, key_length_);
    std::string exit = e.exit_key;
    out.exit_key = exit;

    bool chosen = false;
    // With no entries at all the lookup key opens no window and ends the entry like any other key.
    // The window's place and size are kept in out, so a later opening starts from where the last
    // one was left.
    if (is(exit, cb.key_lookup) && index_count_ + list_count_ > 0) {
      BrowseWindowIn b;
      b.top_row = out.browse_top_row;
      b.left_column = out.browse_left_column;
      b.lines = out.browse_lines;
      b.layout = in_.browse;
      b.index_file = in_.index_file;
      b.key_length = key_length_;
      b.rest_length = in_.rest_length;
      b.overflow_list = list_;
      b.lowest_index_entry = in_.lowest_index_entry;
      b.lowest_list_entry = in_.lowest_list_entry;
      b.index_entries = in_.index_count;
      b.list_entries = in_.list_count;
      b.file_a = in_.data_file;
      b.column_a_offset = in_.data_offset;
      b.column_a_width = in_.data_width;
      b.upper_case = in_.upper_case;
      b.numeric = in_.numeric;
      b.empty_answer = in_.blank_code_ok;
      b.key_text = code;
      BrowseWindowOut w = BrowseWindow(r_, b);
      out.browse_top_row = w.top_row;
      out.browse_left_column = w.left_column;
      out.browse_lines = w.lines;
      code = fit(w.key_text, key_length_);
      show_code(code);
      chosen = w.from_file || w.from_list;
      // Leaving the window without a choice goes on as a scroll forward from the code it returned.
      if (!chosen) exit = cb.key_scroll_forward;
      out.exit_key.clear();
    }

    // Where the code is, or would be, in the merged index and list.
    bool in_index = false, in_list = false;
    int16_t pointer = 0;
    StepPositions at;
    if (index_count_ > 0) {
      IndexSearchResult s = FindIndexEntry(r_, {key_length_, in_.rest_length, index_count_, in_.index_file, code});
      in_index = s.found;
      if (s.found) pointer = s.record_pointer;
      at.file_position = static_cast<float>(s.record_number) - 0.5f;
    }
    // Leaves list_position at the last element not above the code. For CZ in CARTER, FOSTER that
    // is 1.
    for (int k = 1; k <= list_count_; ++k) {
      const std::string& el = (*list_)[static_cast<size_t>(k - 1)];
      std::string ek = fit(el.substr(0, std::min(el.size(), static_cast<size_t>(key_length_))), key_length_);
      if (ek < code) {
        at.list_position = static_cast<float>(k);
      } else if (ek == code) {
        at.list_position = static_cast<float>(k);
        in_list = true;
        // The record pointer is the last two bytes of the element. A match here replaces a pointer
        // found in the index.
        if (el.size() > static_cast<size_t>(key_length_)) pointer = codec::get_i16(el, el.size() - 2);
        break;
      }
    }
    // The positions go back even when nothing was found, but the record pointer is then 0.
    auto finish = [&](bool index_flag, bool list_flag) {
      out.found_in_index = index_flag;
      out.found_in_list = list_flag;
      out.record_pointer = (index_flag || list_flag) ? pointer : 0;
      out.file_position = at.file_position;
      out.list_position = at.list_position;
      out.code = code;
      return out;
    };

    const bool back = is(exit, cb.key_scroll_back), forward = is(exit, cb.key_scroll_forward);
    // A choice from the window, or a key other than Enter and the scroll keys, ends the entry
    // whether or not the code is known. The flags tell the caller which.
    if (chosen || (!exit.empty() && !back && !forward)) return finish(in_index, in_list);

    if (back || forward) {
      const Fruitless dir = back ? Fruitless::Back : Fruitless::Forward;
      // The flag stays set here, so every further press in this direction beeps until the code or
      // the direction changes.
      if (blank(code) && fruitless == dir) {
        r_.kb().bell();
        continue;
      }
      StepPositions p = at;
      StepResult res;
      if (back) {
        if (blank(code)) {
          // A blank code steps down from one past both ends: with 4 index entries and 2 list
          // elements, from 5 and 3.
          p = {index_count_ + 1.0f, list_count_ + 1.0f};
        } else {
          if (in_index) p.file_position -= 1;
          // The list element just below an unknown code is the first one down, not the second.
          if (!in_list) p.list_position += 0.5f;
        }
        res = StepToLowerKey(r_, step_input(), p);
      } else {
        // A blank code steps up from just before the lowest entries: with both at 1, from 0 and 0.
        if (blank(code))
          p = {entry_number(in_.lowest_index_entry) - 1.0f, entry_number(in_.lowest_list_entry) - 1.0f};
        res = StepToHigherKey(r_, step_input(), p);
      }
      const bool got = res.from_file || res.from_list;
      code = fit(res.key, key_length_);
      if (got) {
        show_code(code);
        show_data(res.record_pointer);
      }
      fruitless = got ? Fruitless::None : dir;
      continue;
    }
    fruitless = Fruitless::None;

    // Enter.
    if (in_index || in_list) {
      show_code(code);
      show_data(pointer);
      return finish(in_index, in_list);
    }
    if (blank(code) && in_.blank_code_ok != 0) return finish(false, false);
    if (code.find('?') != std::string::npos) return finish(false, false);
    if (std::find(kCreatingCallers.begin(), kCreatingCallers.end(), in_.program_code) != kCreatingCallers.end())
      return finish(false, false);
    // Codes are padded to the key length, so this matches only where that length is 6.
    if (code == "CASH  ") return finish(false, false);

    // Offer the nearer of the keys on either side. Both are taken from where the code would be:
    // stepping down from where the step up stopped would pass over the key just below.
    StepPositions up = at, down = at;
    // The code is known to be absent from the list here, so the half is added without a test,
    // unlike in the scroll back above.
    down.list_position += 0.5f;
    StepResult a = StepToHigherKey(r_, step_input(), up);
    StepResult b = StepToLowerKey(r_, step_input(), down);
    const bool have_a = a.from_file || a.from_list, have_b = b.from_file || b.from_list;
    // On a tie the lower key wins. For CAB the key above, CARTER, shares 2 characters and the key
    // below, BAKER, none, so CARTER is offered. With no key on either side the typed code stays.
    const StepResult* offer = nullptr;
    if (have_a && have_b)
      offer = common_prefix(a.key, code, key_length_) > common_prefix(b.key, code, key_length_) ? &a : &b;
    else if (have_b)
      offer = &b;
    else if (have_a)
      offer = &a;
    if (offer) {
      code = fit(offer->key, key_length_);
      show_code(code);
      show_data(offer->record_pointer);
    }
    // The offer is only the field's new starting value; the user must still press Enter to accept
    // it.
    r_.kb().bell();
  }
}

}  // namespace

CodeEntryOut EnterCodeWithLookup(Run& r, const CodeEntryIn& in) {
  LookupEntry e(r, in);
  return e.run();
}

// Works like the code entry, but compares directly with the elements in memory and steps by
// position arithmetic. The value is returned only when the entry ends.
ListKeyOut EnterListKey(Run& r, const ListKeyIn& in) {
  ContextBlock& cb = r.cb;
  static const std::vector<std::string> kNone;
  const std::vector<std::string>& list = in.list ? *in.list : kNone;
  const int count = std::clamp(in.count, 0, static_cast<int>(list.size()));
  const int key_length = std::max(in.key_length, 0);
  const int key_width = std::max(in.key_width, 0);
  // Elements count from 1, so k must lie between 1 and count.
  auto key_of = [&](int k) { return list[static_cast<size_t>(k - 1)].substr(0, static_cast<size_t>(key_length)); };
  auto rest_of = [&](int k) {
    const std::string& el = list[static_cast<size_t>(k - 1)];
    return el.size() > static_cast<size_t>(key_length) ? el.substr(static_cast<size_t>(key_length)) : std::string();
  };

  ListKeyOut out;
  out.position = in.position;
  std::string value = in.value;
  std::string rest;
  for (;;) {
    EditFieldIn f;
    f.row = in.entry_row;
    f.column = in.entry_column;
    f.length = key_length;
    f.upper_case = in.upper_case;
    f.numeric = in.numeric;
    f.exit_mode = -1;
    f.display_width = key_length;
    f.value = value;
    EditFieldOut e = EditField(r, f);
    value = fit(e.value, key_width);
    out.found = false;

    // Stays 0 when the value precedes every element; the offer then falls back to the first.
    int below = 0;  // the last element below the value
    for (int k = 1; k <= count; ++k) {
      const std::string ek = key_of(k);
      if (value > ek) {
        out.position = static_cast<float>(k) + 0.5f;
        below = k;
      } else if (value == ek) {
        out.position = static_cast<float>(k);
        out.found = true;
        break;
      }
    }

    const std::string& k = e.exit_key;
    const bool back = is(k, cb.key_scroll_back), forward = is(k, cb.key_scroll_forward);
    bool done = false;
    if (!k.empty() && !back && !forward) {
      out.exit_key = k;
      done = true;
    } else if (back || forward) {
      // With an empty list a scroll key does nothing and the field is edited again.
      if (count > 0) {
        // Between elements the position ends in .5, so rounding down gives the lower neighbour and
        // adding 1 first gives the upper. For 04 between elements 2 and 3 it is 2.5: back goes to
        // 2, forward to floor(3.5) = 3. At either end the step stays on the last element reached.
        float p = out.position;
        if (back) {
          if (out.found)
            p = std::max(std::floor(p - 1), 1.0f);
          else
            p = blank(value) ? static_cast<float>(count) : std::floor(p);
        } else {
          if (blank(value))
            p = 1;
          else
            p = p < count ? std::floor(p + 1) : static_cast<float>(count);
        }
        // A value below every element has no element below it; the first one comes instead.
        p = std::clamp(p, 1.0f, static_cast<float>(count));
        out.position = p;
        value = key_of(static_cast<int>(p));
        rest = rest_of(static_cast<int>(p));
      }
    } else if (out.found || (blank(value) && in.blank_ok != 0) || value.find('?') != std::string::npos ||
               in.program_code == "ZRVE") {
      done = true;
    } else if (count > 0) {
      // Above the last element both candidates are that element, as a is held to count. A tie goes
      // to the lower one: 04 shares one character with both 03 and 05, so 03 is offered.
      const int b = below == 0 ? 1 : below;
      const int a = std::min(below + 1, count);
      const int pick = common_prefix(key_of(a), value, key_width) > common_prefix(key_of(b), value, key_width) ? a : b;
      value = key_of(pick);
      rest = rest_of(pick);
      r.kb().bell();
    } else {
      r.kb().bell();
    }

    // Only a scroll or an offer fills rest, so a key typed in full adds no text of its own here.
    if (in.rest_row > 0) {
      Screen& s = r.scr();
      s.color_fg(cb.colour_text);
      s.locate(in.rest_row, in.rest_column);
      s.print(rest);
    }
    if (done) {
      out.value = value;
      return out;
    }
  }
}

}  // namespace cvx
