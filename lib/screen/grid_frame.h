// The title bar and framed column grid of the item display's list screens: labels spread over row
// 1, a frame of one column per heading centred on the screen, headings in the bar colours.
#pragma once

#include <string>
#include <vector>

namespace cvx {

class Run;

struct GridFrameIn {
  int top_row = 0;    // the frame's top border
  int body_rows = 0;  // rows between the heading separator and the bottom border
  std::vector<std::string> labels;
  std::vector<std::string> headings;
  std::vector<int> widths;  // one per heading
};

// Draws on a cleared screen. Returns, for each label, the column where its value goes: the label's
// start (its leading blank) + its characters before the first pair of blanks + 2.
std::vector<int> DrawGridFrame(Run& r, const GridFrameIn& in);

// A heading in a cell of `width`: letter-spaced first when shorter than half the width, then
// centred (the left margin rounded half to even).
std::string GridHeadingCell(const std::string& heading, int width);

}  // namespace cvx
