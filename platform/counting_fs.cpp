/*
 * Wraps each opened file in a File that adds to a counter and then forwards the call, so calls the
 * base refuses are counted too. The wrapper holds a reference into by_file, which ties an open
 * file to the file system that opened it.
 */
#include "platform/counting_fs.h"

namespace cvx {
namespace {

class CountingFile : public File {
 public:
  CountingFile(std::unique_ptr<File> base, FileCounts& c) : base_(std::move(base)), c_(c) {}

  FsStatus read(uint64_t off, void* buf, size_t n, size_t* got) override {
    ++c_.reads;
    return base_->read(off, buf, n, got);
  }
  FsStatus write(uint64_t off, const void* buf, size_t n) override {
    ++c_.writes;
    return base_->write(off, buf, n);
  }
  FsStatus size(uint64_t* out) override { return base_->size(out); }
  FsStatus truncate(uint64_t n) override { return base_->truncate(n); }
  FsStatus sync() override { return base_->sync(); }
  FsStatus lock() override {
    ++c_.locks;
    return base_->lock();
  }
  FsStatus unlock() override { return base_->unlock(); }
  bool locked() const override { return base_->locked(); }
  const std::string& path() const override { return base_->path(); }

 private:
  std::unique_ptr<File> base_;
  FileCounts& c_;
};

}  // namespace

FsStatus CountingFileSystem::open(const std::string& path, Share share, bool create, std::unique_ptr<File>* out) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the key. Files
  // of one name in two directories share an entry.
  FileCounts& c = by_file[path.substr(path.rfind('/') + 1)];
  ++c.opens;
  std::unique_ptr<File> f;
  FsStatus s = base_.open(path, share, create, &f);
  if (s == FsStatus::Ok) *out = std::make_unique<CountingFile>(std::move(f), c);
  return s;
}

void CountingFileSystem::clear() {
  // Resets in place; erasing would leave open files with dangling references.
  for (auto& [name, c] : by_file) c = FileCounts{};
}

FileCounts CountingFileSystem::total() const {
  FileCounts t;
  for (const auto& [name, c] : by_file) {
    t.reads += c.reads;
    t.writes += c.writes;
    t.locks += c.locks;
    t.opens += c.opens;
  }
  return t;
}

}  // namespace cvx
