// A FileSystem that counts what reaches a base file system, per file name (without its directory),
// for benchmarks and tests that report how many record reads, writes and locks an operation takes.
//
//   CountingStation st;                 // a test station whose fs() counts
//   ...
//   st.counting.by_file["INDEX.RND"].reads; st.counting.total().writes; st.counting.clear();
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/test_station.h"

namespace cvx {

struct FileCounts {
  int64_t reads = 0, writes = 0, locks = 0;
  int64_t opens = 0;  // every attempt, refused ones too
};

class CountingFileSystem : public FileSystem {
 public:
  // base must outlive this and every file opened through it.
  explicit CountingFileSystem(FileSystem& base) : base_(base) {}

  FsStatus open(const std::string& path, Share share, bool create, std::unique_ptr<File>* out) override;
  FsStatus remove(const std::string& path) override { return base_.remove(path); }
  FsStatus rename(const std::string& from, const std::string& to) override { return base_.rename(from, to); }
  bool exists(const std::string& path) override { return base_.exists(path); }
  FsStatus sync_dir(const std::string& dir) override { return base_.sync_dir(dir); }

  // Zeroes the counts; files already open go on counting into the same entries.
  void clear();
  FileCounts total() const;

  // Map nodes stay put, so open files keep their counters.
  std::map<std::string, FileCounts> by_file;

 private:
  FileSystem& base_;
};

// A test station whose file system is the counting one over the real one.
struct CountingStation : TestStation {
  CountingStation() : counting(*real) { fs_ = &counting; }
  std::unique_ptr<FileSystem> real = make_posix_file_system();
  CountingFileSystem counting;
};

}  // namespace cvx
