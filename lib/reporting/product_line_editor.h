// The product line file's maintenance: the editor's line table, the paged grid editor, saving the
// lines, the "Product Lines" report, and the grid heading routine the editor draws its frame with.
#pragma once

#include <string>
#include <vector>

namespace cvx {

class Run;

constexpr int kMaxProductLines = 168;
constexpr int kProductLineFileNumber = 7;
constexpr int kLinesPerPage = 17;
constexpr int kMaxProductLinePages = 10;

// The editor's lines in file order, each the code followed by the description (33 characters; a
// line inserted and never filled in is empty), and the count the table was loaded or saved with.
struct ProductLineTable {
  std::vector<std::string> lines;
  int loaded_count = 0;
};

// Opens INPRLINE shared under the file number (33-byte records).
void OpenProductLineFile(Run& r, int file = kProductLineFileNumber);
// Records 2 .. count + 1 of the open file as they stand, at most 168; nothing is skipped.
ProductLineTable LoadProductLineTable(Run& r, int file = kProductLineFileNumber);

// The paged grid editor over the table. Returns when the user confirmed the entries after the exit
// key, or moved past the last row of the last page.
void EditProductLineGrid(Run& r, ProductLineTable& t);

// Writes the table to the open file: lines with a blank code dropped, the count rewritten behind
// the header's other bytes, the records freed since loading blanked; the file is opened again.
void SaveProductLines(Run& r, ProductLineTable& t, int file = kProductLineFileNumber);

// The "Product Lines" report of the open file, through the printer selection.
void PrintProductLineReport(Run& r, int file = kProductLineFileNumber);

// The whole maintenance entry: load, edit, confirm, save, the optional report; the file is closed.
void EditProductLines(Run& r);

// The status bar on the current row (labels written from column left + 1; a label of "+" only is
// an empty slot) and the framed column headings from top_row: top border, headings, separator,
// body_rows empty rows and the bottom border, from column left + 1. value_columns gets, per label,
// the column its value is to be written at.
void DrawGridHeadings(Run& r, int top_row, int body_rows, const std::vector<std::string>& labels,
                      const std::vector<std::string>& headings, const std::vector<int>& widths,
                      std::vector<int>& value_columns, int left);

}  // namespace cvx
