// ZQSN as a user meets it: the site check, the form's keys and checks, and its help texts.
#include <gtest/gtest.h>

#include "lib/frame/host.h"
#include "transactions/zqsn/test_support.h"
#include "transactions/zqsn/zqsn.h"

namespace cvx::zqsn {
namespace {

using namespace zqsn_test;

TEST(HelpText, TheMarkerEndsOrContinuesTheText) {
  const std::vector<std::string> table = {"Enter the code+", "and the name.", "Top|bottom line.", ""};
  EXPECT_EQ(HelpTextAt(table, 0), "Enter the codeand the name");
  EXPECT_EQ(HelpTextAt(table, 1), "and the name");
  EXPECT_EQ(HelpTextAt(table, 3), "");
  // (79 - length) / 2 + 1, halves to the even column.
  EXPECT_EQ(HelpColumn(25), 28);
  EXPECT_EQ(HelpColumn(24), 28);  // 28.5
  EXPECT_EQ(HelpColumn(22), 30);  // 29.5

  TestStation st;
  ContextBlock cb = block();
  cvx::Run r(cb, st, "ZQSN");
  ASSERT_TRUE(ShowHelpText(r, HelpTextAt(table, 2)));
  const int col = HelpColumn(11);  // "bottom line" is the longer part
  EXPECT_EQ(st.row(23).substr(static_cast<size_t>(col - 1), 4), "Top ");
  EXPECT_EQ(st.row(24).substr(static_cast<size_t>(col - 1), 11), "bottom line");
}

struct Session {
  Session() {
    write_sysparam(st, {{"01", "MAIN"}});
    write_items(st, {{"WIDGET", "01", 10, 1.0}});
  }
  TestStation st;
  ContextBlock cb = block();
  bool exhausted = false;
  RunResult run(const std::string& script) {
    st.type(script);
    try {
      return run_program(st, cb, "ZQSN", run_zqsn);
    } catch (const ScriptExhausted&) {
      exhausted = true;
      return {};
    }
  }
};

TEST(Zqsn, AGridSiteIsToldAndReturnsToMenu) {
  Session s;
  const RunResult res = s.run("{Enter}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_EQ(res.target, "MENU");
}


// Leaving the form's last field with Enter; the rest of the script answers what follows.
const char* const kToTheEnd = "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";

TEST(Zqsn, ANewNumberTypedOnTheFormIsSavedWithItsReceipt) {
  Session s;
  make_register_site(s.st);
  // One division: not asked. Country "B" is refused until "U" is typed.
  s.cb.country_code = "B";
  const RunResult res = s.run(std::string("1WIDGET{Enter}SN1{Enter}{Enter}{Enter}{Bksp}{Bksp}{Bksp}U{Enter}") +
                              kToTheEnd + "YN{F10}{F10}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_EQ(res.target, "MENU");
  EXPECT_GE(s.st.keyboard.bells(), 1);
  ASSERT_EQ(serial_count(s.st), 1);
  const SerialNumberRecord n = serial_at(s.st, 2);
  EXPECT_EQ(n.serial_number, "SN1         ");
  EXPECT_EQ(n.country_of_origin, "U  ");
  EXPECT_FLOAT_EQ(n.quantity, 1);
  EXPECT_DOUBLE_EQ(n.cost, 1);
  EXPECT_EQ(n.date_received, s.cb.accounting_date);
  EXPECT_EQ(history_count(s.st), 1);
  EXPECT_FLOAT_EQ(item_at(s.st, 2).qty_2, 1);
}

TEST(Zqsn, EndAtTheDuplicatePromptSavesNothingMore) {
  Session s;
  make_register_site(s.st);
  const RunResult res = s.run(std::string("1WIDGET{Enter}SN1{Enter}") + kToTheEnd + "{Enter}" +
                              "YYEND{Enter}{F10}{F10}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_EQ(res.target, "MENU");
  EXPECT_EQ(serial_count(s.st), 1);
}

}  // namespace
}  // namespace cvx::zqsn
