// POSIX files with open-file-description locks. OFD locks belong to the open file, not to the
// process, so closing another descriptor of the same file does not drop them, and two opens in one
// process exclude each other exactly as two stations do. No lock ever waits.
//
// Three one-byte ranges far past any data carry the share mode and the whole-file lock:
//   kShareByte  read-locked by every shared open, write-locked by an exclusive open;
//   kLockByte   write-locked by the holder of the whole-file lock; a writer that does not hold it
//               read-locks it for the length of its write, so writes and locks exclude each other
//               (not on a file opened exclusively: no other station can have it open).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace cvx {

const char* to_string(FsStatus s) {
  switch (s) {
    case FsStatus::Ok: return "ok";
    case FsStatus::InUse: return "file in use";
    case FsStatus::NotFound: return "file not found";
    case FsStatus::PathNotFound: return "path not found";
    case FsStatus::DiskFull: return "disk full";
    case FsStatus::BadName: return "bad file name";
    case FsStatus::Io: return "device I/O error";
    case FsStatus::NotReady: return "printer not ready";
  }
  return "?";
}

namespace {

constexpr off_t kShareByte = 0x7000000000000000LL;
constexpr off_t kLockByte = kShareByte + 1;

FsStatus from_errno(int e) {
  switch (e) {
    case EAGAIN:
    case EACCES:
    case EBUSY: return FsStatus::InUse;
    case ENOENT: return FsStatus::NotFound;
    case ENOTDIR: return FsStatus::PathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FsStatus::DiskFull;
    case ENAMETOOLONG:
    case EINVAL:
    case EISDIR: return FsStatus::BadName;
    default: return FsStatus::Io;
  }
}

bool ofd_lock(int fd, short type, off_t start) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = 1;
  fl.l_pid = 0;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

class PosixFile : public File {
 public:
  PosixFile(int fd, std::string path, Share share) : fd_(fd), path_(std::move(path)), share_(share) {}
  ~PosixFile() override { ::close(fd_); }

  FsStatus read(uint64_t off, void* buf, size_t n, size_t* got) override {
    size_t done = 0;
    while (done < n) {
      ssize_t r = ::pread(fd_, static_cast<char*>(buf) + done, n - done, static_cast<off_t>(off + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        *got = done;
        return from_errno(errno);
      }
      if (r == 0) break;
      done += static_cast<size_t>(r);
    }
    *got = done;
    return FsStatus::Ok;
  }

  FsStatus write(uint64_t off, const void* buf, size_t n) override {
    const bool guard = needs_guard();
    if (guard && !ofd_lock(fd_, F_RDLCK, kLockByte)) return FsStatus::InUse;
    FsStatus st = FsStatus::Ok;
    size_t done = 0;
    while (done < n) {
      ssize_t w = ::pwrite(fd_, static_cast<const char*>(buf) + done, n - done, static_cast<off_t>(off + done));
      if (w < 0) {
        if (errno == EINTR) continue;
        st = from_errno(errno);
        if (st == FsStatus::InUse) st = FsStatus::Io;
        break;
      }
      done += static_cast<size_t>(w);
    }
    if (st != FsStatus::Ok && done > 0) cut_torn_tail(off, done);
    if (guard) ofd_lock(fd_, F_UNLCK, kLockByte);
    return st;
  }

  FsStatus size(uint64_t* out) override {
    struct stat sb {};
    if (fstat(fd_, &sb) != 0) return from_errno(errno);
    *out = static_cast<uint64_t>(sb.st_size);
    return FsStatus::Ok;
  }

  FsStatus truncate(uint64_t n) override {
    const bool guard = needs_guard();
    if (guard && !ofd_lock(fd_, F_RDLCK, kLockByte)) return FsStatus::InUse;
    int r = ::ftruncate(fd_, static_cast<off_t>(n));
    int e = errno;
    if (guard) ofd_lock(fd_, F_UNLCK, kLockByte);
    return r == 0 ? FsStatus::Ok : from_errno(e);
  }

  FsStatus sync() override { return ::fsync(fd_) == 0 ? FsStatus::Ok : from_errno(errno); }

  FsStatus lock() override {
    if (locked_) return FsStatus::Ok;
    if (!ofd_lock(fd_, F_WRLCK, kLockByte)) return FsStatus::InUse;
    locked_ = true;
    return FsStatus::Ok;
  }

  FsStatus unlock() override {
    if (!locked_) return FsStatus::Ok;
    ofd_lock(fd_, F_UNLCK, kLockByte);
    locked_ = false;
    return FsStatus::Ok;
  }

  bool locked() const override { return locked_; }
  const std::string& path() const override { return path_; }

 private:
  // A write outside the whole-file lock is fenced so that it cannot fall inside another station's
  // lock; a file opened exclusively has no other station to fence off.
  bool needs_guard() const { return !locked_ && share_ != Share::Exclusive; }

  // A write that ran out of room part way (a full disk, a file-size limit) and left the file
  // ending inside what it wrote has grown the file by a partial record: the file is cut back to
  // where the write began, so that no reader meets half a record. The file's old length is not
  // known without a call per write; a write that extended the file began at its end (the record
  // files grow one record after the last), and one that ended inside the file left it as long as
  // it was. Only the failing path pays the fstat.
  void cut_torn_tail(uint64_t off, size_t done) {
    struct stat sb {};
    if (fstat(fd_, &sb) == 0 && static_cast<uint64_t>(sb.st_size) == off + done)
      static_cast<void>(::ftruncate(fd_, static_cast<off_t>(off)));
  }

  int fd_;
  std::string path_;
  Share share_;
  bool locked_ = false;
};

// Whether path still names the open file `open_file` describes: Ok when it does, NotFound when it
// names another file or none, any other status when it cannot be told.
FsStatus names_file(const std::string& path, const struct stat& open_file) {
  struct stat by_name {};
  if (::stat(path.c_str(), &by_name) != 0) return from_errno(errno);
  return by_name.st_dev == open_file.st_dev && by_name.st_ino == open_file.st_ino ? FsStatus::Ok : FsStatus::NotFound;
}

class PosixFileSystem : public FileSystem {
 public:
  FsStatus open(const std::string& path, Share share, bool create, std::unique_ptr<File>* out) override {
    if (path.empty()) return FsStatus::BadName;
    int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0);
    for (;;) {
      int fd = ::open(path.c_str(), flags, 0666);
      if (fd < 0) return from_errno(errno);
      struct stat sb {};
      if (fstat(fd, &sb) != 0) {
        const int e = errno;
        ::close(fd);
        return from_errno(e);
      }
      if (!S_ISREG(sb.st_mode) && !S_ISCHR(sb.st_mode)) {
        ::close(fd);
        return FsStatus::BadName;
      }
      short type = share == Share::Shared ? F_RDLCK : F_WRLCK;
      if (!ofd_lock(fd, type, kShareByte)) {
        ::close(fd);
        return FsStatus::InUse;
      }
      // A station that held the file exclusively may have deleted or replaced it between our
      // open and our lock: the lock then guards a file that no name reaches any more, and what is
      // written to it is lost. Once the lock is ours, no one can delete it, so the name is checked
      // now and, when it names another file or none, that one is opened instead.
      const FsStatus named = names_file(path, sb);
      if (named == FsStatus::Ok) {
        *out = std::make_unique<PosixFile>(fd, path, share);
        return FsStatus::Ok;
      }
      ::close(fd);
      if (named != FsStatus::NotFound) return named;
    }
  }

  FsStatus remove(const std::string& path) override {
    return ::unlink(path.c_str()) == 0 ? FsStatus::Ok : from_errno(errno);
  }

  FsStatus rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? FsStatus::Ok : from_errno(errno);
  }

  bool exists(const std::string& path) override {
    struct stat sb {};
    return !path.empty() && ::stat(path.c_str(), &sb) == 0;
  }

  FsStatus sync_dir(const std::string& dir) override {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return from_errno(errno);
    int r = ::fsync(fd);
    ::close(fd);
    return r == 0 ? FsStatus::Ok : from_errno(errno);
  }
};

}  // namespace

std::unique_ptr<FileSystem> make_posix_file_system() { return std::make_unique<PosixFileSystem>(); }

}  // namespace cvx
