// Files on the shared drive: random-access files opened shared or exclusive, whole-file locks that
// exclude other stations, delete, rename and existence tests. Paths here are host paths; PathMap
// turns the system's own names ("F:\DATA\INDEX.RND") into them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace cvx {

enum class FsStatus {
  Ok,
  InUse,         // held or locked by another station
  NotFound,      // no such file
  PathNotFound,  // no such directory
  DiskFull,
  BadName,
  Io,            // any other device fault
  NotReady,      // printer port not ready
};

const char* to_string(FsStatus s);

enum class Share { Shared, Exclusive };

class File {
 public:
  virtual ~File() = default;
  // Reads up to n bytes at off; *got is less than n at the end of the file.
  virtual FsStatus read(uint64_t off, void* buf, size_t n, size_t* got) = 0;
  // Refused with InUse while another station holds the whole-file lock.
  virtual FsStatus write(uint64_t off, const void* buf, size_t n) = 0;
  virtual FsStatus size(uint64_t* out) = 0;
  virtual FsStatus truncate(uint64_t n) = 0;
  virtual FsStatus sync() = 0;
  // Whole-file lock; never waits: InUse when another station holds it.
  virtual FsStatus lock() = 0;
  virtual FsStatus unlock() = 0;
  virtual bool locked() const = 0;
  virtual const std::string& path() const = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens (and with create, makes when missing) the file. A shared open fails with InUse while
  // another station has the file open exclusive; an exclusive open while anyone has it open.
  virtual FsStatus open(const std::string& path, Share share, bool create, std::unique_ptr<File>* out) = 0;
  virtual FsStatus remove(const std::string& path) = 0;
  // Replaces `to` atomically when it exists.
  virtual FsStatus rename(const std::string& from, const std::string& to) = 0;
  virtual bool exists(const std::string& path) = 0;
  // Flushes a directory entry change (after a rename) to disk.
  virtual FsStatus sync_dir(const std::string& dir) = 0;
};

// The real one: POSIX files with open-file-description locks.
std::unique_ptr<FileSystem> make_posix_file_system();

}  // namespace cvx
