// Record files: fixed-length records by number in files of the data directory, opened under file
// numbers 1-49 and 99. (Placeholder until the record-file layer lands.)
#pragma once

namespace cvx {

class Run;

class FileTable {
 public:
  explicit FileTable(Run& r) : r_(r) {}

 private:
  [[maybe_unused]] Run& r_;
};

}  // namespace cvx
