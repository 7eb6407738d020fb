#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "items/zqmt/test_support.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "transactions/zqtx/posting.h"

namespace cvx::zqmt_test {
namespace {

void with_items(Session& s, const std::vector<ItemRecord>& items, bool alias_on = false,
                std::vector<IndexEntry> extra = {}) {
  write_sysparam(s.st, {"01"});
  write_items(s.st, header(alias_on), items);
  std::vector<IndexEntry> keys = std::move(extra);
  for (size_t i = 0; i < items.size(); ++i)
    keys.push_back(entry(items[i].product_code, items[i].division, static_cast<int>(i) + 2));
  std::sort(keys.begin(), keys.end(), [](const IndexEntry& a, const IndexEntry& b) { return a.key() < b.key(); });
  write_index(s.st, "INDEX.RND", keys);
}

// BMMASTER with lines 2.. as given (component, next line).
void write_bill_of_material(TestStation& st, const std::vector<std::pair<std::string, int>>& lines) {
  BillOfMaterialHeader h;
  h.line_count = static_cast<int16_t>(lines.size());
  h.rebuilt_date = "910101";
  std::string out = encode(h);
  for (const auto& [component, next] : lines) {
    BillOfMaterialLine l;
    l.parent_code = "ABC";
    l.division = "01";
    l.component_code = component;
    l.next_line = static_cast<int16_t>(next);
    out += encode(l);
  }
  write_host_file(st.data_file("BMMASTER.RND"), out);
}

// INSALE91 (fiscal year 2) with ABC's figures as record 2: units sold in month 3.
void write_year_two_sales(TestStation& st, double units_sold) {
  SalesHeader sh;
  sh.record_count = 1;
  sh.rest = std::string(398, ' ');
  SalesHistoryRecord sr;
  sr.product_code = "ABC";
  sr.division = "01";
  sr.units_sold[2] = units_sold;
  write_host_file(st.data_file("INSALE91.RND"), encode(sh) + encode(sr));
}

// "ABC" chosen, "Delete this item", "Are you sure" answered Yes.
const std::string kDelete = "ABC{Enter}2Y";

TEST(ZqmtDelete, MarksTheItemKillsItsKeyAndTheLeavingShuffleDropsIt) {
  Session s;
  with_items(s, {item("AAA"), item("ABC")});
  s.run(kDelete + "{Enter}");
  ASSERT_TRUE(s.exhausted);  // back at the code field
  EXPECT_EQ(item_at(s.st, 3).product_code, kDeletedProductCode);
  EXPECT_EQ(keys_of(entries_of(s.st, "INDEX.RND")), "AAA/01/2 ABC/01/-3 ");
  s.run("{Esc}");
  ASSERT_FALSE(s.exhausted);
  EXPECT_EQ(keys_of(entries_of(s.st, "INDEX.RND")), "AAA/01/2 ");
  EXPECT_EQ(header_of(s.st).item_count, 2);
}

TEST(ZqmtDelete, TellsWhichItemWasDeleted) {
  Session s;
  with_items(s, {item("ABC")});
  s.run(kDelete);
  ASSERT_TRUE(s.exhausted);
  EXPECT_NE(s.row(24).find("The item 'ABC         ' has been deleted."), std::string::npos) << s.st.dump();
}

TEST(ZqmtDelete, NeedsLevelEight) {
  for (const char* level : {"7", "8"}) {
    Session s;
    s.cb.user_level = level;
    with_items(s, {item("ABC")});
    s.run("ABC{Enter}2");
    const bool refused = std::string(level) == "7";
    ASSERT_TRUE(s.exhausted);
    if (refused) {
      EXPECT_NE(s.row(24).find("Higher password level required."), std::string::npos) << s.st.dump();
      EXPECT_EQ(s.st.keyboard.bells(), 1);
    } else {
      EXPECT_NE(s.row(24).find("Are you sure"), std::string::npos) << s.st.dump();
    }
    EXPECT_EQ(item_at(s.st, 2).product_code, "ABC         ");
  }
}

TEST(ZqmtDelete, ALiveBillOfMaterialLineBlocksAMarkedChainDoesNot) {
  {
    Session s;
    ItemRecord it = item("ABC");
    it.bom_head = 2;
    with_items(s, {it});
    write_bill_of_material(s.st, {{kDeletedComponentCode, 3}, {"PART", 0}});
    s.run(kDelete);
    ASSERT_TRUE(s.exhausted);
    EXPECT_NE(s.row(24).find("Item part of bill of material. Cannot delete."), std::string::npos) << s.st.dump();
    s.run("{Enter}{Esc}");
    EXPECT_EQ(item_at(s.st, 2).product_code, "ABC         ");
    EXPECT_EQ(keys_of(entries_of(s.st, "INDEX.RND")), "ABC/01/2 ");
  }
  {
    Session s;
    ItemRecord it = item("ABC");
    it.bom_head = 2;
    with_items(s, {it});
    write_bill_of_material(s.st, {{kDeletedComponentCode, 3}, {kDeletedComponentCode, 0}});
    s.run(kDelete + "{Enter}{Esc}");
    ASSERT_FALSE(s.exhausted) << s.st.dump();
    EXPECT_EQ(item_at(s.st, 2).product_code, kDeletedProductCode);
  }
}

struct QuestionCase {
  float stock;
  double units_sold;        // in month 3 of fiscal year 2 (file INSALE91)
  const char* keys;         // after the delete's own keys
  const char* first_text;   // the first message shown, or "" for none
  bool deleted;
};

TEST(ZqmtDelete, StockAndSalesHistoryAreAskedAbout) {
  const QuestionCase cases[] = {
      {-2, 0, "{Enter}N", "Item has stock.", false},
      {-2, 0, "{Enter}Y{Enter}", "Item has stock.", true},
      {0, 4, "{Enter}N", "Item has sales history.", false},
      {0, 4, "{Enter}Y{Enter}", "Item has sales history.", true},
      {5, 4, "{Enter}Y{Enter}Y{Enter}", "Item has stock.", true},
      {0, 0.00001, "{Enter}", "The item 'ABC         ' has been deleted.", true},
  };
  for (const QuestionCase& c : cases) {
    auto fixture = [&](Session& s) {
      ItemRecord it = item("ABC");
      it.qty_1 = c.stock;
      it.sales_rec_year2 = 2;
      with_items(s, {it});
      write_year_two_sales(s.st, c.units_sold);
    };
    {
      Session s;
      fixture(s);
      s.run(kDelete);
      ASSERT_TRUE(s.exhausted);
      EXPECT_NE(s.row(24).find(c.first_text), std::string::npos) << c.stock << " " << s.st.dump();
    }
    Session s;
    fixture(s);
    s.run(kDelete + c.keys + "{Esc}");
    ASSERT_FALSE(s.exhausted) << c.stock << " " << c.units_sold << s.st.dump();
    EXPECT_EQ(item_at(s.st, 2).product_code == kDeletedProductCode, c.deleted) << c.stock << " " << c.units_sold;
  }
}

TEST(ZqmtDelete, RemovesItsAliasAndLeavesAnotherItemsKey) {
  Session s;
  ItemRecord abc = item("ABC");
  abc.vendor_product_code = "XYZ";
  ItemRecord xyz = item("XYZ");
  ItemRecord def = item("DEF");
  def.vendor_product_code = "V1";
  with_items(s, {abc, xyz, def}, true, {entry("V1", "01", 4)});
  // ABC's vendor product code is XYZ's own code: XYZ keeps its key; DEF's alias V1 goes.
  s.run(kDelete + "{Enter}" "DEF{Enter}2Y{Enter}");
  ASSERT_TRUE(s.exhausted);
  EXPECT_EQ(keys_of(entries_of(s.st, "INDEX.RND")), "ABC/01/-2 DEF/01/-4 V1/01/-4 XYZ/01/3 ");
}

TEST(ZqmtChange, MovesTheAliasToTheNewVendorProductCode) {
  Session s;
  ItemRecord abc = item("ABC");
  abc.vendor_product_code = "V1";
  with_items(s, {abc}, true, {entry("V1", "01", 2)});
  // Fields 1 to 18 with Enter (17 is closed for an item on file), then field 19.
  std::string keys = "ABC{Enter}1";
  for (int i = 0; i < 16; ++i) keys += "{Enter}";
  s.run(keys + "{Tab}V2{Enter}{Esc}Y");
  ASSERT_TRUE(s.exhausted);
  EXPECT_EQ(item_at(s.st, 2).vendor_product_code, "V2          ");
  EXPECT_EQ(keys_of(entries_of(s.st, "INDEX.RND")), "ABC/01/2 V1/01/-2 ");
  EXPECT_EQ(keys_of(entries_of(s.st, "INOVER.RND")), "V2/01/2 ");
}

TEST(ZqmtChange, AnAliasEqualToAnotherItemsCodeIsNotAdded) {
  Session s;
  with_items(s, {item("ABC"), item("XYZ")}, true);
  std::string keys = "ABC{Enter}1";
  for (int i = 0; i < 16; ++i) keys += "{Enter}";
  s.run(keys + "{Tab}XYZ{Enter}{Esc}Y");
  ASSERT_TRUE(s.exhausted);
  EXPECT_EQ(item_at(s.st, 2).vendor_product_code, "XYZ         ");
  EXPECT_EQ(keys_of(entries_of(s.st, "INDEX.RND")), "ABC/01/2 XYZ/01/3 ");
  EXPECT_TRUE(entries_of(s.st, "INOVER.RND").empty());
}

TEST(ZqmtChange, AnItemReachedByItsAliasShowsItsOwnCode) {
  Session s;
  ItemRecord abc = item("ABC");
  abc.vendor_product_code = "V1";
  with_items(s, {abc}, false, {entry("V1", "01", 2)});
  s.run("V1{Enter}");
  ASSERT_TRUE(s.exhausted);
  EXPECT_EQ(s.st.screen_mem.text(1, 17, 12), "ABC         ");
}

TEST(ZqmtChange, AnItemReachedByItsAliasIsChangedUnderItsOwnCode) {
  Session s;
  ItemRecord abc = item("ABC");
  abc.vendor_product_code = "V1";
  // The alias switch is off now; the alias entry made earlier is still there.
  with_items(s, {abc}, false, {entry("V1", "01", 2)});
  s.run("V1{Enter}1WIDE{Enter}{Esc}Y{Esc}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_EQ(header_of(s.st).item_count, 1);
  EXPECT_EQ(item_at(s.st, 2).product_code, "ABC         ");
  EXPECT_EQ(item_at(s.st, 2).description.substr(0, 12), "ITEM ABCWIDE");
}

// A station whose keyboard lets another station act just before the key at a given place of
// its script is read.
class HookedKeyboard : public Keyboard {
 public:
  explicit HookedKeyboard(ScriptedKeyboard& inner) : inner_(inner) {}
  std::string read_key() override {
    fire();
    return inner_.read_key();
  }
  std::optional<std::string> poll_key() override {
    fire();
    return inner_.poll_key();
  }
  void bell() override { inner_.bell(); }
  // Runs `hook` once, when `consumed` keys of the script have been read.
  void at(size_t total, size_t consumed, std::function<void()> hook) {
    total_ = total;
    consumed_ = consumed;
    hook_ = std::move(hook);
  }
  std::function<void()> on_every_key;

 private:
  void fire() {
    if (on_every_key) on_every_key();
    if (hook_ && total_ - inner_.pending() == consumed_) {
      auto h = std::move(hook_);
      hook_ = nullptr;
      h();
    }
  }
  ScriptedKeyboard& inner_;
  size_t total_ = 0, consumed_ = 0;
  std::function<void()> hook_;
};

class HookedStation : public TestStation {
 public:
  explicit HookedStation(const TestStation& same_data_as) : TestStation(same_data_as, 0), hooked(keyboard) {
    keys_ = &hooked;
  }
  HookedKeyboard hooked;
};

// Another station posts one line of the movement to item record 2, through stock entry's own
// posting, in fiscal period 14 (year code 91).
void post_at_another_station(const TestStation& same_data_as, int movement, float quantity) {
  TestStation other(same_data_as, 0);
  ContextBlock cb = block();
  cb.fiscal_period = 14;
  Run r(cb, other, "ZQTX");
  r.files().open(2, DataFileName(cb, "INDEX"), kIndexRecordLength);
  r.files().open(4, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  zqtx::PostingSetup ps;
  ps.division = "01";
  ps.accounting_date = cb.accounting_date;
  ps.period = SalesPeriodOf(cb.fiscal_period, "909192");
  zqtx::TransactionLine line;
  line.product_code = PadRight("ABC", 12);
  line.quantity = quantity;
  line.price = 2;
  line.extension = 2 * quantity;
  line.record = 2;
  const zqtx::SaveOutcome out = zqtx::SaveTransaction(r, ps, movement, {line});
  EXPECT_EQ(out.posted, 1);
}

struct PostedMeanwhileCase {
  const char* what;
  float stock;
  bool history;           // units sold in INSALE91 already
  int movement;           // posted by the other station while the first is at its first question
  float quantity;
  const char* first;      // the first question's message
  const char* second;     // the one the posting makes due
  const char* answer;     // to the second "Are you sure"
  bool deleted;
  float stock_after;
};

TEST(ZqmtDelete, APostingAtAnotherStationDuringTheQuestionsIsNotHeldAndIsAskedAbout) {
  const PostedMeanwhileCase cases[] = {
      {"a receipt during the history question", 0, true, zqtx::kReceiveStock, 5, "Item has sales history.",
       "Item has stock.", "N", false, 5},
      {"a receipt during the history question, then yes", 0, true, zqtx::kReceiveStock, 5,
       "Item has sales history.", "Item has stock.", "Y", true, 5},
      {"a sale of the whole stock during the stock question", 5, false, zqtx::kSales, 5, "Item has stock.",
       "Item has sales history.", "N", false, 0},
  };
  for (const PostedMeanwhileCase& c : cases) {
    Session a;
    ItemRecord it = item("ABC");
    it.qty_1 = c.stock;
    it.cost_1 = 2;
    if (c.history) {
      it.sales_rec_year2 = 2;
      write_year_two_sales(a.st, 3);
    }
    with_items(a, {it});
    HookedStation st(a.st);
    ContextBlock cb = block();
    // The first question's message is taken, then the other station posts before "Are you sure"
    // is answered.
    const std::string keys =
        kDelete + "{Enter}Y" "{Enter}" + c.answer + (c.deleted ? "{Enter}" : "") + "{Esc}";
    st.type(keys);
    st.hooked.at(parse_keys(keys).size(), parse_keys(kDelete).size() + 1, [&] {
      EXPECT_NE(st.row(24).find("Are you sure you want to delete this item"), std::string::npos) << c.what;
      post_at_another_station(a.st, c.movement, c.quantity);
    });
    std::vector<std::string> asked;  // row 24 at each key read
    st.hooked.on_every_key = [&] { asked.push_back(st.row(24)); };
    const RunResult res = run_program(st, cb, "ZQMT", run_zqmt);
    EXPECT_EQ(res.target, "MENU") << c.what << st.dump();
    const auto shows = [&](const char* text) {
      return std::find_if(asked.begin(), asked.end(),
                          [&](const std::string& row) { return row.find(text) != std::string::npos; });
    };
    ASSERT_NE(shows(c.first), asked.end()) << c.what;
    EXPECT_GT(shows(c.second), shows(c.first)) << c.what;
    const ItemRecord after = item_at(a.st, 2);
    EXPECT_EQ(after.product_code == kDeletedProductCode, c.deleted) << c.what;
    // The posting kept: the delete wrote back the record as read under its lock.
    EXPECT_FLOAT_EQ(after.qty_1 + after.qty_2, c.stock_after) << c.what;
  }
}

TEST(ZqmtAdd, TwoStationsAddingOneCodeMakeOneItem) {
  Session a;
  with_items(a, {item("AAA")});
  HookedStation b(a.st);
  ContextBlock b_cb = block();
  // B looks NEW up and is asked whether to add it; before its answer A adds NEW and leaves.
  const std::string b_keys = "NEW{Enter}Y{Enter}1{Tab}FROM B{Enter}{Esc}Y{Esc}";
  b.type(b_keys);
  b.hooked.at(parse_keys(b_keys).size(), 4, [&] {
    const RunResult ra = a.run("NEW{Enter}Y" + new_item_keys("FROM A") + "Y{Esc}");
    EXPECT_EQ(ra.target, "MENU");
  });
  const RunResult rb = run_program(b, b_cb, "ZQMT", run_zqmt);
  EXPECT_EQ(rb.target, "MENU") << b.dump();
  EXPECT_FALSE(a.exhausted);

  EXPECT_EQ(header_of(a.st).item_count, 2);
  EXPECT_EQ(keys_of(entries_of(a.st, "INDEX.RND")), "AAA/01/2 NEW/01/3 ");
  EXPECT_EQ(item_at(a.st, 3).description.substr(0, 6), "FROM B");
  EXPECT_EQ(read_host_file(a.st.data_file("INVENTOR.RND")).size(), 3 * kItemRecordLength);
}

TEST(ZqmtAdd, ACancelledAddWhoseKeyWasShuffledMeanwhileLeavesItDead) {
  Session a;
  with_items(a, {item("AAA")});
  HookedStation b(a.st);
  ContextBlock b_cb = block();
  // B adds NEW and, while it is on the edit screen, A starts and leaves: A's shuffle moves NEW's
  // key into INDEX. B then cancels.
  const std::string b_keys = "NEW{Enter}Y" "WIDGET{Enter}P{Esc}NN{Esc}";
  b.type(b_keys);
  b.hooked.at(parse_keys(b_keys).size(), 5, [&] {
    a.run("{Esc}");
    EXPECT_EQ(keys_of(entries_of(a.st, "INDEX.RND")), "AAA/01/2 NEW/01/3 ");
  });
  const RunResult rb = run_program(b, b_cb, "ZQMT", run_zqmt);
  EXPECT_EQ(rb.target, "MENU") << b.dump();
  EXPECT_EQ(item_at(a.st, 3).product_code, kDeletedProductCode);
  // B's leaving shuffle dropped the dead entry; no live key points at the deleted record.
  EXPECT_EQ(keys_of(entries_of(a.st, "INDEX.RND")), "AAA/01/2 ");
}

}  // namespace
}  // namespace cvx::zqmt_test
