// The line in hand: before the first write of a posting line, every record the line will write is
// kept, with its state before and after, in a small file of the shared data directory, one per
// station (ZQTXLN01.RND, ZQTXLN02.RND, ...), locked by its station for as long as ZQTX runs. A
// station that stops (a kill, a full disk, the answer "N" to a file in use) leaves its file
// unlocked with the line in it; the next ZQTX that starts, or that finds a file's count or a pointer
// out of step during a save, finishes that line from the file, or, where another station has changed
// those records since, leaves them and tells the user which line was interrupted and what is missing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cvx {

class File;
class Run;

namespace zqtx {

// The files a line writes; their numbers in the save.
enum class LineFile : char { Items = 'I', Sales = 'S', History = 'B', Serial = 'N' };

// One write, in the order the line makes them. A header names the count before and after; an
// appended record is whole or not yet in the file; a record in place, an item (its posting fields)
// and a chain link are told apart by their bytes before and after.
enum class WriteKind : char { Header = 'H', Appended = 'A', InPlace = 'P', Item = 'T', Link = 'L' };
struct PlannedWrite {
  WriteKind kind = WriteKind::InPlace;
  LineFile file = LineFile::Items;
  int32_t record = 0;
  std::string before, after;
};

struct LineInHand {
  int line = 0, line_count = 0, movement_type = 0;
  std::string code, division;  // 12 and 2 characters
  std::string year_code;       // the INSALE file the line writes
  std::vector<PlannedWrite> writes;
};

// Bytes of the item record that a posting owns: the layers, on order, the sales pointers, the
// history chain heads and the serial chain's head.
bool SamePostingFields(const std::string& a, const std::string& b);
void CopyPostingFields(const std::string& from, std::string& to);

// File numbers a recovery opens for the sales and history files it finishes; INVENTOR stays on the
// program's own number.
struct RecoveryFiles {
  int inventory_file = 4;
  int sales_file = 7;
  int history_file = 8;
  int serial_file = 9;
};

// This station's line file, taken at start-up.
class LineJournal {
 public:
  // Finishes the lines other stations left (the messages go to notes()), then takes the first free
  // line file.
  LineJournal(Run& r, const RecoveryFiles& files);
  ~LineJournal();
  LineJournal(const LineJournal&) = delete;
  LineJournal& operator=(const LineJournal&) = delete;

  // Before the line's first write.
  void begin(const LineInHand& line);
  // After its last: the line is whole (and with it every line before it).
  void done();
  // The save is over: nothing in hand.
  void clear();

  const std::vector<std::string>& notes() const { return notes_; }

 private:
  void put(uint64_t off, const std::string& bytes);
  Run& r_;
  std::unique_ptr<File> file_;
  std::vector<std::string> notes_;
};

// Finishes the lines in hand of every station that stopped (its line file unlocked and not clean),
// taking the files' locks itself (call it holding none), and returns what the user must be told.
std::vector<std::string> FinishAbandonedLines(Run& r, const RecoveryFiles& files);

// Shows each note on row 20 with the press-space wait.
void ShowNotes(Run& r, const std::vector<std::string>& notes);

}  // namespace zqtx
}  // namespace cvx
