/*
 * Shows a framed window that pages through an index file and an in-memory list together and
 * returns the entry the user settles on. run() bounds the input, counts entries to size the
 * window, draws the frame, then loops: draw the page, let EditField() take a key or a typed code,
 * move or return. Entries come one by one from StepToHigherKey() and StepToLowerKey(), pass the
 * filter and become Lines, which keep the step positions on both sides so that paging can go on
 * from a line in either direction. Filling replaces the page as a whole, so the cursor has to be
 * set again afterwards.
 */
#include "lib/screen/browse_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "formats/codec.h"
#include "lib/screen/field_editor.h"
#include "lib/data/index_search.h"
#include "lib/mask.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/screen/screen_areas.h"

namespace cvx {

namespace {

// 16 lines and 6 rows of frame make a height of 22: geometry() then puts the top at row 1 and the
// shadow falls on row 23.
constexpr int kMaxLines = 16;  // the tallest window that still fits above row 24
constexpr char kCursorMark = 16;
constexpr char kShade = static_cast<char>(176);

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Cuts or pads to exactly the width. The early return keeps a negative width from turning into a
// huge size in the cast.
std::string fit(std::string s, int width) {
  if (width <= 0) return {};
  s.resize(static_cast<size_t>(width), ' ');
  return s;
}

// Bytes below the blank (the zeros of a record past the end of its file) show as blanks.
std::string printable(std::string s) {
  // The cast matters where char is signed: bytes from 128 up would be negative and turn into
  // blanks.
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return s;
}

// A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int round_half_even(double x) {
  double f = std::floor(x);
  double d = x - f;
  if (d > 0.5) return static_cast<int>(f) + 1;
  if (d < 0.5) return static_cast<int>(f);
  return static_cast<int>(f) % 2 == 0 ? static_cast<int>(f) : static_cast<int>(f) + 1;
}

// Blank text counts as 0, and so does text that does not start with a number; what follows the
// number is ignored.
double text_value(const std::string& t) {
  size_t i = t.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  return std::strtod(t.c_str() + i, nullptr);
}

// Centres the text, spacing out its letters when twice its length is still below the width. "Code"
// in 12 columns becomes "C o d e", 7 characters, with a lead of 2 (5 / 2 = 2.5, rounded to even);
// in 8 columns it stays "Code" with a lead of 2. The spaced text is one short of twice the length,
// so it fits.
std::string heading(const std::string& h, int width) {
  if (h.empty() || width <= 0) return {};
  std::string t = h.substr(0, static_cast<size_t>(width));
  if (2 * static_cast<int>(t.size()) < width) {
    std::string spaced;
    for (size_t i = 0; i < t.size(); ++i) {
      if (i > 0) spaced += ' ';
      spaced += t[i];
    }
    t = spaced;
  }
  int lead = round_half_even((width - static_cast<int>(t.size())) / 2.0);
  return fit(std::string(static_cast<size_t>(std::max(lead, 0)), ' ') + t, width);
}

// An unset box character becomes a blank, so that a frame piece takes up exactly one column.
std::string piece(const std::string& s) { return s.empty() ? std::string(" ") : s.substr(0, 1); }

std::string repeat(const std::string& p, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += p;
  return s;
}

// One window row with its column texts already formatted, so that draw_page() reads no files. Rows
// not used fill up a short page. `shown` equals `after` on a line reached going forward and
// `before` on one reached going backward.
struct Line {
  bool used = false;
  std::string key;
  StepPositions shown;   // the positions the step left: what the caller gets for this line
  StepPositions after;   // StepToHigherKey from here gives the entry after this one
  StepPositions before;  // StepToLowerKey from here gives the entry before this one
  int16_t pointer = 0;
  bool from_file = false, from_list = false;
  std::string col_a, col_b, col_c;
};

// Serves one run() call. It keeps references to the run and the input, so both have to live until
// run() returns.
class Browser {
 public:
  Browser(Run& r, const BrowseWindowIn& in) : r_(r), in_(in) {}
  BrowseWindowOut run();

 private:
  // Set-up.
  void clamp();
  int count_entries();
  void geometry();
  void draw_frame();

  // Data.
  bool passes(const StepResult& e);
  const std::string& record(int file, int k);
  std::string column_text(const std::string& rec, const std::string& type, int off, int width, int disp,
                          const std::string& mask);
  Line make_line(const StepResult& e, const StepPositions& before_step, const StepPositions& after_step,
                 bool forward);

  // Pages.
  bool try_forward(StepPositions p);
  bool try_backward(StepPositions p);
  bool fill_forward(StepPositions p);   // true when it had to turn at the end
  bool fill_backward(StepPositions p);  // true when it had to turn at the start
  int filled() const;
  void place_after_turn(const std::string& held, int fallback);
  void step_line(bool down);
  int line_of(const Line& held) const;
  void position_at(const std::string& key);
  void cursor_by_prefix(const std::string& key);
  void typed_key_search(const std::string& key, bool positioned);
  bool shows_first_match() const;

  void draw_page();
  void copy_cursor_line(BrowseWindowOut& out) const;

  Run& r_;
  const BrowseWindowIn& in_;
  // Stands in when the caller gives no list, so that list_ is not null once clamp() has run.
  std::vector<std::string> empty_list_;
  const std::vector<std::string>* list_ = nullptr;

  int lines_ = 8, key_length_ = 0, lowest_file_ = 0, lowest_list_ = 0, file_steps_ = 0, list_steps_ = 0;
  int index_limit_ = 0, list_limit_ = 0;
  int top_ = 0, left_ = 0, height_ = 0, width_ = 0;
  std::string prompt_;
  int field_column_ = 0;

  // Holds lines_ entries after a fill, the used ones first; the other methods count on there being
  // no gap.
  std::vector<Line> page_;
  // Counts from 1, so the cursor's line is page_[cursor_ - 1].
  int cursor_ = 1;
  // Sources of the latest step taken, with both false when it found no entry. run() returns them
  // on the exit and lookup keys.
  bool last_from_file_ = false, last_from_list_ = false;
  // The first entry that passes the filter, noted by count_entries() so that shows_first_match()
  // knows when there is nothing above the page.
  bool have_first_ = false;
  std::string first_key_;
  int16_t first_pointer_ = 0;
  std::map<int, std::string> current_;  // each file's record last read
  StepPositions end_;                   // where the last try stopped
};

// Has to run before the other methods, which read these members without further checks. Values out
// of range fall back: fewer than 1 line becomes 8, and a step count outside 1 to the limit becomes
// the limit. With a limit of 500, a count of 0 or 600 gives 500, while 200 stays.
void Browser::clamp() {
  list_ = in_.overflow_list ? in_.overflow_list : &empty_list_;
  lines_ = in_.lines < 1 ? 8 : in_.lines;
  key_length_ = std::max(in_.key_length, 0);
  auto entry_number = [](int v) { return (v < 0 || v > 999999) ? 0 : v; };
  lowest_file_ = entry_number(in_.lowest_index_entry);
  lowest_list_ = entry_number(in_.lowest_list_entry);
  index_limit_ = std::max(in_.layout.index_entry_count, 0);
  list_limit_ = std::max(in_.layout.list_entry_count, 0);
  file_steps_ = (in_.index_entries < 1 || in_.index_entries > index_limit_) ? index_limit_ : in_.index_entries;
  list_steps_ = (in_.list_entries < 1 || in_.list_entries > list_limit_) ? list_limit_ : in_.list_entries;
}

// Tests two characters of the entry's record in file_a. The pattern "0?" lets "01" and "09"
// through but not "11". An offset of 0 or less, or no file_a, switches the filter off.
bool Browser::passes(const StepResult& e) {
  if (in_.layout.filter_offset <= 0 || in_.file_a <= 0) return true;
  // An entry with no record has no field to test.
  if (e.record_pointer <= 0) return false;
  std::string field = record(in_.file_a, e.record_pointer).substr(static_cast<size_t>(in_.layout.filter_offset), 2);
  std::string pattern = fit(in_.layout.filter_pattern, 2);
  field = fit(field, 2);
  for (size_t i = 0; i < 2; ++i)
    if (pattern[i] != '?' && pattern[i] != field[i]) return false;
  return true;
}

// The reference is to the file's slot in current_, so the next read of the same file changes what
// it shows; copy it to keep it longer.
const std::string& Browser::record(int file, int k) {
  std::string& rec = current_[file];
  rec = r_.files().read(file, k);
  return rec;
}

// Counts only as far as run() needs to choose a size. With 8 lines it stops at 18, already more
// than the 16 entries up to which the window is fitted to the count.
int Browser::count_entries() {
  StepInput s{key_length_, in_.rest_length, in_.index_file, list_, 1, 1, index_limit_, list_limit_};
  StepPositions pos;
  int n = 0;
  const int stop = 2 * lines_ + 2;
  while (n < stop) {
    StepResult e = StepToHigherKey(r_, s, pos);
    if (!e.from_file && !e.from_list) break;
    if (!passes(e)) continue;
    if (n == 0) {
      have_first_ = true;
      first_key_ = e.key;
      first_pointer_ = e.record_pointer;
    }
    ++n;
  }
  return n;
}

// The 6 extra rows are the two borders, the heading, two separators and the prompt. The width adds
// one column after each data column present, and 6 for the borders, the cursor mark with its gap,
// and the blank after the key. A 12-character key and a 30-character column A give 12 + 30 + 1 + 6
// = 49.
void Browser::geometry() {
  const BrowseLayout& l = in_.layout;
  height_ = lines_ + 6;
  int files = (in_.file_a > 0) + (l.column_b.file > 0) + (l.column_c.file > 0);
  width_ = key_length_ + in_.column_a_width + l.column_b.display_width + l.column_c.display_width + files + 6;
  top_ = in_.top_row;
  // A window that does not fit as asked goes to the bottom: 8 lines make a height of 14 and a top
  // of 9, with the shadow on row 23.
  if (top_ < 1 || top_ + height_ > 24) top_ = 23 - height_;
  left_ = in_.left_column;
  // The area saved by run() starts one column left of the frame, so the frame cannot start at
  // column 1.
  if (left_ == 1) left_ = 2;
  if (left_ < 1 || left_ + width_ > 79) left_ = 76 - width_;
  // A window wider than the screen still starts where its saved area can begin.
  if (left_ < 2) left_ = 2;
  if (top_ < 1) top_ = 1;
  // A longer prompt is cut, so that the entry field after it, as wide as the key, ends inside the
  // right border.
  int room = std::max(width_ - key_length_ - 7, 0);
  prompt_ = rtrim(fit(l.prompt, room));
  field_column_ = left_ + static_cast<int>(prompt_.size()) + 6;
}

// Runs once for each window; draw_page() later repaints just the lines between the two separators.
void Browser::draw_frame() {
  ContextBlock& cb = r_.cb;
  Screen& s = r_.scr();
  // As used here, 0 to 3 are the corners (top left, top right, bottom left, bottom right), 4 the
  // sides, 5 the top and bottom edges, 6 and 7 the left and right ends of a separator.
  const auto& b2 = cb.box2_chars;
  const auto& b3 = cb.box3_chars;
  const int frame_fg = cb.colour_display != 0 ? 4 : 7;
  const int bg = cb.colour_background;
  const int inner = width_ - 2;
  auto put = [&](int row, int col, const std::string& t) {
    s.locate(row, col);
    s.print(t);
  };
  auto framed_row = [&](int row) {
    s.color(frame_fg, bg);
    put(row, left_, piece(b2[4]));
    s.color(cb.colour_text, bg);
    put(row, left_ + 1, std::string(static_cast<size_t>(std::max(inner, 0)), ' '));
    s.color(frame_fg, bg);
    put(row, left_ + width_ - 1, piece(b2[4]));
  };
  auto separator = [&](int row) {
    s.color(frame_fg, bg);
    put(row, left_, piece(b2[6]) + repeat(piece(b3[1]), inner) + piece(b2[7]));
  };

  s.color(frame_fg, bg);
  put(top_, left_, piece(b2[0]) + repeat(piece(b2[5]), inner) + piece(b2[1]));
  framed_row(top_ + 1);
  separator(top_ + 2);
  for (int i = 0; i < lines_; ++i) framed_row(top_ + 3 + i);
  separator(top_ + lines_ + 3);
  framed_row(top_ + lines_ + 4);
  s.color(frame_fg, bg);
  put(top_ + lines_ + 5, left_, piece(b2[2]) + repeat(piece(b2[5]), inner) + piece(b2[3]));

  // Shadow below and right of the frame.
  s.color(cb.colour_display != 0 ? 8 : 7, 0);
  // This column includes the corner, so the row below stops one short of it. Both lie within the
  // area run() saved, and closing the window removes them.
  for (int row = top_ + 1; row <= top_ + height_; ++row) put(row, left_ + width_, std::string(1, kShade));
  put(top_ + height_, left_ + 1, std::string(static_cast<size_t>(std::max(width_ - 1, 0)), kShade));

  // Headings.
  const BrowseLayout& l = in_.layout;
  s.color(cb.colour_foreground, bg);
  // draw_page() works out the same three columns; change both together or the headings leave their
  // data.
  const int a_col = left_ + key_length_ + 5;
  const int b_col = a_col + in_.column_a_width + 1;
  const int c_col = b_col + l.column_b.display_width + 1;
  auto head = [&](const std::string& h, int col, int width) {
    std::string t = heading(h, width);
    if (!t.empty()) put(top_ + 1, col, t);
  };
  head(l.heading_key, left_ + 4, key_length_);
  head(l.heading_a, a_col, in_.column_a_width);
  head(l.heading_b, b_col, l.column_b.display_width);
  head(l.heading_c, c_col, l.column_c.display_width);

  s.color(cb.colour_text, bg);
  put(top_ + lines_ + 4, left_ + 4, prompt_ + "?");
}

// Empty type is text and "V" a number stored as text, both read over `width` bytes. "I", "S" and
// "D" are binary numbers whose size comes from the type, so `width` plays no part. The result
// fills the display width, and another type or a negative offset gives blanks.
std::string Browser::column_text(const std::string& rec, const std::string& type, int off, int width, int disp,
                                 const std::string& mask) {
  if (off < 0 || width < 0) return fit("", disp);
  const size_t o = static_cast<size_t>(off);
  std::string t;
  if (type.empty())
    t = printable(codec::get_text(rec, o, static_cast<size_t>(width)));
  else if (type == "V")
    t = FormatMask(mask, text_value(codec::get_text(rec, o, static_cast<size_t>(width))));
  else if (type == "I")
    t = FormatMask(mask, codec::get_i16(rec, o));
  else if (type == "S")
    t = FormatMask(mask, codec::get_f32(rec, o));
  else if (type == "D")
    t = FormatMask(mask, codec::get_f64(rec, o));
  return fit(t, disp);
}

Line Browser::make_line(const StepResult& e, const StepPositions& before_step, const StepPositions& after_step,
                        bool forward) {
  Line ln;
  ln.used = true;
  ln.key = fit(e.key, key_length_);
  ln.pointer = e.record_pointer;
  ln.from_file = e.from_file;
  ln.from_list = e.from_list;
  ln.shown = after_step;
  // The step routines round halves toward their own direction, so half a place converts a
  // position left by one direction into the same place for the other.
  if (forward) {
    // With the file alone, a step from 4 to 5 leaves `after` at 5 and `before` at 4.5, from where
    // the lower step gives entry 4. before_step is taken right before this entry's own step, so
    // entries the filter dropped on the way do not shift it.
    ln.after = after_step;
    ln.before = {before_step.file_position + 0.5f, before_step.list_position + 0.5f};
  } else {
    ln.before = after_step;
    ln.after = {before_step.file_position - 0.5f, before_step.list_position - 0.5f};
  }

  const BrowseLayout& l = in_.layout;
  const int wa = in_.column_a_width;
  // Without a record there is nothing to show; another entry's data would mislead.
  if (in_.file_a <= 0 || e.record_pointer <= 0) {
    ln.col_a = fit("", wa);
    ln.col_b = fit("", l.column_b.display_width);
    ln.col_c = fit("", l.column_c.display_width);
    return ln;
  }
  std::string rec_a = record(in_.file_a, e.record_pointer);
  ln.col_a = column_text(rec_a, "", in_.column_a_offset, wa, wa, "");
  // A column of file_a itself uses the record just read for column A. For another file, a positive
  // 16-bit record number at link_offset in that record says which record to read first.
  auto linked = [&](const BrowseColumn& c, int link_offset) -> std::string {
    if (c.file <= 0) return fit("", c.display_width);
    if (link_offset > 0) {
      int16_t k = codec::get_i16(rec_a, static_cast<size_t>(link_offset));
      if (k > 0 && c.file != in_.file_a) record(c.file, k);
    }
    return column_text(current_[c.file], c.type, c.offset, c.width, c.display_width, c.mask);
  };
  ln.col_b = linked(l.column_b, l.link_b_offset);
  ln.col_c = linked(l.column_c, l.link_c_offset);
  return ln;
}

// Fills a page with the entries after p and returns true only when each line got one. A short page
// still replaces page_, and end_ keeps the place where the steps ran out, from which
// fill_forward() turns round.
bool Browser::try_forward(StepPositions p) {
  StepInput s{key_length_, in_.rest_length, in_.index_file, list_, lowest_file_, lowest_list_, file_steps_, list_steps_};
  std::vector<Line> lines(static_cast<size_t>(lines_));
  int n = 0;
  while (n < lines_) {
    StepPositions before = p;
    StepResult e = StepToHigherKey(r_, s, p);
    last_from_file_ = e.from_file;
    last_from_list_ = e.from_list;
    if (!e.from_file && !e.from_list) break;
    // A filtered entry has already moved p on; it just takes no line.
    if (!passes(e)) continue;
    lines[static_cast<size_t>(n++)] = make_line(e, before, p, true);
  }
  end_ = p;
  page_ = std::move(lines);
  return n == lines_;
}

bool Browser::try_backward(StepPositions p) {
  StepInput s{key_length_, in_.rest_length, in_.index_file, list_, lowest_file_, lowest_list_, file_steps_, list_steps_};
  std::vector<Line> lines(static_cast<size_t>(lines_));
  int n = lines_;
  while (n > 0) {
    StepPositions before = p;
    StepResult e = StepToLowerKey(r_, s, p);
    last_from_file_ = e.from_file;
    last_from_list_ = e.from_list;
    if (!e.from_file && !e.from_list) break;
    if (!passes(e)) continue;
    lines[static_cast<size_t>(--n)] = make_line(e, before, p, false);
  }
  end_ = p;
  page_ = std::move(lines);
  return n == 0;
}

// With 20 entries and 8 lines, going on after entry 16 finds only 17 to 20; it then fills backward
// from the end and shows 13 to 20.
bool Browser::fill_forward(StepPositions p) {
  if (try_forward(p)) return false;
  StepPositions end{end_.file_position + 0.5f, end_.list_position + 0.5f};
  if (!try_backward(end)) try_forward({0, 0});  // fewer entries than lines: a short page from the start
  return true;
}

// Going back from entry 4 finds only 3 to 1, so the page is filled forward again from the start
// and shows 1 to 8.
bool Browser::fill_backward(StepPositions p) {
  if (try_backward(p)) return false;
  try_forward({end_.file_position - 0.5f, end_.list_position - 0.5f});
  if (filled() < lines_) try_forward({0, 0});
  return true;
}

int Browser::filled() const {
  int n = 0;
  for (const Line& l : page_)
    if (l.used) ++n;
  return n;
}

// After a page that ran into an end of the list the cursor stays on the entry it was on.
void Browser::place_after_turn(const std::string& held, int fallback) {
  // Keys ascend, so this ends on the last line with a key below the held one, where the cursor
  // goes if the held key is not on the page.
  int below = 0;
  for (int i = 1; i <= filled(); ++i) {
    const std::string& k = page_[static_cast<size_t>(i - 1)].key;
    if (k == held) {
      cursor_ = i;
      return;
    }
    if (k < held) below = i;
  }
  cursor_ = below > 0 ? below : std::min(fallback, std::max(filled(), 1));
}

int Browser::line_of(const Line& held) const {
  for (int i = 1; i <= filled(); ++i) {
    const Line& l = page_[static_cast<size_t>(i - 1)];
    // The same key may come from the file and from the list: the source tells them apart.
    if (l.key == held.key && l.pointer == held.pointer && l.from_file == held.from_file &&
        l.from_list == held.from_list)
      return i;
  }
  // 0 is no line number; step_line() reads it as an entry that has left the page.
  return 0;
}

// Down on the last line or Up on line 1: a new page, the cursor on the entry after (before) the one it
// was on, however the page was filled. At the last (first) entry itself page and cursor stay.
void Browser::step_line(bool down) {
  // A copy, as the fill below replaces page_. The rest of the paging state is kept too, for the
  // case where there is nowhere to go.
  const Line held = page_[static_cast<size_t>(cursor_ - 1)];
  const std::vector<Line> old_page = page_;
  const int old_cursor = cursor_;
  const bool old_file = last_from_file_, old_list = last_from_list_;
  const StepPositions old_end = end_;
  if (down)
    fill_forward(held.after);
  else
    fill_backward(held.before);
  const int i = line_of(held);
  if (i == 0 && filled() > 0) {
    // A full page after (before) it: the cursor on its first (last) line.
    cursor_ = down ? 1 : filled();
    return;
  }
  const int next = down ? i + 1 : i - 1;
  if (i != 0 && next >= 1 && next <= filled()) {
    cursor_ = next;
    return;
  }
  // The held entry was the last (first) one, so the whole state goes back, including the source
  // flags that run() may return.
  page_ = old_page;
  cursor_ = old_cursor;
  last_from_file_ = old_file;
  last_from_list_ = old_list;
  end_ = old_end;
}

// Fills the page from around the key. The key has to be padded to key_length_, because it is
// compared with padded keys.
void Browser::position_at(const std::string& key) {
  StepPositions p;
  if (file_steps_ > 0) {
    IndexSearchResult f =
        FindIndexEntry(r_, {key_length_, in_.rest_length, file_steps_, in_.index_file, key});
    // Record 1 is the index header, so the entry number is one less than the record number.
    int32_t e = f.found ? f.record_number - 1 : f.record_number;
    if (f.found) {
      // A shorter key than the index's may match several entries; the page starts at the first.
      const size_t len = static_cast<size_t>(key_length_ + in_.rest_length + 2);
      // Record e holds entry e - 1, so this looks at the entry before: with entry 7 found, record
      // 7 is entry 6, and e moves to 6 if that has the same key.
      while (e > 1) {
        std::string rec = r_.files().read(in_.index_file, e);
        if (rec.size() < len || rec.compare(0, static_cast<size_t>(key_length_), key) != 0) break;
        --e;
      }
    }
    p.file_position = static_cast<float>(e);
  }
  // Stops at the first equal key, or else keeps the last lower one. With keys 10, 20 and 30, a
  // search for 25 gives position 2.
  for (int k = 1; k <= list_steps_ && k <= static_cast<int>(list_->size()); ++k) {
    std::string ek = fit((*list_)[static_cast<size_t>(k - 1)].substr(0, static_cast<size_t>(key_length_)), key_length_);
    if (ek < key) {
      p.list_position = static_cast<float>(k);
    } else if (ek == key) {
      p.list_position = static_cast<float>(k);
      last_from_list_ = true;
      break;
    }
  }
  // A forward step gives the entry after its position, so one less makes the entry found the first
  // to come. The lower bound holds when nothing was found below the key.
  p.file_position = std::max(p.file_position - 1, 0.0f);
  p.list_position = std::max(p.list_position - 1, 0.0f);
  fill_forward(p);
}

// Goes to the last line whose start is not above the typed text: with A10, B20, B30 and C10, "B"
// lands on B30. The key must not be blank, since then each line would qualify.
void Browser::cursor_by_prefix(const std::string& key) {
  const size_t n = rtrim(key).size();
  const std::string t = key.substr(0, n);
  cursor_ = 1;
  for (int i = 1; i <= filled(); ++i)
    if (page_[static_cast<size_t>(i - 1)].key.substr(0, n) <= t) cursor_ = i;
}

// Tries the page on show first: an exact key, then a gap between two neighbours, where the cursor
// takes the upper one ("AC" between AB and AD goes to AB). Failing both, the page is filled anew,
// unless `positioned` says that was just done for this key.
void Browser::typed_key_search(const std::string& key, bool positioned) {
  const int n_lines = filled();
  for (int i = 1; i <= n_lines; ++i)
    if (page_[static_cast<size_t>(i - 1)].key == key) {
      cursor_ = i;
      return;
    }
  const size_t n = rtrim(key).size();
  const std::string t = key.substr(0, n);
  for (int i = 1; i < n_lines; ++i) {
    const std::string a = page_[static_cast<size_t>(i - 1)].key.substr(0, n);
    const std::string b = page_[static_cast<size_t>(i)].key.substr(0, n);
    if (t > a && t < b) {
      cursor_ = i;
      return;
    }
  }
  if (!positioned) position_at(key);
  cursor_by_prefix(key);
}

// Key and record pointer both have to agree, as one key can belong to two entries. With no first
// entry known or an empty page the answer is true, which keeps Up and Page Up from moving.
bool Browser::shows_first_match() const {
  if (!have_first_ || page_.empty() || !page_[0].used) return true;
  return page_[0].pointer == first_pointer_ && page_[0].key == fit(first_key_, key_length_);
}

void Browser::draw_page() {
  ContextBlock& cb = r_.cb;
  Screen& s = r_.scr();
  s.color(cb.colour_text, cb.colour_background);
  const std::string blank(static_cast<size_t>(std::max(width_ - 2, 0)), ' ');
  for (int i = 1; i <= lines_; ++i) {
    const int row = top_ + 2 + i;
    s.locate(row, left_ + 1);
    // Wiped before the test for a used line, so that rows of a shorter page do not keep the text
    // of the page before.
    s.print(blank);
    const Line& l = page_[static_cast<size_t>(i - 1)];
    if (!l.used) continue;
    s.locate(row, left_ + 1);
    s.print(std::string(1, i == cursor_ ? kCursorMark : ' '));
    s.locate(row, left_ + 4);
    s.print(printable(l.key));
    const int a_col = left_ + key_length_ + 5;
    const int b_col = a_col + in_.column_a_width + 1;
    const int c_col = b_col + in_.layout.column_b.display_width + 1;
    if (in_.file_a > 0) {
      s.locate(row, a_col);
      s.print(l.col_a);
    }
    if (in_.layout.column_b.file > 0) {
      s.locate(row, b_col);
      s.print(l.col_b);
    }
    if (in_.layout.column_c.file > 0) {
      s.locate(row, c_col);
      s.print(l.col_c);
    }
  }
}

// Needs a cursor on a used line, which run() makes sure of just before the call.
void Browser::copy_cursor_line(BrowseWindowOut& out) const {
  const Line& l = page_[static_cast<size_t>(cursor_ - 1)];
  out.key_text = l.key;
  out.file_position = l.shown.file_position;
  out.list_position = l.shown.list_position;
  out.record_pointer = l.pointer;
}

// The order is fixed: the count decides the lines, the lines decide the geometry, and the geometry
// decides which area to save before the frame is drawn over it.
BrowseWindowOut Browser::run() {
  ContextBlock& cb = r_.cb;
  Screen& s = r_.scr();
  BrowseWindowOut out;
  clamp();
  const std::string start_key = fit(in_.key_text, key_length_);
  out.key_text = start_key;
  out.file_position = (in_.file_position < 0 || in_.file_position > 999999) ? 0 : in_.file_position;
  out.list_position = (in_.list_position < 0 || in_.list_position > 999999) ? 0 : in_.list_position;

  int n = count_entries();
  // Up to twice the lines asked for, the window is fitted to show the whole list: with 8 lines, 12
  // entries get 12 lines, while 17 keep 8 and page. The cap then holds it to the screen.
  if (n <= 2 * lines_) lines_ = n;
  lines_ = std::min(lines_, kMaxLines);
  out.lines = lines_;
  // Too few lines for a window: nothing is drawn, and the caller gets the count in out.lines with
  // the start key and positions set above.
  if (lines_ < 4) {
    out.lines = n;
    out.top_row = in_.top_row;
    out.left_column = in_.left_column;
    return out;
  }
  geometry();
  out.top_row = top_;
  out.left_column = left_;

  const int saved_row = s.cursor_row(), saved_col = s.cursor_col();
  const int saved_background = cb.colour_background;
  std::string saved;
  SaveScreenArea(r_, top_, left_ - 1, top_ + height_ + 1, left_ + width_, saved);
  // This changes the shared block, so the returns from here on have to go through close(), which
  // puts the colour back along with the screen.
  cb.colour_background = 8;
  draw_frame();

  position_at(start_key);
  cursor_ = 1;
  // position_at() has just filled the page for this key, hence true: only the cursor is still to
  // be placed.
  if (!rtrim(start_key).empty()) typed_key_search(start_key, true);

  auto close = [&] {
    // Comes before the s.color() call below, which reads the colour from the block.
    cb.colour_background = saved_background;
    if (!saved.empty()) RestoreScreenArea(r_, top_, left_ - 1, saved);
    s.color(cb.colour_text, cb.colour_background);
    s.locate(saved_row, saved_col);
    s.show_cursor(false);
  };

  for (;;) {
    if (filled() == 0) {
      // Every entry went between the count and now (another station's shuffle): nothing to show.
      out.from_file = out.from_list = false;
      out.exit_key = cb.key_exit;
      close();
      return out;
    }
    // The test above makes the upper bound at least 1; std::clamp needs a range that is not
    // reversed.
    cursor_ = std::clamp(cursor_, 1, filled());
    draw_page();
    // Done before the key is read, so `out` already describes the cursor's line when a key ends
    // the browse.
    copy_cursor_line(out);
    s.color(cb.colour_text, cb.colour_background);
    EditFieldIn f;
    f.row = top_ + lines_ + 4;
    f.column = field_column_;
    f.length = key_length_;
    f.upper_case = in_.upper_case;
    f.numeric = in_.numeric;
    f.exit_mode = -1;
    f.display_width = key_length_;
    // The field starts with the cursor line's key, so that Enter without typing hands it back
    // unchanged and picks that line below.
    f.value = page_[static_cast<size_t>(cursor_ - 1)].key;
    EditFieldOut e = EditField(r_, f);
    const std::string key = fit(e.value, key_length_);
    const std::string& k = e.exit_key;
    out.exit_key = k;

    auto is = [&](const std::string& code) { return !code.empty() && k == code; };
    if (is(cb.key_exit) || is(cb.key_lookup)) {
      out.from_file = last_from_file_;
      out.from_list = last_from_list_;
      close();
      return out;
    }
    const int last = filled();
    // Both refer into page_, which a fill replaces. Their positions are passed by value, and
    // neither is used after the fill.
    const Line& first_line = page_[0];
    const Line& last_line = page_[static_cast<size_t>(last - 1)];
    if (is(cb.key_up)) {
      if (cursor_ > 1) {
        --cursor_;
      } else if (!shows_first_match()) {
        step_line(false);
      }
    } else if (is(cb.key_down)) {
      if (cursor_ < last)
        ++cursor_;
      else
        step_line(true);
    } else if (is(cb.key_page_up)) {
      // A full page puts the cursor on its last line, next to where the user came from. If the
      // page had to turn at the start, the cursor looks for the field's key instead.
      if (!shows_first_match()) {
        if (fill_backward(first_line.before))
          place_after_turn(key, lines_);
        else
          cursor_ = lines_;
      }
    } else if (is(cb.key_page_down)) {
      if (fill_forward(last_line.after))
        place_after_turn(key, 1);
      else
        cursor_ = 1;
    } else if (is(cb.key_first_field)) {
      fill_forward({0, 0});
      cursor_ = 1;
    } else if (is(cb.key_last_field)) {
      // Half a place past the last entry, so that the first step down in key gives that entry
      // itself and not the one before it.
      fill_backward({index_limit_ + 0.5f, list_limit_ + 0.5f});
      cursor_ = filled();
    } else {
      const std::string typed = rtrim(key);
      // Where the caller allows an empty answer, it comes back with no source, zero positions and
      // no record pointer, although copy_cursor_line() had filled them in.
      if (typed.empty() && in_.empty_answer != 0) {
        out.from_file = out.from_list = false;
        out.file_position = out.list_position = 0;
        out.record_pointer = 0;
        out.key_text = key;
        close();
        return out;
      }
      const Line& cur = page_[static_cast<size_t>(cursor_ - 1)];
      // Only text equal to the cursor line's key picks the entry. Other text just moves the
      // cursor, and since the field then shows the new line's key, another Enter picks it.
      if (!typed.empty() && typed == rtrim(cur.key)) {
        out.from_file = cur.from_file;
        out.from_list = cur.from_list;
        close();
        return out;
      }
      if (!typed.empty()) typed_key_search(key, false);
    }
  }
}

}  // namespace

// A new Browser for each call, so no page, cursor or record carries over from one window to the
// next.
BrowseWindowOut BrowseWindow(Run& r, const BrowseWindowIn& in) {
  Browser b(r, in);
  return b.run();
}

}  // namespace cvx
