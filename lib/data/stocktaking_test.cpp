/*
 * Tests the stocktaking reader on files written directly to a test station. The first test follows
 * a division's header file from missing to initialized. The chain tests write a tag file whose
 * links are set by hand, open it under a file number and compare the tag numbers that ReadTagChain
 * lists. The last two cover the limits: a chain longer than the list, and a link past the last
 * tag.
 */
#include "lib/data/stocktaking.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "formats/codec.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_names.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

constexpr int kStock = 5, kTags = 6;

ContextBlock block() {
  ContextBlock cb = testing_support::filled_block();
  cb.data_drive = "F";
  cb.data_path = "\\";
  cb.division = "01";
  return cb;
}

std::string header_bytes(int16_t count, size_t length) {
  // The count takes the first two bytes and the rest of the header stays blank.
  std::string h(length, ' ');
  codec::put_i16(h, 0, count);
  return h;
}

struct Tag {
  const char* number;
  int16_t next;
};

// INTAGS01 with the tags as records 2.., each naming its next record.
void write_tags(TestStation& st, const std::vector<Tag>& tags) {
  std::string out = header_bytes(static_cast<int16_t>(tags.size()), kCountTagRecordLength);
  for (const Tag& t : tags) {
    CountTagRecord rec;
    rec.tag_number = t.number;
    rec.product_code = "BOLT";
    rec.division = "01";
    rec.count = 1;
    rec.next_tag = t.next;
    out += encode(rec);
  }
  write_host_file(st.data_file("INTAGS01.RND"), out);
}

// The check has to close the file again, because the same file number is used for division 02
// afterwards.
TEST(CheckStocktakingFile, EmptyOrMissingIsNotInitializedAndTheHeaderIsKept) {
  TestStation st;
  ContextBlock cb = block();
  // Inside a test body plain Run would find the member function of testing::Test, hence the
  // qualified name.
  cvx::Run r(cb, st, "ZQVR");
  // Missing: made empty by the check, so not initialized; the other division's file is not touched.
  StocktakingFileCheck c = CheckStocktakingFile(r, kStock, "01");
  EXPECT_FALSE(c.initialized);
  EXPECT_TRUE(std::filesystem::exists(st.data_file("INSTK01.RND")));
  EXPECT_FALSE(std::filesystem::exists(st.data_file("INSTK02.RND")));
  EXPECT_FALSE(r.files().is_open(kStock));

  StocktakeHeader h;
  h.record_count = 0;
  h.stocktake_date = "950601";
  write_host_file(st.data_file("INSTK02.RND"), encode(h));
  c = CheckStocktakingFile(r, kStock, "02");
  EXPECT_TRUE(c.initialized);  // a count of 0 is a stocktaking with nothing in it
  EXPECT_EQ(c.record_count, 0);
  EXPECT_EQ(c.stocktake_date, "950601");
}

// The links in tags and first are record numbers: the first tag listed is record 2, the next
// record 3, and so on.
struct ChainCase {
  const char* name;
  std::vector<Tag> tags;  // records 2..
  int16_t first;
  std::vector<std::string> listed;
};
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

struct TagChain : ::testing::TestWithParam<ChainCase> {};

TEST_P(TagChain, ListsTheChainInTagOrder) {
  const ChainCase& c = GetParam();
  TestStation st;
  ContextBlock cb = block();
  write_tags(st, c.tags);
  cvx::Run r(cb, st, "ZQVR");
  r.files().open(kTags, DataFileName(cb, "INTAGS01"), kCountTagRecordLength);
  std::vector<std::string> listed;
  for (const CountTagRecord& t : ReadTagChain(r, kTags, static_cast<int32_t>(c.tags.size()), c.first))
    listed.push_back(t.tag_number);
  EXPECT_EQ(listed, c.listed);
}

// In the first case the chain gives 120, 105, 130 and has to be sorted. In the second it starts at
// record 3 and goes by way of 4 to 2, which gives 105, 120, 130 already in order. Zero and
// negative links both end a chain without an error, and so does a link back to a tag already read,
// which must not be listed twice.
INSTANTIATE_TEST_SUITE_P(
    Chains, TagChain,
    ::testing::Values(
        ChainCase{"OutOfOrderIsSorted", {{"000120", 3}, {"000105", 4}, {"000130", 0}}, 2, {"000105", "000120", "000130"}},
        ChainCase{"FollowsTheLinksNotTheFile", {{"000130", 0}, {"000105", 4}, {"000120", 2}}, 3,
                  {"000105", "000120", "000130"}},
        ChainCase{"NoFirstTag", {{"000100", 0}}, 0, {}},
        ChainCase{"NegativeFirstTag", {{"000100", 0}}, -2, {}},
        ChainCase{"NegativeLinkEnds", {{"000100", -1}, {"000101", 0}}, 2, {"000100"}},
        ChainCase{"BackToATagAlreadyReadEnds", {{"000100", 3}, {"000101", 2}}, 2, {"000100", "000101"}},
        ChainCase{"LinkToItselfEnds", {{"000100", 2}}, 2, {"000100"}}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

TEST(TagChainLimits, StopsAtTheListsCapacity) {
  TestStation st;
  ContextBlock cb = block();
  std::vector<Tag> tags;
  std::vector<std::string> numbers;
  // Tag keeps only a pointer to the characters. Without the reserve, a growing vector would move
  // its strings and leave the earlier pointers dangling.
  numbers.reserve(120);
  for (int i = 0; i < 120; ++i) {
    numbers.push_back(std::to_string(100000 + i));
    // Tag i is record i + 2 and links to record i + 3. The last tag, i = 119, is record 121;
    // record 122 does not exist, so its link is 0.
    tags.push_back({numbers.back().c_str(), static_cast<int16_t>(i + 3 <= 121 ? i + 3 : 0)});
  }
  write_tags(st, tags);
  cvx::Run r(cb, st, "ZQVR");
  r.files().open(kTags, DataFileName(cb, "INTAGS01"), kCountTagRecordLength);
  const std::vector<CountTagRecord> list = ReadTagChain(r, kTags, 120, 2);
  ASSERT_EQ(list.size(), static_cast<size_t>(kTagListCapacity));
  // The numbers start at 100000, so the hundredth tag is 100099: the list keeps the start of the
  // chain and drops the rest.
  EXPECT_EQ(list.back().tag_number, "100099");
}

TEST(TagChainLimits, ALinkPastTheTagsIsADamagedFile) {
  TestStation st;
  ContextBlock cb = block();
  // The only tag is record 2, and its link of 7 points past the end of the file.
  write_tags(st, {{"000100", 7}});
  cvx::Run r(cb, st, "ZQVR");
  r.files().open(kTags, DataFileName(cb, "INTAGS01"), kCountTagRecordLength);
  // The first tag is read without trouble; the stop comes when its link is about to be followed.
  EXPECT_THROW(ReadTagChain(r, kTags, 1, 2), ProgramEnd);
  EXPECT_NE(st.row(25).find("INTAGS01.RND is damaged"), std::string::npos) << st.dump();
}

}  // namespace
}  // namespace cvx
