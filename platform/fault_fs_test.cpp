/*
 * Plants faults over a real file system in a test station and checks both the status returned and
 * what reached the disk. The base is kept at hand so that a test can look past the faults. The
 * stop test runs in a forked child, since the stop ends the whole process.
 */
#include "platform/fault_fs.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/test_station.h"

namespace cvx {
namespace {

TEST(FaultFileSystem, FailsChosenOperationsThenPassesThrough) {
  TestStation st;
  auto base = make_posix_file_system();
  FaultFileSystem fs(*base);
  std::string inv = st.data_file("INVENTOR"), idx = st.data_file("INDEX");
  fs.fail(FsOp::Write, "INVENTOR", FsStatus::DiskFull);
  // Skip 1 and count 2: the four lock calls below give Ok, InUse, InUse, Ok.
  fs.fail_after(1, FsOp::Lock, "INVENTOR", FsStatus::InUse, 2);
  fs.fail(FsOp::Open, "NOPE", FsStatus::Io, FaultFileSystem::kAlways);

  std::unique_ptr<File> f, g;
  ASSERT_EQ(fs.open(inv, Share::Shared, true, &f), FsStatus::Ok);
  ASSERT_EQ(fs.open(idx, Share::Shared, true, &g), FsStatus::Ok);
  EXPECT_EQ(g->write(0, "x", 1), FsStatus::Ok);        // other path untouched
  EXPECT_EQ(f->write(0, "abc", 3), FsStatus::DiskFull);
  // Starts at 99 so that the 0 checked below must come from size().
  uint64_t n = 99;
  ASSERT_EQ(f->size(&n), FsStatus::Ok);
  EXPECT_EQ(n, 0u);                                    // the failed write did not reach the file
  EXPECT_EQ(f->write(0, "abc", 3), FsStatus::Ok);      // count used up

  EXPECT_EQ(f->lock(), FsStatus::Ok);  // skipped once
  EXPECT_EQ(f->unlock(), FsStatus::Ok);
  EXPECT_EQ(f->lock(), FsStatus::InUse);
  EXPECT_FALSE(f->locked());
  EXPECT_EQ(f->lock(), FsStatus::InUse);
  EXPECT_EQ(f->lock(), FsStatus::Ok);
  EXPECT_TRUE(f->locked());

  std::unique_ptr<File> h;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(fs.open(st.data_file("NOPE"), Share::Shared, true, &h), FsStatus::Io);
  // Asked of the base: the opens had create set, yet the fault came before a file could be made.
  EXPECT_FALSE(base->exists(st.data_file("NOPE")));
  // One write, two locks and three opens make 6; only the kAlways fault is still planted, and it
  // counts as one.
  EXPECT_EQ(fs.injected(), 6);
  EXPECT_EQ(fs.pending(), 1);
  fs.clear();
  EXPECT_EQ(fs.open(st.data_file("NOPE"), Share::Shared, true, &h), FsStatus::Ok);
}

TEST(FaultFileSystem, RenameMatchesEitherNameAndAnyMatchesEveryKind) {
  TestStation st;
  auto base = make_posix_file_system();
  FaultFileSystem fs(*base);
  write_host_file(st.data_file("A.NEW"), "x");
  fs.fail(FsOp::Rename, "B.RND", FsStatus::InUse);
  // Only the target name contains "B.RND", so this match comes from the second name.
  EXPECT_EQ(fs.rename(st.data_file("A.NEW"), st.data_file("B.RND")), FsStatus::InUse);
  EXPECT_TRUE(fs.exists(st.data_file("A.NEW")));
  // One fault with count 2 is shared by different kinds: the remove and the open use it up, and
  // the last remove passes.
  fs.fail(FsOp::Any, "A.NEW", FsStatus::Io, 2);
  EXPECT_EQ(fs.remove(st.data_file("A.NEW")), FsStatus::Io);
  std::unique_ptr<File> f;
  EXPECT_EQ(fs.open(st.data_file("A.NEW"), Share::Exclusive, false, &f), FsStatus::Io);
  EXPECT_EQ(fs.remove(st.data_file("A.NEW")), FsStatus::Ok);
}

TEST(FaultFileSystem, StopBeforeTheKthWriteEndsTheProcessWithTheEarlierWritesDone) {
  TestStation st;
  auto base = make_posix_file_system();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child reports by exit code alone: 1 for a failed open, 0 if it ran past the stop,
  // kStopExitCode if the stop worked.
  if (pid == 0) {
    FaultFileSystem fs(*base);
    std::unique_ptr<File> other, f;
    if (fs.open(st.data_file("OTHER"), Share::Shared, true, &other) != FsStatus::Ok) _exit(1);
    if (fs.open(st.data_file("W"), Share::Shared, true, &f) != FsStatus::Ok) _exit(1);
    // The part is matched anywhere in the path; the slash ties W to the start of a name.
    fs.stop_before_write(2, "/W");
    other->write(0, "o", 1);  // another path: not counted
    f->write(0, "a", 1);
    f->write(1, "b", 1);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), FaultFileSystem::kStopExitCode);
  // "a" without "b" shows that the first write was done and the second never reached the file.
  EXPECT_EQ(read_host_file(st.data_file("W")), "a");
  EXPECT_EQ(read_host_file(st.data_file("OTHER")), "o");
}

}  // namespace
}  // namespace cvx
