#include "lib/mask.h"

#include <gtest/gtest.h>

#include <limits>

namespace cvx {
namespace {

struct MaskCase {
  const char* mask;
  double value;
  const char* want;
};

TEST(FormatMask, Table) {
  const MaskCase cases[] = {
      // digit places, right-aligned, the 0 before the point where a "#" stands
      {"#####.##", 12.5, "   12.50"},
      {"#####.##", 0.5, "    0.50"},
      {"#####.##", 0, "    0.00"},
      {"#.##", 0.5, "0.50"},
      {".##", 0.5, ".50"},
      {"########", 1234, "    1234"},
      {"###", 0, "  0"},
      // rounding half away from zero on the decimal value, not its binary residue
      {"#.##", 2.345, "2.35"},
      {"##.##", -2.345, "-2.35"},
      {"#.##", -2.345, "%-2.35"},
      {"#.##", 2.675, "2.68"},
      {"###", 2.5, "  3"},
      {"###", -2.5, " -3"},
      {"#.###", 1.2345, "1.235"},
      {"##.##", 9.995, "10.00"},
      {"#####.##", 0.1 + 0.2, "    0.30"},
      // "-" takes a digit place; the 0 gives way to it when there is no room
      {"###", -5, " -5"},
      {"##.##", -0.5, "-0.50"},
      {"#.##", -0.5, "-.50"},
      {"##", -10, "%-10"},
      // -0 never shown
      {"#.##", -0.001, "0.00"},
      {"###", -0.4, "  0"},
      {"###.##-", -0.001, "  0.00 "},
      // thousands
      {"###,###.##", 1234.5, "  1,234.50"},
      {"###,###.##", 123456.78, "123,456.78"},
      {"###,###.##", 12.3, "     12.30"},
      {"###,###.##", -1234.5, " -1,234.50"},
      {"###,###,###", 1234567, "  1,234,567"},
      {"##,###,###.##", 1000000, " 1,000,000.00"},
      {"###,###.##", 1234567.5, "%1,234,567.50"},
      // floating currency: "$$" is two places, one of them the sign
      {"$$###.##", 12.5, "  $12.50"},
      {"$$###.##", 1234.5, "$1234.50"},
      {"$$###.##", 12345, "%$12345.00"},
      {"$$##,###.##", 1234.5, "  $1,234.50"},
      {"$$#,###,###.##", 1234567.891, " $1,234,567.89"},
      {"$$#,###,###.##", 12345678.9, "$12,345,678.90"},
      {"$$##,###,###.##", 0.5, "          $0.50"},
      {"$$###.##", -12.5, " -$12.50"},
      // asterisk fill
      {"**###.##", 12.5, "***12.50"},
      {"**$##.##", 12.5, "**$12.50"},
      {"**##", -5, "**-5"},
      // signs
      {"+###.##", 12.5, " +12.50"},
      {"+###.##", -12.5, " -12.50"},
      {"+######", 0, "     +0"},
      {"###,###.##-", -1234.5, "  1,234.50-"},
      {"###,###.##-", 1234.5, "  1,234.50 "},
      {"###.##+", 5, "  5.00+"},
      {"###.##+", -5, "  5.00-"},
      // overflow: the whole number after a "%"
      {"##.##", 111.22, "%111.22"},
      {"###", 1000, "%1000"},
      {"##.#", 99.96, "%100.0"},
      // literals around the field, masks as the programs write them
      {"Page ###", 7, "Page   7"},
      {"Page ####", 1234, "Page 1234"},
      {"###.#%", 12.34, " 12.3%"},
      {"  #######.##", 42, "       42.00"},
      {"PRICE: $#####.##", 19.99, "PRICE: $   19.99"},
      {"Starting at $$#####.##.", 5, "Starting at      $5.00."},
      {"UOM factor is #####", 12, "UOM factor is    12"},
      {"Error code #### occured at line #####.", 53, "Error code   53 occured at line #####."},
      {"######.##&", 1.5, "     1.50&"},
      {"####.###", 3.14159, "   3.142"},
      {"#######.####", 1.00005, "      1.0001"},
      {"##.#", 4.25, " 4.3"},
      {"#####.#", -0.05, "   -0.1"},
      {"no field", 5, "no field"},
      {"", 5, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatMask(c.mask, c.value), c.want) << '"' << c.mask << "\" " << c.value;
}

TEST(FormatMask, DamagedValuesDoNotCrash) {
  EXPECT_EQ(FormatMask("###.##", std::numeric_limits<double>::quiet_NaN()), "%NAN");
  EXPECT_EQ(FormatMask("###.##", std::numeric_limits<double>::infinity()), "%INF");
  EXPECT_EQ(FormatMask("###.##", 1e300).substr(0, 2), "%1");
  EXPECT_EQ(FormatMask("#.##", 1e-300), "0.00");
}

TEST(FormatMaskText, Table) {
  struct Case {
    const char* mask;
    const char* text;
    const char* want;
  } cases[] = {
      {"&", "ABC", "ABC"},
      {"Default length is & lines per page.", "66", "Default length is 66 lines per page."},
      {"\\  \\", "ABCDEF", "ABCD"},
      {"\\  \\", "AB", "AB  "},
      {"\\\\", "ABC", "AB"},
      {"[!]", "XYZ", "[X]"},
      {"[!]", "", "[ ]"},
      {"a\\b", "X", "a\\b"},
      {"File is in use in program & line #####.", "ZQRE", "File is in use in program ZQRE line #####."},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatMaskText(c.mask, c.text), c.want) << '"' << c.mask << '"';
  // A number and a text by one mask, filled in turn.
  EXPECT_EQ(FormatMaskText(FormatMask("######.## &", 12.5), "KG"), "    12.50 KG");
  EXPECT_EQ(FormatMaskText(FormatMask("######.##&", 3.25), "/100"), "     3.25/100");
}

}  // namespace
}  // namespace cvx
