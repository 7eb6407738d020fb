/*
 * Drives the two inventory jobs and their shared yes/no question routine with scripted keystrokes
 * on a test station, then compares the data files, the screen rows and the bell count with what is
 * expected. A test first writes its record files through the helper f, next passes its whole key
 * script to run(), and afterwards decodes the files again from disk. The station, the context
 * block and that helper belong to one fixture, so several runs in a test work on the same files
 * one after another. The last tests fork a second process that posts stock receipts while a job
 * runs, and check that the received units survive.
 */
#include "utilities/zqtl/resets.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "formats/codec.h"
#include "formats/inbket.h"
#include "formats/index.h"
#include "formats/inprline.h"
#include "formats/insale.h"
#include "formats/inventor.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_names.h"
#include "platform/test_station.h"
#include "transactions/zqtx/posting.h"

namespace cvx::zqtl {
namespace {

// The settings shared by the job runs and the posting process. The two digits that open each sales
// year label also name that year's file: "90 last year" goes with INSALE90. Tests change single
// fields of their own copy, such as the division or the file wait.
ContextBlock block() {
  ContextBlock cb = testing_support::filled_block();
  cb.data_drive = "F";
  cb.data_path = "\\";
  cb.division = "01";
  cb.country_code = "U";
  cb.central_warehouse = "N";
  cb.file_wait_seconds = 60;
  cb.sales_year_labels = {"90 last year", "91 this year", "92 next year"};
  cb.accounting_date = "910315";
  cb.fiscal_period = 15;
  cb.keep_history = "Y";
  return cb;
}

// The product type is "P" on purpose: the revise tests type "M" or "S", so a type still at "P"
// shows that a record was passed over.
ItemRecord item(const std::string& code, const std::string& division = "01", const std::string& line = "ABC") {
  ItemRecord it = new_item_record(code, division, "U", 0);
  it.description = "ITEM " + code;
  it.product_type = "P";
  it.product_line = line;
  it.unit_of_measure = "EA";
  return it;
}

// An item with every field that a reset may clear set.
ItemRecord full_item(const std::string& code, const std::string& division) {
  // Two cost layers, 4 units at 1 and 6 at 2, with different numbers in both, so that clearing one
  // field in place of another changes the encoded record.
  ItemRecord it = item(code, division);
  it.qty_1 = 4;
  it.qty_2 = 6;
  it.cost_1 = 1;
  it.cost_2 = 2;
  it.qty_committed = 3;
  it.qty_back_ordered = 2;
  it.qty_on_order = 5;
  it.list_price = 9.5;
  it.price_1 = 9;
  it.price_2 = 8;
  it.price_3 = 7;
  it.price_4 = 6;
  it.qty_break_1 = 10;
  it.qty_break_2 = 20;
  it.qty_break_3 = 30;
  it.qty_break_4 = 40;
  it.sales_rec_year1 = 2;
  it.sales_rec_year2 = 2;
  it.sales_rec_year3 = 2;
  it.history_first = 2;
  it.history_last = 3;
  it.serial_first = 2;
  // Expected to be zero after any reset that runs, whichever questions are answered yes; the 7
  // makes that visible.
  it.reserved_count = 7;
  // This field and the two below belong to no reset question and must come through unchanged.
  it.lead_time_days = 12;
  it.minimum_stock = 3;
  it.vendor_code = "ACME";
  return it;
}

// Writes and reads the data files of one station. Record numbers start at 1 and record 1 is the
// header, so the item at position i of a vector is record i + 2. The writers replace the whole
// file, which lets a test call them again to set up a new state.
struct Files {
  explicit Files(TestStation& s) : st(s) {}
  TestStation& st;

  void items(const std::vector<ItemRecord>& items, bool alias_on = false, const std::string& central = "01") {
    InventoryHeader h = new_inventory_header(central, "910101");
    h.vendor_code_alias_on = alias_on ? "Y" : "N";
    // The header's count has to agree with the records that follow it, so it is taken from the
    // vector itself.
    h.item_count = static_cast<int16_t>(items.size());
    std::string out = encode(h);
    for (const ItemRecord& it : items) out += encode(it);
    write_host_file(st.data_file("INVENTOR.RND"), out);
  }
  // INDEX with the entries sorted on their keys; by default the own key of every item.
  void index(std::vector<IndexEntry> entries) {
    // Sorting here lets callers list entries in any order, as the alias test does when it appends
    // one at the end. The pointers travel with their entries and still name the right item
    // records.
    std::sort(entries.begin(), entries.end(), [](const IndexEntry& a, const IndexEntry& b) { return a.key() < b.key(); });
    std::string out = encode(IndexHeader{static_cast<int16_t>(entries.size()), std::string(14, ' ')});
    for (const IndexEntry& e : entries) out += encode(e);
    write_host_file(st.data_file("INDEX.RND"), out);
  }
  void keys_of(const std::vector<ItemRecord>& items) {
    std::vector<IndexEntry> e;
    for (size_t i = 0; i < items.size(); ++i)
      e.push_back({items[i].product_code, items[i].division, static_cast<int16_t>(i + 2)});
    index(e);
  }
  void lines(const std::vector<std::string>& codes) {
    std::string out(kProductLineRecordLength, ' ');
    // The line count takes the first two bytes of a header as long as a line record; the rest
    // stays blank.
    codec::put_i16(out, 0, static_cast<int16_t>(codes.size()));
    for (const std::string& c : codes) out += encode(ProductLineRecord{c, "LINE " + c});
    write_host_file(st.data_file("INPRLINE.RND"), out);
  }
  std::string bytes(const std::string& name) const { return read_host_file(st.data_file(name)); }
  bool exists(const std::string& name) const { return st.fs().exists(st.data_file(name)); }
  std::string record(const std::string& name, size_t len, int k) const {
    const std::string all = bytes(name);
    const size_t at = static_cast<size_t>(k - 1) * len;
    // A record that is not wholly inside the file comes back as an empty string. entries() relies
    // on this to read a zero-length index as having no entries.
    return at + len > all.size() ? std::string() : all.substr(at, len);
  }
  ItemRecord item_at(int k) const { return decode_item_record(record("INVENTOR.RND", kItemRecordLength, k)); }
  std::vector<IndexEntry> entries(const std::string& name) const {
    std::vector<IndexEntry> out;
    const std::string h = record(name, kIndexRecordLength, 1);
    const int n = h.empty() ? 0 : codec::get_i16(h, 0);
    // Entries start after the header: with n = 2 they are records 2 and 3. Entries with negative
    // or zero pointers are returned as well, so tests can check retired ones.
    for (int k = 2; k <= n + 1; ++k) out.push_back(decode_index_entry(record(name, kIndexRecordLength, k)));
    return out;
  }
};

// A job run on a test station to its end; a script that runs out mid-way throws ScriptExhausted.
struct Job : ::testing::Test {
  // Must stay declared before f, which is initialised with a reference to it; members are built in
  // order of declaration.
  TestStation st;
  ContextBlock cb = block();
  Files f{st};

  void run(void (*job)(cvx::Run&), const std::string& keys) {
    st.type(keys);
    // A fresh Run for each call, so files and locks of an earlier job in the same test are not
    // carried over through it. The station stays, and with it the bell count and the last screen.
    cvx::Run r(cb, st, "ZQTL");
    job(r);
  }
  std::string row(int k) const { return st.trimmed_row(k); }
  // The item at record k holds its 4 units and 20 received, no commitment, and a history chain
  // inside the history file as it stands, of its own records.
  void check_posted(int k);
};

// ---------------------------------------------------------------------------------------------
// The question routine.

struct ChoiceCase {
  // One key script for four questions and the result it must give. Here runs is kept apart from
  // confirmation because a confirmed set of answers without a "Y" still must not start a job.
  const char* name;
  const char* keys;
  const char* answers;  // one letter a question
  const char* confirmation;
  bool runs;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

struct Choices : Job, ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(Choices, KeysWalkTheQuestionsAndTheJobRunsOnlyConfirmedWithAYes) {
  const ChoiceCase& c = GetParam();
  st.type(c.keys);
  cvx::Run r(cb, st, "ZQTL");
  const FieldChoices got = AskFieldChoices(r, 4, 10, 60);
  std::string answers;
  for (const std::string& a : got.answers) answers += a;
  EXPECT_EQ(answers, c.answers);
  EXPECT_EQ(got.confirmation, c.confirmation);
  EXPECT_EQ(got.run_job(), c.runs);
  // Nothing may be left in the script; leftover keys would mean that the routine returned before
  // the walk was finished.
  EXPECT_EQ(st.keyboard.pending(), 0u);
  // The routine was given rows from 10 on and column 60. Columns count from 1, so the word starts
  // at offset 59 of the row; "No " is compared with its blank to prove that an earlier "Yes" was
  // overwritten.
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(st.row(10 + k).substr(59, 3), c.answers[k] == 'Y' ? "Yes" : "No ") << "question " << k + 1;
}

// "Y" and "N" answer and move down, Enter moves down without a change. Traced for
// "Y{Up}{Up}NY{Down}Yy": Y at 1, up to 1, the second Up stays there, N at 1, Y at 2, Down passes
// 3, Y at 4, then y confirms, giving NYNY. In the fifth case n rejects the answers and y goes on,
// which restarts at question 1 with its Y kept, so only question 3 has to be added.
INSTANTIATE_TEST_SUITE_P(
    Keys, Choices,
    ::testing::Values(
        ChoiceCase{"yes and enter down the questions", "Y{Enter}Y{Enter}y", "YNYN", "Y", true},
        ChoiceCase{"up goes back and not before the first", "Y{Up}{Up}NY{Down}Yy", "NYNY", "Y", true},
        ChoiceCase{"last up and first", "Y{End}{Up}Y{Home}{Esc}y", "YNYN", "Y", true},
        ChoiceCase{"esc leaves the questions", "{Enter}Y{Esc}y", "NYNN", "Y", true},
        ChoiceCase{"no then continue starts again keeping answers", "Y{Esc}ny{Enter}{Enter}Y{Enter}y", "YNYN", "Y",
                   true},
        ChoiceCase{"no then no leaves unconfirmed", "YYYYnn", "YYYY", "N", false},
        ChoiceCase{"confirmed without a yes", "{Esc}y", "NNNN", "Y", false}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

// ---------------------------------------------------------------------------------------------
// Entry 4.

// The keys of the eleven questions: "Y" for those in `yes`, Enter for the others, then confirmed.
std::string reset_keys(const std::vector<int>& yes) {
  std::string keys;
  // Either key moves one question down, so eleven of them pass the last question and the final "y"
  // answers the confirmation.
  for (int q = 1; q <= 11; ++q) keys += std::find(yes.begin(), yes.end(), q) != yes.end() ? "Y" : "{Enter}";
  return keys + "y";
}

// The two 4-byte pointers of a party's transaction chain lie side by side at first_at and first_at
// + 4. The filler "p" everywhere else exposes a write that strays outside those eight bytes.
std::string party_record(size_t len, const std::string& code, size_t first_at, int32_t first, int32_t last) {
  std::string rec(len, 'p');
  codec::put_text(rec, 0, 6, code);
  codec::put_i32(rec, first_at, first);
  codec::put_i32(rec, first_at + 4, last);
  return rec;
}

// A header with a count of 2, then a live party and one whose code "*@*@*@" marks it as deleted.
// The second is there because the reset must clear the heads of deleted parties too.
std::string party_file(size_t len, size_t first_at) {
  std::string head(len, 'h');
  codec::put_i16(head, 0, 2);
  return head + party_record(len, "C00001", first_at, 5, 9) + party_record(len, "*@*@*@", first_at, 7, 8);
}

struct ResetCase {
  const char* name;
  std::vector<int> questions;
  // Applied to a copy of the item as it was written; the result is compared byte for byte with the
  // item on disk, so it must name every field the chosen questions clear.
  std::function<void(ItemRecord&)> cleared;
  std::vector<std::string> deleted;  // of INSALE90/91/92, INBKET, INSERIAL
  bool heads = false;                // customers' and vendors' heads cleared
};
void PrintTo(const ResetCase& c, std::ostream* os) { *os << c.name; }

struct ResetData : Job {
  // Questions 7, 8 and 9 stand for the three sales years in this order, 10 for INBKET and 11 for
  // INSERIAL. Only the existence of these files is checked, so their content is filler.
  const std::vector<std::string> kFiles = {"INSALE90.RND", "INSALE91.RND", "INSALE92.RND", "INBKET.RND",
                                           "INSERIAL.RND"};
  std::vector<ItemRecord> items = {full_item("BOLT", "01"), full_item("BOLT", "02"), full_item("NUT", "01")};

  void SetUp() override {
    // BOLT in two divisions proves that the reset is not limited to division 01, the one in the
    // context block.
    f.items(items);
    f.keys_of(items);
    for (const std::string& name : kFiles) write_host_file(st.data_file(name), std::string(400, 'x'));
    write_host_file(st.data_file("ARCUSTS.RND"), party_file(350, 335));
    write_host_file(st.data_file("APVEND.RND"), party_file(280, 265));
  }
};

struct Resets : ResetData, ::testing::WithParamInterface<ResetCase> {};

TEST_P(Resets, ChosenFieldsAndFilesAreClearedAndNothingElse) {
  const ResetCase& c = GetParam();
  // Taken before the run, since the cases without the transactions question must leave both party
  // files byte for byte the same.
  const std::string customers = f.bytes("ARCUSTS.RND"), vendors = f.bytes("APVEND.RND");
  run(ResetInventoryAmounts, reset_keys(c.questions));
  for (size_t i = 0; i < items.size(); ++i) {
    ItemRecord want = items[i];
    c.cleared(want);
    // Outside the case's own function because it holds for all the cases.
    want.reserved_count = 0;
    EXPECT_EQ(encode(f.item_at(static_cast<int>(i) + 2)), encode(want)) << "item " << i + 1;
  }
  for (const std::string& name : kFiles) {
    const bool gone = std::find(c.deleted.begin(), c.deleted.end(), name) != c.deleted.end();
    EXPECT_EQ(f.exists(name), !gone) << name;
  }
  if (c.heads) {
    EXPECT_EQ(f.bytes("ARCUSTS.RND"), party_file(350, 335).substr(0, 350) + party_record(350, "C00001", 335, 0, 0) +
                                          party_record(350, "*@*@*@", 335, 0, 0));
    EXPECT_EQ(f.bytes("APVEND.RND"), party_file(280, 265).substr(0, 280) + party_record(280, "C00001", 265, 0, 0) +
                                         party_record(280, "*@*@*@", 265, 0, 0));
  } else {
    EXPECT_EQ(f.bytes("ARCUSTS.RND"), customers);
    EXPECT_EQ(f.bytes("APVEND.RND"), vendors);
  }
  // The job's end accounts for both bells; an entry passed over on the way would add to them. The
  // row checked next keeps the last progress message: the last item in index order, or the last
  // vendor when the party files are worked after the items.
  EXPECT_EQ(st.keyboard.bells(), 2);
  EXPECT_EQ(row(22).substr(19, 40), c.heads ? PadRight("      Working on vendor [*@*@*@]", 40)
                                             : "Working on inventory item [NUT         ]")
      << st.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Questions, Resets,
    ::testing::Values(
        // The costs stay, so the average falls back to the first layer's cost.
        ResetCase{"quantity on hand", {1}, [](ItemRecord& i) { i.qty_1 = i.qty_2 = 0; }, {}},
        ResetCase{"committed back orders on order",
                  {2, 3, 4},
                  [](ItemRecord& i) { i.qty_committed = i.qty_back_ordered = i.qty_on_order = 0; },
                  {}},
        ResetCase{"costs", {5}, [](ItemRecord& i) { i.cost_1 = i.cost_2 = 0; }, {}},
        ResetCase{"prices and breaks",
                  {6},
                  [](ItemRecord& i) {
                    i.list_price = i.price_1 = i.price_2 = i.price_3 = i.price_4 = 0;
                    i.qty_break_1 = i.qty_break_2 = i.qty_break_3 = i.qty_break_4 = 0;
                  },
                  {}},
        ResetCase{"sales years 1 and 3",
                  {7, 9},
                  [](ItemRecord& i) { i.sales_rec_year1 = i.sales_rec_year3 = 0; },
                  {"INSALE90.RND", "INSALE92.RND"}},
        ResetCase{"sales year 2", {8}, [](ItemRecord& i) { i.sales_rec_year2 = 0; }, {"INSALE91.RND"}},
        ResetCase{"transactions",
                  {10},
                  [](ItemRecord& i) { i.history_first = i.history_last = 0; },
                  {"INBKET.RND"},
                  true},
        ResetCase{"serial inventory", {11}, [](ItemRecord& i) { i.serial_first = 0; }, {"INSERIAL.RND"}}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

// Two ways not to run: confirmed with no question answered yes, and a yes that is refused twice,
// at the confirmation and at the offer to go on.
TEST_F(ResetData, WithoutAYesOrTheConfirmationNothingIsWritten) {
  const std::string inventory = f.bytes("INVENTOR.RND");
  for (const char* keys : {"{Esc}y", "Y{Esc}nn"}) {
    run(ResetInventoryAmounts, keys);
    EXPECT_EQ(f.bytes("INVENTOR.RND"), inventory) << keys;
    EXPECT_TRUE(f.exists("INBKET.RND"));
  }
}

// VP-1 points to record 2, whose own code is BOLT, so the entry's key and the item's key differ.
// The item is still cleared, through its own entry.
TEST_F(ResetData, AnAliasEntryBeepsAndIsPassedOver) {
  std::vector<IndexEntry> e = f.entries("INDEX.RND");
  e.push_back({"VP-1", "01", 2});  // the vendor product code of BOLT 01
  f.index(e);
  run(ResetInventoryAmounts, reset_keys({2}));
  EXPECT_EQ(st.keyboard.bells(), 3);  // the alias, then the two of the end
  EXPECT_EQ(f.item_at(2).qty_committed, 0);
  EXPECT_EQ(f.item_at(2).reserved_count, 0);
}

// A negative pointer marks a deleted entry and zero names no item, so the pass finds nothing to
// clear. The files of questions 7, 10 and 11 then stay, while the heads of customers and vendors
// are cleared all the same.
TEST_F(ResetData, AnIndexWithoutLiveEntriesDeletesNoFileButClearsThePartyHeads) {
  f.index({{"BOLT", "01", -2}, {"NUT", "01", 0}});
  const std::string inventory = f.bytes("INVENTOR.RND");
  run(ResetInventoryAmounts, reset_keys({7, 10, 11}));
  EXPECT_EQ(f.bytes("INVENTOR.RND"), inventory);
  for (const char* name : {"INSALE90.RND", "INBKET.RND", "INSERIAL.RND"}) EXPECT_TRUE(f.exists(name)) << name;
  EXPECT_EQ(codec::get_i32(f.record("ARCUSTS.RND", 350, 3), 335), 0);  // the deleted customer too
  // Offset 269 is 265 + 4, the last pointer of the vendor in record 2, so both halves of a head
  // are covered between the two checks.
  EXPECT_EQ(codec::get_i32(f.record("APVEND.RND", 280, 2), 269), 0);
  // A file that the job's opening alone made is not left behind.
  std::remove(st.data_file("INSALE90.RND").c_str());
  run(ResetInventoryAmounts, reset_keys({7}));
  EXPECT_FALSE(f.exists("INSALE90.RND"));
}

// The code is the first two characters of the label, here "9/", and a slash cannot be part of a
// file name. The message waits for a key the script does not hold, hence ScriptExhausted. Question
// 1 is chosen too, to show that not even the quantities were touched.
TEST_F(ResetData, AYearCodeThatCannotNameAFileStopsTheJobBeforeAnyChange) {
  cb.sales_year_labels[0] = "9/ odd";
  const std::string inventory = f.bytes("INVENTOR.RND");
  EXPECT_THROW(run(ResetInventoryAmounts, reset_keys({1, 7})), ScriptExhausted);
  EXPECT_NE(st.dump().find("cannot name a data file"), std::string::npos);
  EXPECT_EQ(f.bytes("INVENTOR.RND"), inventory);
}

// Three items and a header make 4 records, so pointer 40 lies past the end. BOLT sorts first and
// is valid: the unchanged file proves that the pointers are checked before the first item is
// written, not as the pass reaches them.
TEST_F(ResetData, AnIndexPointerPastTheItemFileStopsBeforeAnyWrite) {
  f.index({{"BOLT", "01", 2}, {"ZZZ", "01", 40}});
  const std::string inventory = f.bytes("INVENTOR.RND");
  try {
    run(ResetInventoryAmounts, reset_keys({1, 10}));
    ADD_FAILURE() << "the job went on";
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.kind, ProgramEnd::Kind::Fatal);
  }
  EXPECT_EQ(f.bytes("INVENTOR.RND"), inventory);
  EXPECT_TRUE(f.exists("INBKET.RND"));
  EXPECT_NE(st.row(25).find("INDEX.RND is damaged"), std::string::npos) << st.dump();
}

// ---------------------------------------------------------------------------------------------
// Entry 5.

// The keys of the fifteen field questions: "Y" for those in `yes`, then confirmed.
std::string field_keys(const std::vector<int>& yes) {
  std::string keys;
  for (int q = 1; q <= 15; ++q) keys += std::find(yes.begin(), yes.end(), q) != yes.end() ? "Y" : "{Enter}";
  return keys + "y";
}

// Revising checks product lines against INPRLINE, so the file has to exist before a job starts.
// The three codes are chosen for the pattern A?C, which takes ABC and AXC but not ABD.
struct Revise : Job {
  void SetUp() override { f.lines({"ABC", "AXC", "ABD"}); }
};

struct SelectionCase {
  const char* name;
  const char* division;
  const char* line;
  const char* start;
  const char* end;
  // File record numbers, not positions: AAA is 2, the three BOLTs are 3, 4 and 5, BOX 6, CAP 7 and
  // NUT 8.
  std::vector<int> revised;  // item records
};
void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

struct Selection : Revise, ::testing::WithParamInterface<SelectionCase> {};

TEST_P(Selection, OnlyItemsOfTheDivisionLineAndRangeAreOffered) {
  const SelectionCase& c = GetParam();
  cb.division = c.division;
  // BOLT is held in three divisions; the index order is AAA, BOLT 00/01/02, BOX, CAP, NUT.
  const std::vector<ItemRecord> items = {item("AAA", "01", "ABC"), item("BOLT", "00", "ABC"),
                                         item("BOLT", "01", "ABC"), item("BOLT", "02", "ABC"),
                                         item("BOX", "01", "AXC"),  item("CAP", "01", "ABD"),
                                         item("NUT", "02", "ABC")};
  f.items(items);
  f.keys_of(items);
  std::string keys = std::string(c.line) + "{Enter}" + c.start + "{Enter}" + c.end + "{Enter}" + field_keys({2});
  // Keys are supplied for the expected items alone. An item offered beyond them would run the
  // script dry and throw, and one offered too few would leave its type at "P".
  for (size_t i = 0; i < c.revised.size(); ++i) keys += "{Enter}My";  // the code offered, type M, correct
  run(ReviseInventory, keys);
  for (size_t i = 0; i < items.size(); ++i) {
    const int k = static_cast<int>(i) + 2;
    const bool revised = std::find(c.revised.begin(), c.revised.end(), k) != c.revised.end();
    EXPECT_EQ(f.item_at(k).product_type, revised ? "M" : "P") << items[i].product_code << " " << items[i].division;
  }
}

// A blank line, start and end select everything in the division. The BOLT cases pin down the ends
// of the range: the start must reach back to the first of several equal codes (division 00, record
// 3) and the end must take in the last one (division 02, record 5).
INSTANTIATE_TEST_SUITE_P(
    Selections, Selection,
    ::testing::Values(SelectionCase{"all lines whole index", "01", "", "", "", {2, 4, 6, 7}},
                      SelectionCase{"pattern A?C", "01", "A?C", "", "", {2, 4, 6}},
                      SelectionCase{"listed line", "01", "ABD", "", "", {7}},
                      SelectionCase{"range BOLT to BOX", "01", "", "BOLT", "BOX", {4, 6}},
                      SelectionCase{"first BOLT division 00", "00", "", "BOLT", "BOLT", {3}},
                      SelectionCase{"last BOLT division 02", "02", "", "BOLT", "BOLT", {5}},
                      SelectionCase{"other divisions inside the range", "02", "", "BOLT", "NUT", {5, 8}}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

// The starting item is the same in all cases, 4 units at 1 and 6 at 2; q1, q2, c1 and c2 are the
// two layers expected after the save.
struct LayerCase {
  const char* name;
  std::vector<int> fields;
  const char* edits;  // the keys of the chosen fields
  float q1, q2;
  double c1, c2;
};
void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.name; }

struct Layers : Revise, ::testing::WithParamInterface<LayerCase> {};

TEST_P(Layers, ANewQuantityOrCostCollapsesTheLayers) {
  const LayerCase& c = GetParam();
  ItemRecord bolt = item("BOLT");
  bolt.qty_1 = 4;
  bolt.cost_1 = 1;
  bolt.qty_2 = 6;
  bolt.cost_2 = 2;
  f.items({bolt});
  f.keys_of({bolt});
  run(ReviseInventory, "{Enter}{Enter}{Enter}" + field_keys(c.fields) + "{Enter}" + c.edits + "y");
  const ItemRecord got = f.item_at(2);
  EXPECT_FLOAT_EQ(got.qty_1, c.q1);
  EXPECT_FLOAT_EQ(got.qty_2, c.q2);
  EXPECT_DOUBLE_EQ(got.cost_1, c.c1);
  EXPECT_DOUBLE_EQ(got.cost_2, c.c2);
}

// The average cost is (4 x 1 + 6 x 2) / 10 = 1.6. A changed quantity puts all units in the first
// layer at that average, and a quantity left at 10 keeps both layers. Choosing the cost collapses
// them even when the value is left alone: 10 units at 1.6. With both typed, the new quantity takes
// the typed cost.
INSTANTIATE_TEST_SUITE_P(
    Rules, Layers,
    ::testing::Values(LayerCase{"quantity 10 to 12", {7}, "{Tab}12{Enter}", 12, 0, 1.6, 0},
                      LayerCase{"quantity left at 10", {7}, "{Enter}", 4, 6, 1, 2},
                      LayerCase{"cost chosen and left", {13}, "{Enter}", 10, 0, 1.6, 0},
                      LayerCase{"quantity and cost", {7, 13}, "{Tab}12{Enter}{Tab}3.25{Enter}", 12, 0, 3.25, 0},
                      LayerCase{"cost alone", {13}, "{Tab}2.5{Enter}", 10, 0, 2.5, 0}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

TEST_F(Revise, ValuesAreStoredInTheirFormsAndShownAsTheirWords) {
  ItemRecord bolt = item("BOLT");
  f.items({bolt});
  f.keys_of({bolt});
  const std::string keys = "{Enter}{Enter}{Enter}" + field_keys({2, 8, 10, 11, 13, 14, 15}) +
                           "{Enter}M{Tab}AB{Enter}{Tab}2.5{Enter}{Tab}1.234{Enter}{Tab}1.23456{Enter}XE";
  // Without the last "y" the run stops at the question, while the edited values still stand on the
  // screen. A field's row is its question number plus 4, so question 2 is on row 6 and question 15
  // on row 19.
  EXPECT_THROW(run(ReviseInventory, keys), ScriptExhausted);  // at "Is the above correct"
  EXPECT_EQ(row(6).substr(33, 12), "Manufactured");
  EXPECT_EQ(row(18).substr(33, 8), "Exempt  ");
  EXPECT_EQ(row(19).substr(33, 8), "Extra   ");
  EXPECT_EQ(row(14).substr(33, 5), "    2");  // 2.5 to the even neighbour
  run(ReviseInventory, keys + "y");
  const ItemRecord got = f.item_at(2);
  EXPECT_EQ(got.product_type, "M");
  EXPECT_EQ(got.vendor_code, "AB    ");
  EXPECT_EQ(got.lead_time_days, 2);
  EXPECT_FLOAT_EQ(got.minimum_stock, 1.234f);
  // Costs keep four decimals: 1.23456 is stored as 1.2346.
  EXPECT_DOUBLE_EQ(got.cost_1, 1.2346);
  EXPECT_EQ(got.tax_flag_1, "X");
  EXPECT_EQ(got.tax_flag_2, "E");
  // A half goes to the even neighbour both ways.
  run(ReviseInventory, "{Enter}{Enter}{Enter}" + field_keys({10}) + "{Enter}{Tab}3.5{Enter}y");
  EXPECT_EQ(f.item_at(2).lead_time_days, 4);
}

// Every refused value is followed by a good one for the same field, so the script only fits if the
// field is asked again. 40000 has the digits of a valid entry but exceeds 32767, the largest
// 2-byte integer, while -7 is accepted.
TEST_F(Revise, RefusedValuesAreAskedAgain) {
  ItemRecord bolt = item("BOLT");
  f.items({bolt});
  f.keys_of({bolt});
  // A type of Q, a lead time past a 2-byte integer, a tax flag 2 of I, a line not listed: each beeps.
  run(ReviseInventory, "{Enter}{Enter}{Enter}" + field_keys({2, 3, 10, 15}) +
                           "{Enter}QS{Tab}ZZZ{Enter}{Tab}AXC{Enter}{Tab}99999{Enter}{Tab}40000{Enter}{Tab}-7{Enter}IXy");
  const ItemRecord got = f.item_at(2);
  EXPECT_EQ(got.product_type, "S");
  EXPECT_EQ(got.product_line, "AXC");
  EXPECT_EQ(got.lead_time_days, -7);
  EXPECT_EQ(got.tax_flag_2, "X");
  EXPECT_GE(st.keyboard.bells(), 5);
}

// The size check shows that an unknown code does not create an item: header and two items make
// three records.
TEST_F(Revise, ACodeNotOnFileAtTheOfferIsAskedAgain) {
  const std::vector<ItemRecord> items = {item("BOLT"), item("NUT")};
  f.items(items);
  f.keys_of(items);
  // At BOLT's offer: NON, then NUT, which is revised and from which the visit goes on (to its end).
  run(ReviseInventory, "{Enter}{Enter}{Enter}" + field_keys({2}) + "{Tab}NON{Enter}{Tab}NUT{Enter}My");
  EXPECT_EQ(f.item_at(2).product_type, "P");
  EXPECT_EQ(f.item_at(3).product_type, "M");
  EXPECT_EQ(f.bytes("INVENTOR.RND").size(), 3 * kItemRecordLength);
  EXPECT_EQ(st.keyboard.bells(), 1);
}

// The scripts stop at the line, the start, the end, after going back up to the line, at the
// unconfirmed questions, at questions confirmed without a yes, and at the first item offered.
TEST_F(Revise, EscAtEachStepEndsTheJobWithNothingWritten) {
  const std::vector<ItemRecord> items = {item("BOLT"), item("NUT")};
  f.items(items);
  f.keys_of(items);
  const std::string inventory = f.bytes("INVENTOR.RND");
  for (const std::string keys : {"{Esc}", "{Enter}{Esc}", "{Enter}{Enter}{Esc}", "{Enter}{Enter}{Up}{Up}{Esc}",
                                 "{Enter}{Enter}{Enter}Y{Esc}nn", "{Enter}{Enter}{Enter}{Esc}y",
                                 "{Enter}{Enter}{Enter}Y{Esc}y{Esc}"}) {
    run(ReviseInventory, keys);
    EXPECT_EQ(f.bytes("INVENTOR.RND"), inventory) << keys;
    EXPECT_EQ(st.keyboard.pending(), 0u) << keys;
  }
  // Esc while editing goes to the question; "N" there goes back to the first chosen field.
  run(ReviseInventory, "{Enter}{Enter}{Enter}" + field_keys({2, 4}) + "{Enter}M{Esc}nS{Esc}y{Esc}");
  EXPECT_EQ(f.item_at(2).product_type, "S");
}

TEST_F(Revise, AnEmptyIndexSaysSo) {
  f.items({});
  f.index({});
  EXPECT_THROW(run(ReviseInventory, ""), ScriptExhausted);
  EXPECT_NE(row(24).find("No inventory items on file."), std::string::npos) << st.dump();
}

// The division comes from the inventory header, here "01", and not from the context block's "05".
// Both divisions hold BOLT, so the wrong choice would show in record 3.
TEST_F(Revise, UnderACentralWarehouseTheCentralDivisionIsRevised) {
  cb.central_warehouse = "Y";
  cb.division = "05";
  const std::vector<ItemRecord> items = {item("BOLT", "01"), item("BOLT", "05")};
  f.items(items, false, "01");
  f.keys_of(items);
  run(ReviseInventory, "{Enter}{Enter}{Enter}" + field_keys({2}) + "{Enter}My");
  EXPECT_EQ(f.item_at(2).product_type, "M");
  EXPECT_EQ(f.item_at(3).product_type, "P");
  EXPECT_EQ(row(1).substr(34, 13), " Division 01 ");
}

// With the switch on, the old alias is retired in place by negating its pointer, 2 to -2, which
// keeps INDEX sorted and its count unchanged; the new alias goes to INOVER. With the switch off,
// the item's field changes and neither index file does.
TEST_F(Revise, ANewVendorProductCodeMovesItsAliasWhenTheSwitchIsOn) {
  for (bool alias_on : {true, false}) {
    SCOPED_TRACE(alias_on ? "switch on" : "switch off");
    ItemRecord bolt = item("BOLT");
    bolt.vendor_product_code = "OLD-1";
    f.items({bolt}, alias_on);
    f.index({{"BOLT", "01", 2}, {"OLD-1", "01", 2}});
    write_host_file(st.data_file("INOVER.RND"), "");
    run(ReviseInventory, "{Enter}{Enter}{Enter}" + field_keys({9}) + "{Enter}{Tab}NEW-1{Enter}y");
    EXPECT_EQ(f.item_at(2).vendor_product_code, PadRight("NEW-1", 12));
    const std::vector<IndexEntry> index = f.entries("INDEX.RND"), over = f.entries("INOVER.RND");
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index[1].item_record, alias_on ? -2 : 2);  // OLD-1
    ASSERT_EQ(over.size(), alias_on ? 1u : 0u);
    if (alias_on) {
      EXPECT_EQ(over[0].key(), index_key("NEW-1", "01"));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Stock entry at another process while the jobs run: no quantity is lost.

// Posts `count` receipts of one unit at 1.00 to the item at record `record`, as stock entry saves.
void post_receipts(const TestStation& same_data, int record, const std::string& code, int count) {
  TestStation other(same_data, 0);
  ContextBlock c = block();
  // Long enough that a posting waits for a job's lock instead of giving up.
  c.file_wait_seconds = 30000;
  cvx::Run r(c, other, "ZQTX");
  r.files().open(2, DataFileName(c, "INDEX"), kIndexRecordLength);
  r.files().open(4, DataFileName(c, "INVENTOR"), kItemRecordLength);
  zqtx::PostingSetup ps;
  ps.division = "01";
  ps.accounting_date = c.accounting_date;
  ps.keep_history = true;
  ps.period = SalesPeriodOf(c.fiscal_period, "909192");
  zqtx::TransactionLine l;
  l.product_code = PadRight(code, 12);
  l.quantity = 1;
  l.unit = "EA";
  l.price = 1;
  l.extension = 1;
  l.record = static_cast<int16_t>(record);
  // One save per receipt, so that the files are taken and released between them and a job can get
  // in between two postings.
  for (int i = 0; i < count; ++i) zqtx::SaveTransaction(r, ps, zqtx::kReceiveStock, {l});
}

int wait_child(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal gives -1, which cannot be mistaken for the exit code 0 that callers
  // expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The item has already been offered with 10 units when 3 more arrive, so saving the copy read at
// the offer would bring the quantity back to 10. The save has to keep the 13 on file and change
// just the chosen fields.
TEST_F(Revise, APostingWhileAnItemIsEditedKeepsItsQuantity) {
  for (bool cost_chosen : {false, true}) {
    SCOPED_TRACE(cost_chosen ? "cost revised too" : "description only");
    ItemRecord bolt = item("BOLT");
    bolt.qty_1 = 10;
    bolt.cost_1 = 2;
    f.items({bolt});
    f.keys_of({bolt});
    // The shell key in the description field: meanwhile another process receives 3 BOLT.
    st.fake_shell.on_run = [this] {
      const pid_t pid = fork();
      if (pid == 0) {
        post_receipts(st, 2, "BOLT", 3);
        // Leaves the child at once, so it does not go on with the test or run the parent's
        // clean-up a second time.
        _exit(0);
      }
      EXPECT_EQ(wait_child(pid), 0);
    };
    const std::vector<int> fields = cost_chosen ? std::vector<int>{1, 13} : std::vector<int>{1};
    run(ReviseInventory, "{Enter}{Enter}{Enter}" + field_keys(fields) + "{Enter}{F6}{Tab}NEW{Enter}" +
                             (cost_chosen ? "{Tab}2{Enter}" : "") + "y");
    const ItemRecord got = f.item_at(2);
    EXPECT_EQ(got.description.substr(0, 3), "NEW");
    EXPECT_FLOAT_EQ(got.qty_1 + got.qty_2, 13);
    // Revising the cost collapses the layers over the quantity as it stands at the save: 10 and 3
    // become 13 units in the first layer, all at the typed cost of 2.
    if (cost_chosen) {
      EXPECT_FLOAT_EQ(got.qty_2, 0);
      EXPECT_DOUBLE_EQ(got.cost_1, 2);
    }
  }
}

std::vector<ItemRecord> items_for_postings(int count) {
  std::vector<ItemRecord> many;
  for (int i = 0; i < count; ++i) {
    char code[13];
    // Zero-padded numbers make the index order equal the record order: P00000 is record 2 and
    // P01499 record 1501.
    std::snprintf(code, sizeof code, "P%05d", i);
    ItemRecord it = full_item(code, "01");
    // Leaves 4 units in the first layer, the base of the sums 4 + 1 = 5 and 4 + 20 = 24 tested
    // below. The pointers into history, sales and serial files are cleared because the tests using
    // these items do not write those files.
    it.qty_2 = 0;
    it.history_first = it.history_last = 0;
    it.sales_rec_year1 = it.sales_rec_year2 = it.sales_rec_year3 = 0;
    it.serial_first = 0;
    many.push_back(it);
  }
  return many;
}

TEST_F(Job, APostingThatTheResetWaitsForKeepsItsQuantity) {
  const std::vector<ItemRecord> items = items_for_postings(3);
  f.items(items);
  f.keys_of(items);
  // Two one-byte channels: done carries signals from the child to the test, go the other way. They
  // fix the order lock, wait, release, post, retry without relying on timing.
  int go[2], done[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(done), 0);
  char b = 0;
  // Stock entry holds INVENTOR's lock when the reset comes to the first item; while the reset
  // waits, it lets go and posts a receipt to that item.
  const pid_t pid = fork();
  if (pid == 0) {
    TestStation other(st, 0);
    ContextBlock c = block();
    cvx::Run holder(c, other, "ZQTX");
    holder.files().open(4, DataFileName(c, "INVENTOR"), kItemRecordLength);
    holder.files().lock(4);
    // The first byte says that the lock is held, so the reset cannot start before it. The child
    // then keeps the lock until the reset has been seen waiting.
    if (write(done[1], "r", 1) != 1 || read(go[0], &b, 1) != 1) _exit(2);
    holder.files().unlock(4);
    post_receipts(st, 2, "P00000", 1);
    _exit(write(done[1], "d", 1) == 1 ? 0 : 3);
  }
  ASSERT_EQ(read(done[0], &b, 1), 1);
  bool waited = false;
  // Called while the reset pauses for the lock. It returns only after the receipt is complete, so
  // the reset's next try finds 5 units. Had it read the item before it got the lock, it would
  // write back 4. The flag is needed because the child sends no further byte and a second read
  // would block.
  st.fake_clock.on_pause = [&] {
    if (waited) return;
    waited = true;
    EXPECT_EQ(write(go[1], "g", 1), 1);
    EXPECT_EQ(read(done[0], &b, 1), 1);
  };
  run(ResetInventoryAmounts, reset_keys({2}));
  ASSERT_EQ(wait_child(pid), 0);
  EXPECT_TRUE(waited);
  const ItemRecord got = f.item_at(2);
  EXPECT_FLOAT_EQ(got.qty_1 + got.qty_2, 5);
  EXPECT_EQ(got.qty_committed, 0);
  for (int fd : {go[0], go[1], done[0], done[1]}) close(fd);
}

TEST_F(Job, PostingsBesideAResetOfTheTransactionsChainIntoTheHistoryAsItStands) {
  // Enough items for the pass to take a while; postings go to the last one and the first one,
  // waiting while the history file is held.
  const std::vector<ItemRecord> many = items_for_postings(1500);
  const int last = static_cast<int>(many.size()) + 1;
  // The reset must outwait the postings just as they outwait it.
  cb.file_wait_seconds = 30000;
  f.items(many);
  f.keys_of(many);
  const pid_t pid = fork();
  if (pid == 0) {
    post_receipts(st, last, "P01499", 20);
    post_receipts(st, 2, "P00000", 20);
    _exit(0);
  }
  run(ResetInventoryAmounts, reset_keys({2, 10}));
  ASSERT_EQ(wait_child(pid), 0);
  check_posted(last);
  check_posted(2);
}

// The number of history records is not fixed: receipts posted before the clearing lose theirs,
// later ones keep them. What must hold is that no pointer leads past the end of the file or into
// another item's records.
void Job::check_posted(int k) {
  {
    const ItemRecord got = f.item_at(k);
    EXPECT_FLOAT_EQ(got.qty_1 + got.qty_2, 24) << k;
    EXPECT_EQ(got.qty_committed, 0) << k;
    // Whatever history the item has now lies in the history file as it stands, chained to itself.
    const std::string history = f.bytes("INBKET.RND");
    const int32_t records = static_cast<int32_t>(history.size() / kHistoryRecordLength);
    int n = 0;
    // Follows the chain from the item's first record; 0 ends it and record 1 is not an item's
    // transaction. A pointer beyond the file would be one kept from before INBKET was deleted.
    for (int32_t h = got.history_first; h > 1; ++n) {
      ASSERT_LE(h, records) << k;
      const ItemTransactionRecord t =
          decode_item_transaction_record(std::string_view(history).substr((h - 1) * kHistoryRecordLength, kHistoryRecordLength));
      EXPECT_EQ(t.product_code, got.product_code) << k;
      h = t.next_for_item;
      // At most 20 receipts went to the item, so a longer walk means the chain runs in a circle;
      // this ends the loop.
      ASSERT_LE(n, 20) << k;
    }
  }
}

}  // namespace
}  // namespace cvx::zqtl
