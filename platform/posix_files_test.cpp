// Share modes and whole-file locks between two real processes, as between two stations.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <set>

#include "platform/files.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

// Another process working on the same file on command: each command is answered with the status.
class Peer {
 public:
  explicit Peer(std::string path) {
    int to[2], from[2];
    if (::pipe(to) != 0 || ::pipe(from) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(to[1]);
      ::close(from[0]);
      serve(path, to[0], from[1]);
      _exit(0);
    }
    ::close(to[0]);
    ::close(from[1]);
    cmd_ = to[1];
    reply_ = from[0];
  }
  ~Peer() {
    ::close(cmd_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  // 's' open shared, 'x' open exclusive, 'l' lock, 'u' unlock, 'w' write, 'c' close.
  FsStatus ask(char c) {
    char r = 0;
    if (::write(cmd_, &c, 1) != 1 || ::read(reply_, &r, 1) != 1) return FsStatus::Io;
    return static_cast<FsStatus>(r);
  }

 private:
  static void serve(const std::string& path, int in, int out) {
    auto fs = make_posix_file_system();
    std::unique_ptr<File> f;
    char c;
    while (::read(in, &c, 1) == 1) {
      FsStatus st = FsStatus::Io;
      switch (c) {
        case 's': st = fs->open(path, Share::Shared, true, &f); break;
        case 'x': st = fs->open(path, Share::Exclusive, true, &f); break;
        case 'l': st = f ? f->lock() : FsStatus::Io; break;
        case 'u': st = f ? f->unlock() : FsStatus::Io; break;
        case 'w': st = f ? f->write(0, "peer", 4) : FsStatus::Io; break;
        case 'c': f.reset(); st = FsStatus::Ok; break;
      }
      char r = static_cast<char>(st);
      if (::write(out, &r, 1) != 1) break;
    }
  }
  pid_t pid_;
  int cmd_, reply_;
};

class Locks : public ::testing::Test {
 protected:
  TestStation st;
  std::unique_ptr<FileSystem> fs = make_posix_file_system();
  std::string path = st.data_file("INVENTOR");
  std::unique_ptr<File> open(Share s, FsStatus want = FsStatus::Ok) {
    std::unique_ptr<File> f;
    EXPECT_EQ(fs->open(path, s, true, &f), want);
    return f;
  }
};

TEST_F(Locks, ExclusiveOpenExcludesEveryOtherOpen) {
  Peer peer(path);
  ASSERT_EQ(peer.ask('s'), FsStatus::Ok);
  open(Share::Exclusive, FsStatus::InUse);
  auto shared = open(Share::Shared);
  shared.reset();
  ASSERT_EQ(peer.ask('c'), FsStatus::Ok);
  ASSERT_EQ(peer.ask('x'), FsStatus::Ok);
  open(Share::Shared, FsStatus::InUse);
  open(Share::Exclusive, FsStatus::InUse);
  ASSERT_EQ(peer.ask('c'), FsStatus::Ok);
  auto mine = open(Share::Exclusive);
  EXPECT_EQ(peer.ask('s'), FsStatus::InUse);
}

TEST_F(Locks, WholeFileLockExcludesLocksAndWritesOfOthers) {
  Peer peer(path);
  auto f = open(Share::Shared);
  ASSERT_EQ(peer.ask('s'), FsStatus::Ok);
  ASSERT_EQ(peer.ask('l'), FsStatus::Ok);
  EXPECT_EQ(f->lock(), FsStatus::InUse);
  EXPECT_FALSE(f->locked());
  EXPECT_EQ(f->write(0, "mine", 4), FsStatus::InUse);
  EXPECT_EQ(f->truncate(0), FsStatus::InUse);
  EXPECT_EQ(peer.ask('w'), FsStatus::Ok);  // the holder writes
  ASSERT_EQ(peer.ask('u'), FsStatus::Ok);
  EXPECT_EQ(f->write(0, "mine", 4), FsStatus::Ok);
  ASSERT_EQ(f->lock(), FsStatus::Ok);
  EXPECT_EQ(peer.ask('l'), FsStatus::InUse);
  EXPECT_EQ(peer.ask('w'), FsStatus::InUse);
  ASSERT_EQ(peer.ask('c'), FsStatus::Ok);  // closing the peer's file leaves my lock alone
  ASSERT_EQ(peer.ask('s'), FsStatus::Ok);
  EXPECT_EQ(peer.ask('l'), FsStatus::InUse);
  ASSERT_EQ(f->unlock(), FsStatus::Ok);
  EXPECT_EQ(peer.ask('l'), FsStatus::Ok);
}

TEST_F(Locks, ClosingAnotherDescriptorOfTheFileKeepsTheLock) {
  auto f = open(Share::Shared);
  ASSERT_EQ(f->lock(), FsStatus::Ok);
  open(Share::Shared).reset();           // a second open of ours, closed again
  int raw = ::open(path.c_str(), O_RDONLY);  // and a plain descriptor, as any library might hold
  ASSERT_GE(raw, 0);
  ::close(raw);
  Peer peer(path);
  ASSERT_EQ(peer.ask('s'), FsStatus::Ok);
  EXPECT_EQ(peer.ask('l'), FsStatus::InUse);
  EXPECT_EQ(peer.ask('w'), FsStatus::InUse);
  // Two opens in one process exclude each other as two stations do.
  auto g = open(Share::Shared);
  EXPECT_EQ(g->lock(), FsStatus::InUse);
}

// A bulk job holds the file exclusively, then deletes it or puts a work copy in its place, and lets
// go. A station opening the file meanwhile must end up with the file the name names: what it
// writes while it has the file open is in that file.
TEST_F(Locks, AnOpenBesideADeletedOrReplacedFileGetsTheFileItsNameNames) {
  const std::string work = path + ".NEW";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto cfs = make_posix_file_system();
    for (bool replace = false;; replace = !replace) {
      std::unique_ptr<File> held, copy;
      if (cfs->open(path, Share::Exclusive, true, &held) != FsStatus::Ok) continue;
      if (replace) {
        if (cfs->open(work, Share::Exclusive, true, &copy) != FsStatus::Ok) _exit(1);
        copy.reset();
        if (cfs->rename(work, path) != FsStatus::Ok) _exit(2);
      } else if (cfs->remove(path) != FsStatus::Ok) {
        _exit(3);
      }
    }
  }
  int lost = 0;
  for (int i = 0; i < 3000; ++i) {
    std::unique_ptr<File> f;
    while (fs->open(path, Share::Shared, true, &f) == FsStatus::InUse) {
    }
    ASSERT_TRUE(f) << "open " << i;
    char mark[16];
    const int n = std::snprintf(mark, sizeof mark, "mark %06d", i);
    ASSERT_EQ(f->write(0, mark, static_cast<size_t>(n)), FsStatus::Ok);
    if (read_host_file(path).substr(0, static_cast<size_t>(n)) != mark) ++lost;
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the holder stopped by itself";
  EXPECT_EQ(lost, 0) << "opens that got a file no name reaches";
}

// Appends record n of process p: 256 bytes "p:n" and a fill that shows torn writes.
void append_records(FileSystem& fs, const std::string& path, char proc, int count) {
  std::unique_ptr<File> f;
  while (fs.open(path, Share::Shared, true, &f) != FsStatus::Ok) ::usleep(1000);
  for (int n = 0; n < count; ++n) {
    while (f->lock() != FsStatus::Ok) ::usleep(1000);
    uint64_t size = 0;
    if (f->size(&size) != FsStatus::Ok) std::abort();
    char rec[256];
    std::memset(rec, proc, sizeof rec);
    std::snprintf(rec, 16, "%c:%06d", proc, n);
    if (f->write(size, rec, sizeof rec) != FsStatus::Ok) std::abort();
    f->unlock();
  }
}

TEST_F(Locks, TwoProcessesAppendingUnderTheLockLoseNothing) {
  constexpr int kEach = 1000;
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto cfs = make_posix_file_system();
    append_records(*cfs, path, 'B', kEach);
    _exit(0);
  }
  append_records(*fs, path, 'A', kEach);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::string data = read_host_file(path);
  ASSERT_EQ(data.size(), 2u * kEach * 256);
  std::set<std::string> seen;
  int next[2] = {0, 0};
  for (size_t off = 0; off < data.size(); off += 256) {
    std::string rec = data.substr(off, 256);
    char p = rec[0];
    ASSERT_TRUE(p == 'A' || p == 'B') << "record at " << off;
    char want[16];
    std::snprintf(want, sizeof want, "%c:%06d", p, next[p - 'A']++);
    ASSERT_EQ(rec.substr(0, 8), std::string(want)) << "record at " << off;
    ASSERT_EQ(rec.find_first_not_of(p, 9), std::string::npos) << "torn record at " << off;
  }
  EXPECT_EQ(next[0], kEach);
  EXPECT_EQ(next[1], kEach);
}

uint64_t size_of(File& f) {
  uint64_t n = 0;
  EXPECT_EQ(f.size(&n), FsStatus::Ok);
  return n;
}

// A write that runs out of room part way leaves no partial record: the file keeps its old length
// and the caller sees the failure. The room runs out at a file-size limit, which any user can set,
// in a child process; the way the file is held (shared, under the lock, exclusive) makes no
// difference.
TEST(FullDisk, AFailedExtendingWriteLeavesTheOldLength) {
  TestStation st;
  const std::string path = st.data_file("INBKET");
  for (int mode = 0; mode < 3; ++mode) {
    ::unlink(path.c_str());
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit lim{1000, 1000};
      if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(10);
      auto fs = make_posix_file_system();
      std::unique_ptr<File> f;
      if (fs->open(path, mode == 2 ? Share::Exclusive : Share::Shared, true, &f) != FsStatus::Ok) _exit(11);
      if (mode == 1 && f->lock() != FsStatus::Ok) _exit(12);
      const std::string rec(256, 'r');
      for (int k = 0; k < 3; ++k)
        if (f->write(256u * k, rec.data(), rec.size()) != FsStatus::Ok) _exit(13);
      // 232 of these 256 bytes fit under the limit.
      if (f->write(768, rec.data(), rec.size()) != FsStatus::DiskFull) _exit(14);
      if (size_of(*f) != 768) _exit(15);
      // A rewrite inside the file still works, and a failing write past the end changes nothing.
      if (f->write(0, "R", 1) != FsStatus::Ok) _exit(16);
      if (f->write(1024, rec.data(), rec.size()) != FsStatus::DiskFull || size_of(*f) != 768) _exit(17);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "mode " << mode;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "mode " << mode;
    EXPECT_EQ(read_host_file(path), "R" + std::string(767, 'r')) << "mode " << mode;
  }
}

// The same on a file system that is really full: a small tmpfs, mounted when the test runs as
// root, filled but for one page; a two-page record finds room for one.
TEST(FullDisk, ARecordThatDoesNotFitOnARealFileSystemIsNotLeftHalfWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
  TestStation st;
  const std::string dir = st.data_file("small");
  ASSERT_EQ(::mkdir(dir.c_str(), 0777), 0);
  if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount tmpfs here";
  struct Unmount {
    std::string d;
    ~Unmount() { ::umount2(d.c_str(), MNT_DETACH); }
  } unmount{dir};

  auto fs = make_posix_file_system();
  std::unique_ptr<File> filler, f;
  ASSERT_EQ(fs->open(dir + "/FILLER", Share::Shared, true, &filler), FsStatus::Ok);
  const std::string page(4096, 'f');
  uint64_t end = 0;
  while (filler->write(end, page.data(), page.size()) == FsStatus::Ok) end += page.size();
  ASSERT_GT(end, 4096u);
  ASSERT_EQ(filler->truncate(end - 4096), FsStatus::Ok);

  ASSERT_EQ(fs->open(dir + "/INBKET", Share::Shared, true, &f), FsStatus::Ok);
  const std::string head(100, 'h'), rec(8192, 'r');
  ASSERT_EQ(f->write(0, head.data(), head.size()), FsStatus::Ok);
  EXPECT_EQ(f->write(100, rec.data(), rec.size()), FsStatus::DiskFull);
  EXPECT_EQ(size_of(*f), 100u);
  EXPECT_EQ(read_host_file(dir + "/INBKET"), head);
}

}  // namespace
}  // namespace cvx
