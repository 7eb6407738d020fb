/*
 * Checks a list of planted faults before passing an operation to the base file system; a match
 * returns its status and the base is not called. The file system and the files it opened share one
 * State, so a fault planted after an open still reaches that file, and the counters cover them
 * all. A write goes through the fault check, then the stop countdown, then the count, then the
 * base. Existence tests, locked() and path() skip the list.
 */
#include "platform/fault_fs.h"

#include <unistd.h>

namespace cvx {

// Held by shared_ptr, so an open file keeps it alive even when the FaultFileSystem object is gone.
struct FaultFileSystem::State {
  struct Fault {
    FsOp op;
    std::string part;
    FsStatus status;
    int skip;
    int count;  // kAlways: no end
  };
  std::vector<Fault> faults;
  int injected = 0;
  int writes = 0;
  int stop_at = 0;  // 0: no stop
  std::string stop_part;

  void before_write(const std::string& path) {
    // The order of the tests matters: the countdown moves only for a matching path, and not once
    // it is at 0. With stop_at 2 the first matching write lowers it to 1 and goes on, the second
    // brings it to 0 and ends the process.
    if (stop_at > 0 && (stop_part.empty() || path.find(stop_part) != std::string::npos) && --stop_at == 0)
      _exit(kStopExitCode);
  }

  // The planted status for this operation, or Ok.
  FsStatus check(FsOp op, const std::string& path, const std::string* other = nullptr) {
    // The first matching fault with no skips left decides. One that is still skipping uses up a
    // skip and the search goes on, so a later fault can fail the same operation.
    for (size_t i = 0; i < faults.size(); ++i) {
      Fault& f = faults[i];
      if (f.op != FsOp::Any && f.op != op) continue;
      bool hit = f.part.empty() || path.find(f.part) != std::string::npos ||
                 (other && other->find(f.part) != std::string::npos);
      if (!hit) continue;
      if (f.skip > 0) {
        --f.skip;
        continue;
      }
      // Copied first, because the erase below leaves f dangling. For kAlways the decrement is not
      // reached, so such a fault stays until clear().
      FsStatus s = f.status;
      if (f.count != kAlways && --f.count == 0) faults.erase(faults.begin() + static_cast<long>(i));
      ++injected;
      return s;
    }
    return FsStatus::Ok;
  }
};

namespace {

class FaultFile : public File {
 public:
  FaultFile(std::unique_ptr<File> base, std::shared_ptr<FaultFileSystem::State> st)
      : base_(std::move(base)), st_(std::move(st)) {}

  FsStatus read(uint64_t off, void* buf, size_t n, size_t* got) override {
    // A failed read also reports zero bytes, so the caller finds no old value in *got.
    if (FsStatus s = st_->check(FsOp::Read, path()); s != FsStatus::Ok) {
      *got = 0;
      return s;
    }
    return base_->read(off, buf, n, got);
  }
  FsStatus write(uint64_t off, const void* buf, size_t n) override {
    if (FsStatus s = st_->check(FsOp::Write, path()); s != FsStatus::Ok) return s;
    // Comes after the fault check, so a write that a fault refuses counts neither towards the stop
    // nor in writes().
    st_->before_write(path());
    ++st_->writes;
    return base_->write(off, buf, n);
  }
  FsStatus size(uint64_t* out) override {
    if (FsStatus s = st_->check(FsOp::Size, path()); s != FsStatus::Ok) return s;
    return base_->size(out);
  }
  FsStatus truncate(uint64_t n) override {
    if (FsStatus s = st_->check(FsOp::Truncate, path()); s != FsStatus::Ok) return s;
    return base_->truncate(n);
  }
  FsStatus sync() override {
    if (FsStatus s = st_->check(FsOp::Sync, path()); s != FsStatus::Ok) return s;
    return base_->sync();
  }
  FsStatus lock() override {
    if (FsStatus s = st_->check(FsOp::Lock, path()); s != FsStatus::Ok) return s;
    return base_->lock();
  }
  FsStatus unlock() override {
    if (FsStatus s = st_->check(FsOp::Unlock, path()); s != FsStatus::Ok) return s;
    return base_->unlock();
  }
  bool locked() const override { return base_->locked(); }
  const std::string& path() const override { return base_->path(); }

 private:
  std::unique_ptr<File> base_;
  std::shared_ptr<FaultFileSystem::State> st_;
};

}  // namespace

FaultFileSystem::FaultFileSystem(FileSystem& base) : base_(base), state_(std::make_shared<State>()) {}
FaultFileSystem::~FaultFileSystem() = default;

void FaultFileSystem::fail(FsOp op, const std::string& path_part, FsStatus status, int count) {
  fail_after(0, op, path_part, status, count);
}

void FaultFileSystem::fail_after(int skip, FsOp op, const std::string& path_part, FsStatus status, int count) {
  // A count of 0 or below kAlways plants nothing; a negative skip is taken as 0.
  if (count == 0 || count < kAlways) return;
  state_->faults.push_back({op, path_part, status, skip < 0 ? 0 : skip, count});
}

// Drops the planted faults only: injected(), writes() and a pending stop keep their values.
void FaultFileSystem::clear() { state_->faults.clear(); }

int FaultFileSystem::injected() const { return state_->injected; }

void FaultFileSystem::stop_before_write(int k, const std::string& path_part) {
  // Replaces an earlier stop, countdown and path both.
  state_->stop_at = k < 0 ? 0 : k;
  state_->stop_part = path_part;
}

int FaultFileSystem::writes() const { return state_->writes; }

int FaultFileSystem::pending() const {
  int n = 0;
  // Two failures left on one fault plus one kAlways fault give 3; skips still to come are not
  // included.
  for (const auto& f : state_->faults) n += f.count == kAlways ? 1 : f.count;
  return n;
}

FsStatus FaultFileSystem::open(const std::string& path, Share share, bool create, std::unique_ptr<File>* out) {
  // Checked before the base is asked, so a failed open with create makes no file.
  if (FsStatus s = state_->check(FsOp::Open, path); s != FsStatus::Ok) return s;
  std::unique_ptr<File> f;
  FsStatus s = base_.open(path, share, create, &f);
  if (s != FsStatus::Ok) return s;
  *out = std::make_unique<FaultFile>(std::move(f), state_);
  return FsStatus::Ok;
}

FsStatus FaultFileSystem::remove(const std::string& path) {
  if (FsStatus s = state_->check(FsOp::Remove, path); s != FsStatus::Ok) return s;
  return base_.remove(path);
}

FsStatus FaultFileSystem::rename(const std::string& from, const std::string& to) {
  // Both names go into one check, so a fault that matches both is used up once.
  if (FsStatus s = state_->check(FsOp::Rename, from, &to); s != FsStatus::Ok) return s;
  return base_.rename(from, to);
}

bool FaultFileSystem::exists(const std::string& path) { return base_.exists(path); }

FsStatus FaultFileSystem::sync_dir(const std::string& dir) {
  if (FsStatus s = state_->check(FsOp::SyncDir, dir); s != FsStatus::Ok) return s;
  return base_.sync_dir(dir);
}

}  // namespace cvx
