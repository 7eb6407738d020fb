/*
 * Runs the product code field until the operator settles on a code or leaves with a key. Each pass
 * of the loop in run() edits the field, opens the browse window on the lookup key, searches the
 * index for the code joined to the division, and then returns, scrolls or offers a neighbouring
 * code. Index entry n is record n + 1, so scans stop at count_ + 1. The code text carries the
 * state between passes: scrolling and offering only change it, and the next pass edits and
 * searches it afresh.
 */
#include "lib/screen/product_code_entry.h"

#include <algorithm>

#include "formats/codec.h"
#include "formats/inventor.h"
#include "lib/screen/field_editor.h"
#include "lib/data/index_search.h"
#include "lib/data/product_index.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"

namespace cvx {

namespace {

constexpr int kCodeLength = 12;
constexpr int kDescriptionOffset = 14;
constexpr int kDescriptionWidth = 35;

// Pads or cuts to exactly the width. Keys are compared whole, so "A300" has to become 12
// characters before it can equal an index code.
std::string fit(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// An out-of-range number becomes 0, which run() raises to 1, so the scans then begin at record 2.
int entry_number(int v) { return (v < 0 || v > 999999) ? 0 : v; }

int common_prefix(const std::string& a, const std::string& b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return static_cast<int>(n);
}

// Decoded from the start of an index record: code in bytes 0 to 11, division in 12 and 13, pointer
// at 14.
struct IndexRecord {
  std::string code, division;
  int16_t pointer = 0;
};

class CodeEntry {
 public:
  CodeEntry(Run& r, const ProductCodeEntryIn& in) : r_(r), in_(in) {}
  ProductCodeEntryOut run();

 private:
  IndexRecord read(int32_t record) {
    std::string rec = r_.files().read(in_.index_file, record);
    return {codec::get_text(rec, 0, kCodeLength), codec::get_text(rec, kCodeLength, 2), codec::get_i16(rec, 14)};
  }
  // Entries of other divisions and dead ones (pointer 0 or less) lie among ours in the index, so
  // scrolling and offering step over whatever fails this test.
  bool ours(const IndexRecord& e) const { return e.pointer > 0 && e.division == division_; }
  void show_code(const std::string& code) {
    Screen& s = r_.scr();
    s.color_fg(r_.cb.colour_text);
    s.locate(in_.code_row, in_.code_column);
    s.print(code);
  }
  // Leaves the screen untouched when there is no inventory file or the pointer is not above 0.
  void show_description(int16_t pointer) {
    if (in_.inventory_file <= 0 || pointer <= 0) return;
    std::string rec = r_.files().read(in_.inventory_file, pointer);
    std::string d = codec::get_text(rec, kDescriptionOffset, kDescriptionWidth);
    // Control bytes are blanked before printing. The cast matters: where char is signed, bytes
    // above 127 would be negative and get blanked too.
    for (char& c : d)
      if (static_cast<unsigned char>(c) < 32) c = ' ';
    Screen& s = r_.scr();
    s.color_fg(r_.cb.colour_text);
    s.locate(in_.description_row, in_.description_column);
    s.print(d);
  }
  void show(const IndexRecord& e) {
    show_code(e.code);
    show_description(e.pointer);
  }

  Run& r_;
  const ProductCodeEntryIn& in_;
  std::string division_;
  int32_t low_record_ = 2;  // record of the lowest index entry
  int32_t count_ = 0;
};

ProductCodeEntryOut CodeEntry::run() {
  ContextBlock& cb = r_.cb;
  ProductCodeEntryOut out;
  division_ = fit(in_.division, 2);
  // Record 1 is no entry: lowest entry 1 gives record 2, entry 5 gives record 6.
  low_record_ = std::max(entry_number(in_.lowest_index_entry), 1) + 1;
  count_ = std::clamp(in_.index_count, 0, 32767);
  const int list_count = std::max(in_.list_count, 0);
  std::string code = fit(in_.code, kCodeLength);
  // This and the window's place and size start from the input and take over what each browse
  // returns, so a second lookup resumes where the first ended.
  float file_position = in_.file_position;
  out.browse_top_row = in_.browse_top_row;
  out.browse_left_column = in_.browse_left_column;
  out.browse_lines = in_.browse_lines;

  // Enter arrives as an empty key. Without the empty test it would match any key left unassigned
  // in the context.
  auto is = [](const std::string& k, const std::string& code_of) { return !code_of.empty() && k == code_of; };

  for (;;) {
    EditFieldIn f;
    f.row = in_.code_row;
    f.column = in_.code_column;
    f.length = kCodeLength;
    f.upper_case = in_.upper_case;
    f.numeric = in_.numeric;
    f.exit_mode = -1;
    f.display_width = in_.display_width;
    f.value = code;
    EditFieldOut e = EditField(r_, f);
    code = fit(e.value, kCodeLength);
    std::string exit = e.exit_key;
    // The caller's copy of the key is taken before exit is cleared below; from there on exit alone
    // steers this pass.
    out.exit_key = exit;
    // The navigation keys settle the code as Enter does; the caller still gets the key.
    for (const std::string* nav : {&cb.key_up, &cb.key_down, &cb.key_page_up, &cb.key_page_down,
                                   &cb.key_first_field, &cb.key_last_field})
      if (is(exit, *nav)) exit.clear();

    bool chosen = false;
    // With nothing to browse the lookup key stays in exit and ends the field like any other exit
    // key.
    if (is(exit, cb.key_lookup) && count_ + list_count > 0) {
      BrowseWindowIn b;
      b.top_row = out.browse_top_row;
      b.left_column = out.browse_left_column;
      b.lines = out.browse_lines;
      b.layout = in_.browse;
      b.index_file = in_.index_file;
      b.key_length = kCodeLength;
      b.rest_length = 2;
      b.overflow_list = in_.overflow_list;
      b.lowest_index_entry = in_.lowest_index_entry;
      b.lowest_list_entry = in_.lowest_list_entry;
      b.index_entries = in_.index_count;
      b.list_entries = in_.list_count;
      b.file_a = in_.inventory_file;
      b.column_a_offset = in_.description_offset;
      b.column_a_width = kDescriptionWidth;
      b.upper_case = in_.upper_case;
      b.numeric = in_.numeric;
      b.empty_answer = in_.blank_code_ok;
      b.file_position = file_position;
      b.key_text = code;
      BrowseWindowOut w = BrowseWindow(r_, b);
      out.browse_top_row = w.top_row;
      out.browse_left_column = w.left_column;
      out.browse_lines = w.lines;
      file_position = w.file_position;
      code = fit(w.key_text, kCodeLength);
      show_code(code);
      chosen = w.from_file || w.from_list;
      // Leaving the window without a choice acts as a forward scroll from the code it returned.
      if (!chosen) exit = cb.key_scroll_forward;
      out.exit_key.clear();
    }

    bool found = false;
    int32_t at = 0;  // record of the entry found, or of the nearest live one below
    int16_t pointer = 0;
    // Reads code when called, so it sees a code just picked in the window. The key is 12 + 2 = 14
    // characters. A miss still sets at, which scrolling and offering start from.
    auto search = [&] {
      IndexSearchResult s = FindIndexEntry(r_, {14, 0, count_, in_.index_file, code + division_});
      found = s.found;
      at = s.record_number;
      pointer = s.record_pointer;
    };
    if (count_ > 0) search();
    if (!found && in_.reread_count != 0) {
      if (in_.shuffle_overflow_file != 0)
        FinishInterruptedShuffle(r_, in_.index_file, in_.shuffle_overflow_file, in_.inventory_file);
      // Counted after the shuffle has been finished, as that works on the same index. The search
      // is repeated only if the count differs.
      const int32_t now = std::clamp(r_.files().checked_count(in_.index_file, FileTable::CountRule::AtMost), 0, 32767);
      if (now != count_) {
        count_ = now;
        if (count_ > 0) search();
      }
    }

    const bool finish = chosen || (!exit.empty() && !is(exit, cb.key_scroll_back) && !is(exit, cb.key_scroll_forward));
    if (finish) {
      if (chosen && found) show_description(pointer);
      out.found = found;
      // After a miss pointer may belong to the neighbour in at, so it must not be passed on.
      out.item_record = found ? pointer : 0;
      out.code = code;
      out.file_position = file_position;
      return out;
    }

    if (is(exit, cb.key_scroll_back)) {
      if (count_ == 0) continue;
      // With at on record 2, max(1, 2) stays on record 2, so scrolling back from the first code
      // shows it again.
      int32_t k = std::max(at - 1, low_record_);
      IndexRecord rec = read(k);
      while (!ours(rec) && k > low_record_) rec = read(--k);
      if (ours(rec)) {
        code = rec.code;
        show(rec);
      }
      continue;
    }
    if (is(exit, cb.key_scroll_forward)) {
      if (count_ == 0) continue;
      // With 7 entries the last record is 8: from at = 8, min(9, 8) stays there. The outer max
      // lifts at = 0 to the first entry.
      int32_t k = std::max(std::min(at + 1, count_ + 1), low_record_);
      IndexRecord rec = read(k);
      while (!ours(rec) && k < count_ + 1) rec = read(++k);
      if (ours(rec)) {
        code = rec.code;
        show(rec);
      }
      continue;
    }

    // Enter.
    if (found) {
      show_code(code);
      show_description(pointer);
      out.found = true;
      out.item_record = pointer;
      out.code = code;
      out.file_position = file_position;
      return out;
    }
    // Reached only for a code that is not in the index, so a blank, non-stock or new code that
    // does exist has already returned with its item.
    if ((blank(code) && in_.blank_code_ok != 0) || code == kNonStockCode || in_.program_code == "ZQMT") {
      out.found = false;
      out.item_record = 0;
      out.code = code;
      out.file_position = file_position;
      return out;
    }
    // Offer the nearer of the division's codes around the typed one.
    IndexRecord above, below;
    bool have_above = false, have_below = false;
    if (count_ > 0) {
      // Upwards from the entry after at, downwards from at itself; at = 0 leaves nothing below.
      // Each scan stops at the first live entry of the division.
      for (int32_t k = std::max(at + 1, low_record_); k <= count_ + 1 && !have_above; ++k) {
        above = read(k);
        have_above = ours(above);
      }
      for (int32_t k = std::min(at, count_ + 1); k >= low_record_ && !have_below; --k) {
        below = read(k);
        have_below = ours(below);
      }
    }
    // The longer shared beginning wins and a tie goes to the lower code. For A310 between A300 and
    // B200 the shared lengths are 2 and 0, so A300 is offered; for A250 between A100 and A300 both
    // are 1, so A100 is.
    const IndexRecord* offer = nullptr;
    if (have_below && have_above)
      offer = common_prefix(above.code, code) > common_prefix(below.code, code) ? &above : &below;
    else if (have_below)
      offer = &below;
    else if (have_above)
      offer = &above;
    if (offer) {
      code = offer->code;
      show(*offer);
    }
    // The offer is not accepted yet: the next pass puts it in the field, and a further Enter finds
    // it. With no offer the typed code stays.
    r_.kb().bell();
  }
}

}  // namespace

ProductCodeEntryOut EnterProductCode(Run& r, const ProductCodeEntryIn& in) {
  CodeEntry e(r, in);
  return e.run();
}

BrowseLayout ItemListLayout(int inventory_file, const std::string& division, int index_count, int list_count,
                            const std::string& prompt) {
  BrowseLayout b;
  b.filter_pattern = division;
  b.index_entry_count = index_count;
  b.list_entry_count = list_count;
  // The filter and column B both use offset 12, so the Dv column shows the field the rows were
  // picked by.
  b.filter_offset = 12;
  b.column_b = BrowseColumn{inventory_file, 12, 2, "", 2, ""};
  b.heading_key = "Code";
  b.heading_a = "Description";
  b.heading_b = "Dv";
  b.prompt = prompt;
  return b;
}

}  // namespace cvx
