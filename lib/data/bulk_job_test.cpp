/*
 * Runs the bulk-job helpers against a test station's files and checks the bytes left behind. The
 * fixture's station, context block and run stand for one workstation; the sharing test adds a
 * second one on the same files. A wait shows up as ScriptExhausted: the code under test asks for a
 * key and the script has none left to give.
 */
#include "lib/data/bulk_job.h"

#include <gtest/gtest.h>

#include "formats/codec.h"
#include "formats/index.h"
#include "formats/inventor.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/product_index.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

struct BulkJob : ::testing::Test {
  BulkJob() {
    cb.data_drive = "F";
    cb.data_path = "\\";
  }
  TestStation st;
  ContextBlock cb;
  cvx::Run r{cb, st, "ZQTL"};

  // Builds an index file as the program lays it out: a header record with the entry count, then
  // the entries in the order given, which must already be sorted.
  static std::string index_file(const std::vector<IndexEntry>& entries) {
    std::string bytes = encode(IndexHeader{static_cast<int16_t>(entries.size()), std::string(14, ' ')});
    for (const IndexEntry& e : entries) bytes += encode(e);
    return bytes;
  }
};

TEST_F(BulkJob, HeldFileShutsOtherStationsOutAndWaitsForThem) {
  OpenForBulkJob(r, 5, "INBKET", 32, 4);
  EXPECT_TRUE(r.files().exclusive(5));
  TestStation other_st(st, 0);
  ContextBlock other_cb;
  other_cb.data_drive = "F";
  other_cb.data_path = "\\";
  // A short wait brings the in-use message up soon.
  other_cb.file_wait_seconds = 1;
  cvx::Run other(other_cb, other_st, "ZQTX");
  EXPECT_THROW(other.files().open(5, DataFileName(other_cb, "INBKET"), 32, Share::Shared, 4), ScriptExhausted);
  EXPECT_NE(other_st.row(25).find("File is in use"), std::string::npos);

  // And the other way round: the job waits for a station that has the file open.
  r.files().close(5);
  other.files().open(5, DataFileName(other_cb, "INBKET"), 32, Share::Shared, 4);
  cb.file_wait_seconds = 1;
  EXPECT_THROW(OpenForBulkJob(r, 5, "INBKET", 32, 4), ScriptExhausted);
}

TEST_F(BulkJob, WorkCopyStartsEmptyAndReplacesTheFileWhole) {
  // Four old records of 16 bytes; without the cut they would still be counted below.
  write_host_file(st.data_file("INSALE25.NEW"), std::string(64, 'x'));  // left by a stopped job
  OpenBulkWorkCopy(r, 6, "INSALE25", 16);
  EXPECT_EQ(r.files().records_in_file(6), 0);
  r.files().write_count(6, 1);
  // Record 1 is the count, so the first data record is number 2. The write fills the six letters
  // up to 16 characters, which is why blanks follow them in the last check.
  r.files().write(6, 2, "copied");
  r.files().replace_with_work_copy(6, DataFileName(cb, "INSALE25"));
  EXPECT_FALSE(st.fs().exists(st.data_file("INSALE25.NEW")));
  EXPECT_EQ(read_host_file(st.data_file("INSALE25.RND")).substr(16), "copied          ");
}

TEST_F(BulkJob, OverflowKeysAreMergedBeforeTheJobReadsTheIndex) {
  // The overflow key A sorts before B, so the merge must put it in front and raise the count to 2,
  // not just append it.
  write_host_file(st.data_file("INDEX.RND"), index_file({{"B", "01", 3}}));
  write_host_file(st.data_file("INOVER.RND"), index_file({{"A", "01", 2}}));
  ProductIndex px;
  r.files().open(px.inventory_file, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  OpenProductIndex(r, px);
  EXPECT_TRUE(MergeOverflowFirst(r, px));
  const std::string ix = read_host_file(st.data_file("INDEX.RND"));
  EXPECT_EQ(codec::get_i16(ix, 0), 2);
  EXPECT_EQ(decode_index_entry(std::string_view(ix).substr(kIndexRecordLength, kIndexRecordLength)).key_code,
            PadRight("A", 12));
  EXPECT_FALSE(MergeOverflowFirst(r, px));  // nothing left to merge
}

TEST_F(BulkJob, OnlyTwoLettersOrDigitsNameAFile) {
  EXPECT_TRUE(FileNameCodesUsable(r, {"25", "a1", "ZZ"}));
  // The literal "\x01" "1" is split because a hex escape would otherwise take in the digit after
  // it and make one character of the two.
  for (const char* bad : {"  ", "2", "2/", "..", "\x01" "1", "123"}) {
    // The message waits for its key (the script has none left).
    EXPECT_THROW(FileNameCodesUsable(r, {"25", bad}), ScriptExhausted) << bad;
    EXPECT_NE(st.dump().find("cannot name a data file"), std::string::npos) << bad;
    // With a key ready the message can end, and the refusal comes back as false.
    st.type(" ");
    EXPECT_FALSE(FileNameCodesUsable(r, {bad}));
  }
}

}  // namespace
}  // namespace cvx
