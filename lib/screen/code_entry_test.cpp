/*
 * Runs both entry functions against a scripted station: the keys are queued first, then the
 * function is called and its result, the screen rows and the number of bells are checked. The
 * fixture writes a small customer file with its index and builds the overflow list, so that index
 * and list interleave in key order. Tables of cases cover accepting, stepping and offering, and
 * the in-memory list tests reuse the same station. The bell count matters throughout, because it
 * tells a value accepted at once from one that was refused and replaced.
 */
#include "lib/screen/code_entry.h"

#include <gtest/gtest.h>

#include "platform/test_names.h"

#include "formats/codec.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

constexpr int kCustomers = 5, kCustomerIndex = 6;

// A customer index of 6-character codes (record length 8) over a customer file whose records
// hold the code and a 30-character name; CARTER and FOSTER are new codes in the overflow list.
struct CodeLookup : ::testing::Test {
  // The block and the station come before r because members are initialised in the order of
  // declaration and r is built from both.
  ContextBlock cb = testing_support::filled_block();
  TestStation st;
  cvx::Run r{cb, st, "ZRAB"};
  std::vector<std::string> list;

  void SetUp() override {
    // 36 is the 6-character code plus the 30-character name, which is why the data field below has
    // offset 6 and width 30.
    r.files().open(kCustomers, "F:\\ARCUSTS.RND", 36);
    r.files().open(kCustomerIndex, "F:\\ARINDEX.RND", 8);
    const char* names[][2] = {{"ADAMS ", "Adams Ltd"}, {"BAKER ", "Baker & Sons"}, {"DAVIS ", "Davis Inc"},
                              {"EVANS ", "Evans Bros"},  {"CARTER", "Carter Co"},     {"FOSTER", "Foster Farms"}};
    // Record 1 of the index holds the number of entries, so the entries themselves start at record
    // 2.
    std::string h(8, ' ');
    codec::put_i16(h, 0, 4);
    r.files().write(kCustomerIndex, 1, h);
    // Name i goes to customer record i + 2. The first four are entered in the index and the last
    // two in the list, so DAVIS points to record 4 and CARTER to record 6.
    for (int i = 0; i < 6; ++i) {
      std::string rec = names[i][0];
      rec += names[i][1];
      r.files().write(kCustomers, i + 2, rec);
      std::string e = names[i][0];
      // The pointer follows the code directly and ends the element, which is where the lookup
      // reads it in a list element.
      codec::put_i16(e, 6, static_cast<int16_t>(i + 2));
      if (i < 4)
        r.files().write(kCustomerIndex, i + 2, e);
      else
        list.push_back(e);
    }
  }
  // The result points to the fixture's list, so it must not be used after the fixture is gone.
  CodeEntryIn input(const std::string& code = "") {
    CodeEntryIn in;
    in.key_length = 6;
    in.index_file = kCustomerIndex;
    in.overflow_list = &list;
    in.index_count = 4;
    in.list_count = 2;
    in.code_row = 4;
    in.code_column = 10;
    in.data_row = 4;
    in.data_column = 20;
    in.data_file = kCustomers;
    in.data_width = 30;
    in.data_offset = 6;
    in.display_width = 6;
    in.code = code;
    in.program_code = "ZRAB";
    in.browse.index_entry_count = 4;
    in.browse.list_entry_count = 2;
    return in;
  }
  CodeEntryOut enter(const CodeEntryIn& in, const std::string& keys) {
    st.type(keys);
    return EnterCodeWithLookup(r, in);
  }
  // Screen columns count from 1 and the string from 0, so column 20 is index 19. An all-blank
  // field gives an empty string, since npos + 1 is 0.
  std::string data_field() {
    std::string t = st.row(4).substr(19, 30);
    return t.substr(0, t.find_last_not_of(' ') + 1);
  }
};

TEST_F(CodeLookup, CodesOfTheIndexAndOfTheListAreFound) {
  // Typed in small letters on purpose: upper_case is on by default, and the index holds capitals.
  CodeEntryOut out = enter(input(), "davis{Enter}");
  EXPECT_TRUE(out.found_in_index);
  EXPECT_FALSE(out.found_in_list);
  EXPECT_EQ(out.record_pointer, 4);
  EXPECT_EQ(data_field(), "Davis Inc");
  out = enter(input(), "CARTER{Enter}");
  EXPECT_FALSE(out.found_in_index);
  EXPECT_TRUE(out.found_in_list);
  EXPECT_EQ(out.record_pointer, 6);
  EXPECT_EQ(out.list_position, 1);
  EXPECT_EQ(data_field(), "Carter Co");
}

// Entries that match no key and must still be taken at the first Enter.
struct AcceptCase {
  const char* caller;
  const char* keys;
  bool blank_ok;
  const char* code;
};
// GoogleTest calls this to print the parameter in its messages.
void PrintTo(const AcceptCase& c, std::ostream* os) { *os << testing_names::Name(0, c.caller, c.keys, c.blank_ok ? "blank_ok" : "blank_refused").substr(2); }
class CodeLookupAccepts : public CodeLookup, public ::testing::WithParamInterface<AcceptCase> {};

TEST_P(CodeLookupAccepts, WithoutALookup) {
  const AcceptCase& c = GetParam();
  CodeEntryIn in = input();
  in.program_code = c.caller;
  in.blank_code_ok = c.blank_ok ? -1 : 0;
  CodeEntryOut out = enter(in, c.keys);
  EXPECT_FALSE(out.found_in_index);
  EXPECT_FALSE(out.found_in_list);
  EXPECT_EQ(out.record_pointer, 0);
  EXPECT_EQ(out.code, c.code);
  // Without this check a refusal could go unnoticed, as an offer rings once and then asks again.
  EXPECT_EQ(st.keyboard.bells(), 0);
}

// One case for each exception: a blank code where allowed, a question mark, the cash code padded
// to 6, and two of the callers that may enter new codes. ZED is in neither index nor list.
INSTANTIATE_TEST_SUITE_P(Cases, CodeLookupAccepts,
                         ::testing::Values(AcceptCase{"ZRAB", "{Enter}", true, "      "},
                                           AcceptCase{"ZRAB", "B?{Enter}", false, "B?    "},
                                           AcceptCase{"ZRAB", "CASH{Enter}", false, "CASH  "},
                                           AcceptCase{"ZRDX", "ZED{Enter}", false, "ZED   "},
                                           AcceptCase{"ZRNB", "ZED{Enter}", false, "ZED   "}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.caller, i.param.keys, i.param.blank_ok ? "blank_ok" : "blank_refused"); });

// The start code is already in the field when the first key is pressed.
struct StepCase {
  const char* start;
  const char* keys;
  const char* code;
  int bells;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << testing_names::Name(0, c.start, c.keys, "to", c.code).substr(2); }
class CodeLookupSteps : public CodeLookup, public ::testing::WithParamInterface<StepCase> {};

// The merged sequence is ADAMS BAKER CARTER DAVIS EVANS FOSTER.
TEST_P(CodeLookupSteps, ThroughTheMergedIndexAndList) {
  const StepCase& c = GetParam();
  // Esc is neither Enter nor a scroll key, so it ends the entry with whatever code the steps left
  // there.
  CodeEntryOut out = enter(input(c.start), std::string(c.keys) + "{Esc}");
  EXPECT_EQ(out.code, c.code) << c.start << c.keys;
  EXPECT_EQ(st.keyboard.bells(), c.bells) << c.start << c.keys;
}

// CZ lies between CARTER and DAVIS, so it checks that stepping from an unknown code skips neither
// neighbour. From BAKER one step crosses from the index to the list, and a second crosses back.
INSTANTIATE_TEST_SUITE_P(
    Keys, CodeLookupSteps,
    ::testing::Values(StepCase{"", "{F4}", "ADAMS ", 0}, StepCase{"", "{F3}", "FOSTER", 0},
                      StepCase{"BAKER", "{F4}", "CARTER", 0}, StepCase{"BAKER", "{F4}{F4}", "DAVIS ", 0},
                      StepCase{"DAVIS", "{F3}", "CARTER", 0}, StepCase{"CARTER", "{F3}", "BAKER ", 0},
                      StepCase{"CZ", "{F3}", "CARTER", 0}, StepCase{"CZ", "{F4}", "DAVIS ", 0},
                      // Past the end the code goes blank; the same key again only beeps; back brings the last.
                      StepCase{"FOSTER", "{F4}", "      ", 0}, StepCase{"FOSTER", "{F4}{F4}", "      ", 1},
                      StepCase{"FOSTER", "{F4}{F4}{F3}", "FOSTER", 1}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.start, i.param.keys, "to", i.param.code); });

struct NearestCase {
  const char* typed;
  const char* offered;
};
void PrintTo(const NearestCase& c, std::ostream* os) { *os << testing_names::Name(0, c.typed, "offers", c.offered).substr(2); }
class CodeLookupNearest : public CodeLookup, public ::testing::WithParamInterface<NearestCase> {};

// Enter on the unknown code rings once and puts the offer in the field; Esc then returns that
// offer.
TEST_P(CodeLookupNearest, OffersTheKeyThatSharesTheLongerBeginning) {
  CodeEntryOut out = enter(input(), std::string(GetParam().typed) + "{Enter}{Esc}");
  EXPECT_EQ(out.code, GetParam().offered);
  EXPECT_EQ(st.keyboard.bells(), 1);
}

// DAX shares 2 characters with DAVIS below and none with EVANS above. CAB shares 2 with CARTER
// above and none with BAKER below. ZZZ has no key above and AAA none below, so each gets the only
// neighbour there is.
INSTANTIATE_TEST_SUITE_P(Codes, CodeLookupNearest,
                         ::testing::Values(NearestCase{"DAX", "DAVIS "}, NearestCase{"CAB", "CARTER"},
                                           NearestCase{"BZ", "BAKER "}, NearestCase{"ZZZ", "FOSTER"},
                                           NearestCase{"AAA", "ADAMS "}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.typed, "offers", i.param.offered); });

TEST_F(CodeLookup, OfferShowsTheDataOfTheKeyOffered) {
  st.type("ZZZ{Enter}");
  // The script ends after the offer, so the next edit of the field throws. That leaves the screen
  // as the offer drew it.
  EXPECT_THROW(EnterCodeWithLookup(r, input()), ScriptExhausted);
  EXPECT_EQ(data_field(), "Foster Farms");
}

TEST_F(CodeLookup, LookupKeyChoosesInTheWindow) {
  // From a blank code two steps down reach the third key of the merged order, which comes from the
  // list.
  CodeEntryOut out = enter(input(), "{F5}{Down}{Down}{Enter}");
  EXPECT_EQ(out.code, "CARTER");
  EXPECT_TRUE(out.found_in_list);
  // The lookup key that opened the window must not be reported as the key that ended the entry.
  EXPECT_EQ(out.exit_key, "");
}

struct ListCase {
  const char* keys;
  bool found;
  float position;
  const char* value;
  int bells;
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << testing_names::Name(0, c.keys, c.found ? "found" : "not_found").substr(2); }
// Takes the station and the run from CodeLookup; the customer files play no part here.
class ListKey : public CodeLookup, public ::testing::WithParamInterface<ListCase> {
 public:
  // Two characters of key, matching the default key length, then the rest.
  std::vector<std::string> elements{"01Main", "03East", "05West"};
  ListKeyIn list_input() {
    ListKeyIn in;
    in.list = &elements;
    in.count = 3;
    in.rest_row = 10;
    in.rest_column = 5;
    in.entry_row = 8;
    in.entry_column = 30;
    in.program_code = "ZQTL";
    return in;
  }
};

TEST_P(ListKey, FindsStepsAndOffers) {
  const ListCase& c = GetParam();
  st.type(c.keys);
  ListKeyOut out = EnterListKey(r, list_input());
  EXPECT_EQ(out.found, c.found) << c.keys;
  // Positions are element numbers from 1; 2.5 means between the second and the third.
  EXPECT_FLOAT_EQ(out.position, c.position) << c.keys;
  EXPECT_EQ(out.value, c.value) << c.keys;
  EXPECT_EQ(st.keyboard.bells(), c.bells) << c.keys;
}

// Where Enter comes twice, the first is refused with an offer and the second accepts it. 00 with
// F3 has nothing below it and comes to the first element, and a blank value with F3 starts from
// the last.
INSTANTIATE_TEST_SUITE_P(
    Keys, ListKey,
    ::testing::Values(ListCase{"04{Esc}", false, 2.5f, "04", 0},      // between 03 and 05
                      ListCase{"04{Enter}{Enter}", true, 2, "03", 1},  // the tie goes to the lower
                      ListCase{"03{Enter}", true, 2, "03", 0}, ListCase{"03{F4}{Enter}", true, 3, "05", 0},
                      ListCase{"03{F3}{Enter}", true, 1, "01", 0}, ListCase{"05{F4}{Enter}", true, 3, "05", 0},
                      ListCase{"01{F3}{Enter}", true, 1, "01", 0}, ListCase{"04{F4}{Enter}", true, 3, "05", 0},
                      ListCase{"04{F3}{Enter}", true, 2, "03", 0}, ListCase{"{F3}{Enter}", true, 3, "05", 0},
                      ListCase{"{F4}{Enter}", true, 1, "01", 0}, ListCase{"00{F3}{Enter}", true, 1, "01", 0},
                      ListCase{"06{Enter}{Enter}", true, 3, "05", 1}, ListCase{"00{Enter}{Enter}", true, 1, "01", 1}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.keys, i.param.found ? "found" : "not_found"); });

// A key typed in full shows no rest. 03 with F4 moves to 05 and shows West. 02 shares one
// character with both 01 and 03, so the tie offers 01 and shows Main.
TEST_F(ListKey, RestIsShownForAScrollOrAnOfferOnly) {
  st.type("03{Enter}");
  EnterListKey(r, list_input());
  EXPECT_EQ(st.row(10).substr(4, 4), "    ");
  st.type("03{F4}{Enter}");
  EnterListKey(r, list_input());
  EXPECT_EQ(st.row(10).substr(4, 4), "West");
  st.type("02{Enter}{Enter}");
  EnterListKey(r, list_input());
  EXPECT_EQ(st.row(10).substr(4, 4), "Main");
}

// Three values that are in no element yet end the entry at the first Enter: a blank where allowed,
// a question mark, and a new key from the caller that may enter one.
TEST_F(ListKey, BlankPatternAndTheFreeCallerFinish) {
  ListKeyIn in = list_input();
  in.blank_ok = -1;
  st.type("{Enter}");
  EXPECT_EQ(EnterListKey(r, in).value, "  ");
  st.type("0?{Enter}");
  EXPECT_EQ(EnterListKey(r, list_input()).value, "0?");
  in = list_input();
  in.program_code = "ZRVE";
  st.type("07{Enter}");
  ListKeyOut out = EnterListKey(r, in);
  EXPECT_FALSE(out.found);
  EXPECT_EQ(out.value, "07");
  EXPECT_EQ(out.exit_key, "");
  // The count runs over all three entries, so none of them may have been refused.
  EXPECT_EQ(st.keyboard.bells(), 0);
}

}  // namespace
}  // namespace cvx
