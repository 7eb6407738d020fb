/*
 * Checks the labels at three levels: the margin arithmetic alone, label_product with a print file
 * opened directly, and whole runs driven by a key script. The whole runs go through the prompts
 * and end with the ProgramEnd that names the next program. LabelStation replaces the usual
 * scripted keyboard with one that keeps awaited keys apart from those seen while printing, so that
 * an Esc can be placed at an exact label. Results are read from the captured LPT1 output, the
 * screen rows and the selection left in the Labels object.
 */
#include "reports/zqlb/zqlb.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "lib/frame/host.h"
#include "lib/printing/print_job.h"
#include "platform/test_names.h"
#include "reports/zqre/test_support.h"

namespace cvx {
namespace {

// Keys read while waiting come from `keys`; the printing's looks at the keyboard without waiting
// see `polls` one at a time and nothing once it is used up, so a test says exactly where an Esc
// lands.
class LabelKeyboard : public Keyboard {
 public:
  explicit LabelKeyboard(Screen& s) : screen_(s) {}
  std::deque<std::string> keys;
  std::deque<std::optional<std::string>> polls;
  // Counts waits for a key, not polls, so a test can tell how often a question was asked.
  int reads = 0;
  void type(const std::string& script) {
    for (auto& k : parse_keys(script)) keys.push_back(k);
  }
  std::string read_key() override {
    screen_.flush();
    ++reads;
    if (keys.empty()) throw ScriptExhausted("key script ran out\n" + screen_dump(screen_));
    std::string k = keys.front();
    keys.pop_front();
    return k;
  }
  std::optional<std::string> poll_key() override {
    // An empty optional in polls is one look that finds no key, and it is used up like a key. With
    // a single queue, the looks during printing would eat the answers typed for later questions.
    if (polls.empty()) return std::nullopt;
    auto k = polls.front();
    polls.pop_front();
    return k;
  }
  void bell() override { ++bells; }
  int bells = 0;

 private:
  Screen& screen_;
};

struct LabelStation : TestStation {
  // The base constructor has already pointed keys_ at its own keyboard, so this assignment wins.
  // Keys must go in through kb.type; the station's own type() still feeds the keyboard that is no
  // longer connected.
  LabelStation() { keys_ = &kb; }
  LabelKeyboard kb{screen_mem};
};

const std::string kTwelveCpi = "\x1bM";
const std::string kTenCpi = "\x1bP";

ContextBlock label_block() {
  // The pitch strings get known two-byte values, so that tests can find them in the output.
  ContextBlock cb = zqre_test::block(1, 8);
  cb.prn_12cpi = kTwelveCpi;
  cb.prn_10cpi = kTenCpi;
  return cb;
}

// The defaults suit a test of one label: division 01, one unit in stock and a supplier's code that
// differs from the product code.
ItemRecord item(const std::string& code, float qty = 1, double price = 95.5, const std::string& vendor_code = "V-1") {
  ItemRecord it = new_item_record(code, "01", "U", 0);
  it.description = "ITEM " + code;
  it.list_price = price;
  it.vendor_product_code = vendor_code;
  it.qty_1 = qty;
  return it;
}

// n must be at least the length of s, since the subtraction is unsigned.
std::string pad(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

// The printed lines (CR LF ends each).
std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> v;
  size_t at = 0;
  for (size_t end; (end = out.find("\r\n", at)) != std::string::npos; at = end + 2) v.push_back(out.substr(at, end - at));
  // Bytes after the last CR LF become a line of their own: "a\r\nb" gives "a" and "b", while
  // "a\r\n" gives just "a".
  if (at < out.size()) v.push_back(out.substr(at));
  return v;
}

// ---- Margins ----

struct MarginCase {
  float height;
  bool pricing;
  int top, bottom;
};
// GoogleTest finds this by the argument's type and uses it to show the case in its messages, so it
// has to stay in the namespace of MarginCase.
void PrintTo(const MarginCase& c, std::ostream* os) { *os << c.height << (c.pricing ? " pricing" : ""); }

// Within the tests the plain name Margins means this fixture, so the result type has to be written
// zqlb::Margins.
class Margins : public ::testing::TestWithParam<MarginCase> {};

TEST_P(Margins, HeightGivesTheEmptyLinesAboveAndBelow) {
  const MarginCase& c = GetParam();
  const zqlb::Margins m = zqlb::LabelMargins(zqlb::LabelHeight(c.height, c.pricing));
  EXPECT_EQ(m.top, c.top);
  EXPECT_EQ(m.bottom, c.bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Heights, Margins,
    ::testing::Values(MarginCase{1, false, 1, 2},       // 6 lines
                      MarginCase{1.75f, false, 3, 4},   // 4.5 below, to the even 4: 10 lines
                      MarginCase{1.25f, false, 2, 2},   // 2.5 below, to the even 2
                      MarginCase{2.25f, false, 5, 6},   // 5.5 below, to the even 6
                      MarginCase{0.3f, false, 0, 0},    // taken as 0.5
                      MarginCase{0.5f, true, 0, 1},     // pricing taken as 0.6: one line below
                      MarginCase{0.58f, true, 0, 1},
                      MarginCase{0.7f, true, 0, 1}),
    [](const auto& i) {
      // Test names take no decimal point, so the height goes in as hundredths: 1.75 becomes 175.
      return testing_names::Name(i.index, std::to_string(static_cast<int>(i.param.height * 100)),
                                 i.param.pricing ? "pricing" : "warehouse");
    });

// ---- The labels of a product ----

struct Printing : ::testing::Test {
  // The order of these members matters: r is built from cb and st, and p from r.
  LabelStation st;
  ContextBlock cb = label_block();
  cvx::Run r{cb, st, "ZQLB"};
  zqlb::Labels p{r};

  // Opens the print file directly, so these tests go through no prompts and no choice of printer.
  Printing() { OpenPrintFile(r, "LPT1:"); }
  std::string printed() {
    // Closing the file comes first, so that the job is complete before its bytes are read. Call
    // this after the last label.
    ClosePrintFile(r);
    return st.captured_printers.output["LPT1"];
  }
};

TEST_F(Printing, AWarehouseLabelIsItsMarginsAroundCodeDivisionAndDescription) {
  p.sel.height = 1;
  p.sel.per_product = 2;
  p.label_product(item("AB-100"));
  // One inch is six lines: one empty on top, the code line, an empty line, the description and two
  // empty below. The code is filled up to column 20, where the division starts.
  const std::vector<std::string> one = {"", pad("AB-100", 19) + "01", "", pad("ITEM AB-100", 35), "", ""};
  std::vector<std::string> want = one;
  want.insert(want.end(), one.begin(), one.end());
  EXPECT_EQ(lines_of(printed()), want);
  // The progress line on the screen shows the product code as well.
  EXPECT_NE(st.row(20).find("AB-100"), std::string::npos);
}

TEST_F(Printing, PricingLabelsBetweenThePitchStrings) {
  p.sel.pricing = true;
  p.sel.height = 1;
  p.label_product(item("AB-100", 1, 95.5, "V-1"));
  p.label_product(item("CD-200", 1, -12.5, "CD-200"));  // the supplier's code is its own
  const std::string out = printed();
  const std::string a = "\r\nCode: AB-100       PRICE: $   95.50\r\nSupplier's Code: V-1         \r\n\r\n" +
                        pad("ITEM AB-100", 35) + "\r\n\r\n";
  const std::string b = "\r\nCode: CD-200       PRICE: $   12.50\r\n\r\n\r\n" + pad("ITEM CD-200", 35) + "\r\n\r\n";
  // The pitch strings enclose the labels of one product, so two products give two pairs.
  EXPECT_EQ(out, kTwelveCpi + a + kTenCpi + kTwelveCpi + b + kTenCpi);
}

TEST_F(Printing, ALowPricingLabelKeepsItsLineCount) {
  p.sel.pricing = true;
  p.sel.height = 0.5;  // taken as 0.6: four lines, none of them an extra one
  p.sel.per_product = 2;
  p.label_product(item("AB-100"));
  const std::string out = printed();
  ASSERT_EQ(out.substr(0, 2), kTwelveCpi);
  // Takes off the two-byte pitch string at either end. What is left is two labels of four lines,
  // with no empty line above or below them.
  EXPECT_EQ(lines_of(out.substr(2, out.size() - 4)).size(), 8u);
}

TEST_F(Printing, LabelsPerUnitAreTheWholeUnitsInStock) {
  p.sel.per_unit = true;
  // Covers a fraction cut off, two quantities added before the cut, a negative stock and less than
  // one unit.
  for (const auto& [qty_1, qty_2, labels] :
       std::vector<std::tuple<float, float, int>>{{2.7f, 0, 2}, {1.5f, 1.5f, 3}, {-1, 0, -1}, {0.4f, 0, 0}}) {
    ItemRecord it = item("AB-100", qty_1);
    it.qty_2 = qty_2;
    EXPECT_EQ(p.label_of(it).count, labels) << qty_1 << " + " << qty_2;
  }
  p.sel.pricing = true;
  // The count is -1, so the output must be empty even for pricing labels.
  p.label_product(item("AB-100", -1));
  EXPECT_EQ(printed(), "");  // no label, no pitch strings
}

TEST_F(Printing, TheThirdProductAsksForTheAlignmentUntilYes) {
  p.sel.height = 0.5;  // three lines a label
  // The "n" prints the first two products again and the "y" lets the third through.
  st.kb.type("ny");
  for (const char* code : {"P1", "P2", "P3", "P4"}) p.label_product(item(code));
  std::vector<std::string> codes;
  // Descriptions start with "ITEM", so a line starting with P is the code line of a label.
  for (const std::string& l : lines_of(printed()))
    if (l.rfind("P", 0) == 0) codes.push_back(l.substr(0, 2));
  EXPECT_EQ(codes, (std::vector<std::string>{"P1", "P2", "P1", "P2", "P3", "P4"}));
  EXPECT_EQ(st.kb.reads, 2);  // asked twice, and not for the fourth
  EXPECT_TRUE(st.kb.keys.empty());
}

TEST_F(Printing, EscBeforeAProductStopsEscInsideSkipsTheRestOfIt) {
  p.sel.height = 0.5;
  p.sel.per_product = 3;
  // P1: the product's look, then labels 1 and 2 seen, Esc at 3. P2 prints whole.
  st.kb.polls = {std::nullopt, std::nullopt, std::nullopt, "\x1b"};
  // The four looks are one for the product and one before each of its three labels. They use up
  // polls, so P2 sees no key and prints all three.
  p.label_product(item("P1"));
  EXPECT_FALSE(p.cancelled);
  p.label_product(item("P2"));
  st.kb.polls = {"\x1b"};
  // The Esc at the product's own look returns before the product is counted, so the alignment
  // question does not come up and no key is needed for it.
  p.label_product(item("P3"));
  EXPECT_TRUE(p.cancelled);
  std::vector<std::string> codes;
  for (const std::string& l : lines_of(printed()))
    if (l.rfind("P", 0) == 0) codes.push_back(l.substr(0, 2));
  EXPECT_EQ(codes, (std::vector<std::string>{"P1", "P1", "P2", "P2", "P2"}));
}

// ---- Prompts ----

struct PromptRun {
  ProgramEnd end;
  zqlb::LabelSelection sel;
};

// Runs the program to its end and hands back the selection as it stood then. A ProgramEnd is the
// normal way out; if none is thrown, end keeps its default and the checks on its target fail.
// ScriptExhausted is not caught, so a script that is too short fails the test and shows the
// screen.
PromptRun run_prompts(LabelStation& st, ContextBlock& cb, const std::string& keys) {
  st.kb.type(keys);
  cvx::Run r(cb, st, "ZQLB");
  zqlb::Labels p(r);
  PromptRun out;
  try {
    p.run();
  } catch (const ProgramEnd& e) {
    out.end = e;
  }
  out.sel = p.sel;
  return out;
}

std::string echo(const TestStation& st, int row) {
  // The sentences start at column 5, which is index 4 of the row's text.
  std::string t = st.row(row).substr(4, 70);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

void write_data(TestStation& st) {
  zqre_test::write_sysparam(st, {"01", "02"});
  zqre_test::write_product_lines(st, {{"B02", "Bolts"}});
  // CCC-300 is the last code of division 01, and the prompt for the stop code offers it as its
  // default.
  zqre_test::write_items(st, {{"BBB-200", "01"}, {"BBB-200", "02"}, {"CCC-300", "01"}});
}

// Accepts the defaults of the seven shared item prompts, which leaves the script at the kind of
// label.
const std::string kSeven = "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";

TEST(LabelPrompts, KindHeightAndNumberOfLabels) {
  LabelStation st;
  write_data(st);
  ContextBlock cb = label_block();
  // Tab clears the default before a value is typed. The first N chooses a number per product over
  // one per unit; the last N says the answers are not correct, and Esc then leaves for the menu.
  const PromptRun run = run_prompts(st, cb, kSeven + "P" + "{Tab}1.75{Enter}" + "N" + "{Tab}3{Enter}" + "N{Esc}");
  EXPECT_EQ(run.end.target, "ZQMN.EXE");
  EXPECT_TRUE(run.sel.pricing);
  EXPECT_FLOAT_EQ(run.sel.height, 1.75f);
  EXPECT_EQ(run.sel.per_product, 3);
  EXPECT_EQ(echo(st, 17), "Print pricing labels.");
  EXPECT_EQ(echo(st, 18), "Label height is 1.75  inches.");
  EXPECT_EQ(echo(st, 19), "Print   3 labels per product.");
  EXPECT_EQ(echo(st, 15), "Print labels sorted by product code.");
  EXPECT_EQ(echo(st, 7), "Print labels for items supplied by all vendors.");
  EXPECT_EQ(echo(st, 11), "Stop printing labels with product code 'CCC-300     '.");
}

TEST(LabelPrompts, DefaultsAndFloors) {
  LabelStation st;
  write_data(st);
  ContextBlock cb = label_block();
  // Blank kind is warehouse; .3 inch is taken as .5; no number below 1.
  const PromptRun run = run_prompts(st, cb, kSeven + "{Tab}{Enter}" + "{Tab}.3{Enter}" + "N" + "{Tab}0{Enter}" + "N{Esc}");
  EXPECT_FALSE(run.sel.pricing);
  EXPECT_FLOAT_EQ(run.sel.height, 0.5f);
  EXPECT_EQ(run.sel.per_product, 1);
  EXPECT_EQ(echo(st, 17), "Print warehouse labels.");
  EXPECT_EQ(echo(st, 18), "Label height is .5  inches.");
  EXPECT_EQ(echo(st, 19), "Print   1 labels per product.");

  LabelStation again;
  write_data(again);
  // The Y answers the question about stock, so no number is asked. The .5 becomes .6 because
  // pricing was chosen just before.
  const PromptRun per_unit = run_prompts(again, cb, kSeven + "P{Tab}.5{Enter}Y" + "N{Esc}");
  EXPECT_TRUE(per_unit.sel.per_unit);
  EXPECT_FLOAT_EQ(per_unit.sel.height, 0.6f);
  EXPECT_EQ(echo(again, 19), "Print one label for each quantity in stock.");
}

TEST(LabelPrompts, ABlankDivisionKeepsTheLabelDivision) {
  // The three cases are a cleared field, which keeps 01 and shows no sentence, a typed division,
  // and the default accepted as it stands, which does show one.
  for (const auto& [keys, division, sentence] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"{Tab}{Enter}", "01", ""},
           {"{Tab}02{Enter}", "02", "Print labels for division '02'."},
           {"{Enter}", "01", "Print labels for division '01'."}}) {
    LabelStation st;
    write_data(st);
    ContextBlock cb = label_block();
    const PromptRun run = run_prompts(st, cb, keys + "{Esc}");
    EXPECT_EQ(run.sel.division, division) << keys;
    if (sentence.empty()) EXPECT_EQ(echo(st, 3).find("Print labels"), std::string::npos) << keys;
    else EXPECT_EQ(echo(st, 3), sentence) << keys;
  }
}

TEST(LabelPrompts, EscInTheNumberOfLabelsLeavesForTheMenuEvenForTheScreen) {
  LabelStation st;
  write_data(st);
  ContextBlock cb = label_block();
  cb.print_to_screen = -1;
  // The N opens the field for the number of labels and the Esc is typed there, so this goes
  // through the exit-key test that ask_per_product makes itself.
  const PromptRun run = run_prompts(st, cb, kSeven + "{Enter}{Enter}N{Esc}");
  EXPECT_EQ(run.end.target, "ZQMN.EXE");
  EXPECT_EQ(cb.return_program, "ZQLB.EXE");
  EXPECT_EQ(cb.printer_code, 4);
  EXPECT_NE(st.trimmed_row(24).find("Returning to inventory reports menu. Please wait ..."), std::string::npos);
}

TEST(LabelJob, TheLabelPrinterIsChosenAtTheReadyMessage) {
  LabelStation st;
  write_data(st);
  ContextBlock cb = label_block();
  // "Are the above correct"; F9 at the ready message: Roland, confirmed; the message again; space.
  st.kb.type(kSeven + "{Enter}{Enter}Y" + "Y" + "{F9}{Down}{Enter}Y");
  cvx::Run r(cb, st, "ZQLB");
  zqlb::Labels p(r);
  // The script ends on purpose at the second ready message, so that the screen and the chosen
  // printer can be checked while the program waits there.
  EXPECT_THROW(p.run(), ScriptExhausted);
  EXPECT_NE(st.row(23).find("Ready Roland PR-1112 printer. Press <space> to continue."), std::string::npos);
  EXPECT_EQ(p.printer, 2);

  LabelStation again;
  write_data(again);
  // The first Y asks for one label per unit, the second confirms the answers and the space starts
  // the printing. Division 01 has two items, so the alignment question does not come up.
  again.kb.type(kSeven + "{Enter}{Enter}Y" + "Y" + " ");
  const PromptRun run = run_prompts(again, cb, "");
  EXPECT_EQ(run.end.target, "ZQMN.EXE");
  EXPECT_NE(again.trimmed_row(24).find("Returning to inventory reports menu. Please wait ..."), std::string::npos);
}

// ---- Whole runs over INDEX ----

struct Entry {
  std::string code, division;
  int record;
};

// INVENTOR with the items as records 2..; INDEX with the entries as given (sorted by the caller).
void write_index(TestStation& st, const std::vector<ItemRecord>& items, const std::vector<Entry>& entries) {
  InventoryHeader h = new_inventory_header("01", "910101");
  h.item_count = static_cast<int16_t>(items.size());
  std::string inv = encode(h);
  for (const ItemRecord& it : items) inv += encode(it);
  IndexHeader ih;
  ih.entry_count = static_cast<int16_t>(entries.size());
  ih.reserved = std::string(14, ' ');
  std::string idx = encode(ih);
  for (const Entry& e : entries) {
    IndexEntry ie;
    ie.key_code = e.code;
    ie.key_division = e.division;
    ie.item_record = static_cast<int16_t>(e.record);
    idx += encode(ie);
  }
  write_host_file(st.data_file("INVENTOR.RND"), inv);
  write_host_file(st.data_file("INDEX.RND"), idx);
}

std::vector<std::string> printed_codes(TestStation& st) {
  std::vector<std::string> codes;
  for (const std::string& l : lines_of(st.captured_printers.output["LPT1"]))
    if (l.size() > 2 && l[1] == '-') codes.push_back(l.substr(0, 4));
  return codes;
}

TEST(LabelJob, EachItemOnceThroughItsOwnEntryInCodeOrBinOrder) {
  ItemRecord a = item("A-01"), b = item("B-02"), s = item("S-03"), other = item("C-04");
  a.bin_location = "ZZ";
  b.bin_location = "AA";
  s.product_type = "S";  // service items are labelled too
  s.bin_location = "MM";
  other.division = "02";
  // An alias entry left behind with the switch off points at B-02 again.
  const std::vector<Entry> entries = {
      {"A-01", "01", 2}, {"B-02", "01", 3}, {"C-04", "02", 5}, {"OLD-B", "01", 3}, {"S-03", "01", 4}};
  // By code the order is that of the index. By bin it is AA, MM, ZZ, which gives B-02, S-03, A-01.
  // C-04 drops out by its division, and OLD-B because its key is not the code of the item it
  // points to.
  for (const auto& [sort, want] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"{Enter}", {"A-01", "B-02", "S-03"}}, {"B", {"B-02", "S-03", "A-01"}}}) {
    // Each sort order gets its own station, because captured output adds up over jobs.
    LabelStation st;
    write_data(st);
    write_index(st, {a, b, s, other}, entries);
    ContextBlock cb = label_block();
    // Warehouse labels of half an inch, one per product; the alignment is right at once.
    const PromptRun run = run_prompts(
        st, cb, "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}" + sort + "{Enter}{Tab}.5{Enter}N{Enter}" + "Y" + " " + "Y");
    // Three products pass the filter, so the alignment is asked once and the last Y of the script
    // answers it.
    EXPECT_EQ(run.end.target, "ZQMN.EXE") << sort;
    EXPECT_EQ(printed_codes(st), want) << sort;
  }
}

}  // namespace
}  // namespace cvx
