/*
 * Runs real file operations through a counting station and checks that each count lands under its
 * own file name, that the totals add up and that clear() keeps the entries in use.
 */
#include "platform/counting_fs.h"

#include <gtest/gtest.h>

namespace cvx {
namespace {

TEST(CountingFileSystem, CountsPerFileNameAndClears) {
  CountingStation st;
  FileSystem& fs = st.fs();
  std::unique_ptr<File> a, b;
  ASSERT_EQ(fs.open(st.data_file("INDEX.RND"), Share::Shared, true, &a), FsStatus::Ok);
  ASSERT_EQ(fs.open(st.data_file("INVENTOR.RND"), Share::Shared, true, &b), FsStatus::Ok);
  ASSERT_EQ(a->write(0, "abcd", 4), FsStatus::Ok);
  char buf[4];
  size_t got = 0;
  ASSERT_EQ(a->read(0, buf, 4, &got), FsStatus::Ok);
  // Calls are counted, not bytes: this two-byte read weighs as much as the four-byte one.
  ASSERT_EQ(a->read(2, buf, 2, &got), FsStatus::Ok);
  ASSERT_EQ(b->lock(), FsStatus::Ok);
  ASSERT_EQ(b->unlock(), FsStatus::Ok);

  // These references are read again after clear(), which works because the map entries are reset
  // and not erased.
  const FileCounts& ix = st.counting.by_file.at("INDEX.RND");
  const FileCounts& inv = st.counting.by_file.at("INVENTOR.RND");
  EXPECT_EQ(ix.reads, 2);
  EXPECT_EQ(ix.writes, 1);
  EXPECT_EQ(ix.locks, 0);
  EXPECT_EQ(ix.opens, 1);
  EXPECT_EQ(inv.reads, 0);
  EXPECT_EQ(inv.writes, 0);
  EXPECT_EQ(inv.locks, 1);
  EXPECT_EQ(inv.opens, 1);
  FileCounts t = st.counting.total();
  EXPECT_EQ(t.reads, 2);
  EXPECT_EQ(t.writes, 1);
  EXPECT_EQ(t.locks, 1);
  EXPECT_EQ(t.opens, 2);

  // A refused open still counts as an attempt.
  std::unique_ptr<File> c;
  // With create false the missing file is refused, but its entry was made before the base was
  // asked.
  EXPECT_NE(fs.open(st.data_file("NOPE.RND"), Share::Shared, false, &c), FsStatus::Ok);
  EXPECT_EQ(st.counting.by_file.at("NOPE.RND").opens, 1);

  st.counting.clear();
  t = st.counting.total();
  EXPECT_EQ(t.reads + t.writes + t.locks + t.opens, 0);
  // Files left open go on counting into the same entry.
  ASSERT_EQ(a->read(0, buf, 1, &got), FsStatus::Ok);
  EXPECT_EQ(ix.reads, 1);
  EXPECT_EQ(st.counting.total().reads, 1);
}

}  // namespace
}  // namespace cvx
