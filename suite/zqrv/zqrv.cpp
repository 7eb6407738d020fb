/*
 * Reads the report file whole, splits it into lines and lets the user scroll through them in a
 * window of 22 rows by 80 columns. run_zqrv passes the bytes from read_report through split_report
 * to a Viewer, whose run method draws, reads a key and moves until Esc. With no readable report it
 * shows a message instead; both ways end in the chain to the calling program.
 */
#include "suite/zqrv/zqrv.h"

#include <algorithm>
#include <memory>

#include "lib/common.h"
#include "lib/frame/frame.h"
#include "lib/base/messages.h"
#include "lib/frame/program_registry.h"
#include "lib/base/run.h"

namespace cvx {

CVX_PROGRAM("ZQRV", run_zqrv);

namespace {

constexpr int kTopRow = 2;
constexpr int kBodyRows = 22;  // rows 2 to 23
constexpr int kStepColumns = 10;

// Lengthens only; a line already longer than n is left as it is.
void pad_to(std::string& line, size_t n) {
  if (line.size() < n) line.resize(n, ' ');
}

// The whole file; false when there is none to read.
bool read_report(Station& st, std::string* bytes) {
  const std::string path = st.host_path("SCREEN.REP");
  if (path.empty() || !st.fs().exists(path)) return false;
  std::unique_ptr<File> f;
  if (st.fs().open(path, Share::Shared, false, &f) != FsStatus::Ok) return false;
  uint64_t size = 0;
  if (f->size(&size) != FsStatus::Ok) return false;
  bytes->resize(size);
  size_t got = 0;
  if (f->read(0, bytes->data(), bytes->size(), &got) != FsStatus::Ok) return false;
  // Cut to what was really read, which can be less than the size asked for before.
  bytes->resize(got);
  return true;
}

// top_ and left_ count from 0 and name the first line and column shown; run clamps them after each
// key, and draw relies on that.
class Viewer {
 public:
  Viewer(Run& r, std::vector<std::string> lines) : r_(r), s_(r.scr()), cb_(r.cb), lines_(std::move(lines)) {
    for (const auto& l : lines_) width_ = std::max(width_, static_cast<int>(l.size()));
  }

  void run() {
    start_screen(r_, false);
    for (;;) {
      draw();
      const std::string k = r_.kb().read_key();
      if (k == cb_.key_exit || k == key::kEsc) return;
      const int last_top = std::max(0, static_cast<int>(lines_.size()) - kBodyRows);
      const int last_left = std::max(0, width_ - 80);
      // The moves may overshoot either end; the clamps after them bring the position back.
      if (k == cb_.key_up) top_ -= 1;
      else if (k == cb_.key_down || k == key::kEnter) top_ += 1;
      else if (k == cb_.key_page_up) top_ -= kBodyRows;
      else if (k == cb_.key_page_down || k == " ") top_ += kBodyRows;
      else if (k == cb_.key_first_field) top_ = 0, left_ = 0;
      else if (k == cb_.key_last_field) top_ = last_top;
      else if (k == cb_.key_left) left_ -= kStepColumns;
      else if (k == cb_.key_right) left_ += kStepColumns;
      top_ = std::clamp(top_, 0, last_top);
      left_ = std::clamp(left_, 0, last_left);
    }
  }

 private:
  void draw() {
    s_.color(cb_.colour_bar_fg, cb_.colour_bar_bg);
    s_.locate(1, 1);
    std::string head = " Screen Report";
    const int shown_to = std::min(static_cast<int>(lines_.size()), top_ + kBodyRows);
    // Shown counting from 1, except that an empty report reads 0-0 of 0.
    std::string pos = "Lines " + std::to_string(lines_.empty() ? 0 : top_ + 1) + "-" + std::to_string(shown_to) +
                      " of " + std::to_string(lines_.size()) + "  Column " + std::to_string(left_ + 1) + " ";
    pad_to(head, 80 - pos.size());
    s_.print(head + pos);

    s_.color(cb_.colour_text, cb_.colour_background);
    for (int i = 0; i < kBodyRows; ++i) {
      const size_t n = static_cast<size_t>(top_ + i);
      std::string text;
      // substr throws when the start lies past the end, so a line that ends left of the window is
      // shown blank.
      if (n < lines_.size() && static_cast<size_t>(left_) < lines_[n].size()) text = lines_[n].substr(left_, 80);
      // Full width, so that nothing of the previous drawing stays behind.
      pad_to(text, 80);
      s_.locate(kTopRow + i, 1);
      s_.print(text);
    }
    s_.color(cb_.colour_bar_fg, cb_.colour_bar_bg);
    std::string help = " Arrows, <PgUp>, <PgDn>, <Home>, <End> move the report; <Esc> returns.";
    pad_to(help, 80);
    s_.locate(24, 1);
    s_.print(help);
    s_.color(cb_.colour_text, cb_.colour_background);
  }

  Run& r_;
  Screen& s_;
  ContextBlock& cb_;
  std::vector<std::string> lines_;
  int width_ = 0;
  int top_ = 0;
  int left_ = 0;
};

}  // namespace

std::vector<std::string> split_report(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string cur;
  // Set by a character of text or a tab, even when cur alone could not tell; it decides whether a
  // last line without a line end is kept.
  bool open = false;  // a line has begun
  auto end_line = [&] {
    lines.push_back(cur);
    cur.clear();
    open = false;
  };
  for (char c : bytes) {
    if (c == '\x1a') break;
    if (c == '\r') continue;
    if (c == '\n' || c == '\f') {
      end_line();
      continue;
    }
    open = true;
    if (c == '\t') {
      // Puts in at least one blank: after one character a tab adds 7, after eight it adds 8.
      do cur.push_back(' ');
      while (cur.size() % 8 != 0);
    } else {
      cur.push_back(c);
    }
    // Cut as the line grows, so a very long line does not pile up in memory.
    if (cur.size() > static_cast<size_t>(kReportWidth)) cur.resize(kReportWidth);
  }
  if (open) end_line();
  return lines;
}

void run_zqrv(ContextBlock& cb, Station& st) {
  Run r(cb, st, "ZQRV");
  std::string bytes;
  if (read_report(st, &bytes)) {
    Viewer(r, split_report(bytes)).run();
  } else {
    start_screen(r, false);
    ShowMessageAndWait(r, "There is no screen report to show.", 12, cb.colour_message);
  }
  r.scr().color(cb.colour_foreground, cb.colour_background);
  r.scr().locate(24, 1);
  r.scr().print(std::string(79, ' '));
  std::string back = cb.return_program;
  while (!back.empty() && back.back() == ' ') back.pop_back();
  show_leaving_message(r, "Returning");
  // An empty name falls back to MENU. chain_to adds the suffix and does not come back, while
  // return_program already holds a full file name such as ZQREX and goes to chain_to_file.
  if (back.empty()) chain_to(r, "MENU");
  chain_to_file(r, back);
}

}  // namespace cvx
