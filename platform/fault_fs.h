// A FileSystem that fails on purpose: it passes everything to a base file system, except the
// operations that match a planted fault, which fail with the chosen status without touching the
// base. For driving error paths in tests (a file in use, a full disk, a device fault).
//
//   FaultFileSystem fs(base);
//   fs.fail(FsOp::Write, "INVENTOR", FsStatus::DiskFull);      // the next write to INVENTOR*
//   fs.fail(FsOp::Lock, "INBKET", FsStatus::InUse, 3);          // the next three locks
//   fs.fail(FsOp::Open, "", FsStatus::Io, FaultFileSystem::kAlways);
//   fs.stop_before_write(5);   // the process ends (_exit) just before its fifth write: a kill
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace cvx {

enum class FsOp { Any, Open, Read, Write, Size, Truncate, Sync, Lock, Unlock, Remove, Rename, SyncDir };

class FaultFileSystem : public FileSystem {
 public:
  static constexpr int kAlways = -1;

  // base must outlive this and every file opened through it.
  explicit FaultFileSystem(FileSystem& base);
  ~FaultFileSystem() override;

  // The next `count` operations of kind op (Any: every kind) on a path containing path_part
  // (empty: any path) fail with status; kAlways: until clear(). A rename matches on either name.
  // Faults are matched in the order planted.
  void fail(FsOp op, const std::string& path_part, FsStatus status, int count = 1);
  // Lets `skip` matching operations through before the fault starts.
  void fail_after(int skip, FsOp op, const std::string& path_part, FsStatus status, int count = 1);
  void clear();

  // Ends the process with _exit(kStopExitCode) just before the k-th write (counted from now, 1 for
  // the next) to a path containing path_part: nothing after it runs, no destructor, no handler,
  // as when the process is killed. For a child process of a test; 0 turns it off.
  static constexpr int kStopExitCode = 86;
  void stop_before_write(int k, const std::string& path_part = "");
  // Writes let through so far (every path), for finding how many writes a piece of work makes.
  int writes() const;

  // Failures produced so far, and those still planted (kAlways counts as one).
  int injected() const;
  int pending() const;

  FsStatus open(const std::string& path, Share share, bool create, std::unique_ptr<File>* out) override;
  FsStatus remove(const std::string& path) override;
  FsStatus rename(const std::string& from, const std::string& to) override;
  bool exists(const std::string& path) override;
  FsStatus sync_dir(const std::string& dir) override;

  struct State;

 private:
  FileSystem& base_;
  std::shared_ptr<State> state_;
};

}  // namespace cvx
