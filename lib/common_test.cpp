/*
 * Pins the rounding, number-to-text, date, padding, centring and file-name helpers to exact
 * results. The numeric inputs are picked at the edges where a single-precision constant and its
 * nearest double give different answers, so a change of constant or of precision shows up as a
 * failed comparison. The text cases cover cutting, signs and short or over-long input. The
 * centring test also needs a station and a run, because that helper sets the screen colour; the
 * file names need only a context block.
 */
#include "lib/common.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/test_station.h"

namespace cvx {
namespace {

// Copies the bytes with memcpy, since reading a double through an integer pointer breaks the
// aliasing rules.
uint64_t Bits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

TEST(RoundDouble, HalvesAwayFromZeroWithSingleAddend) {
  struct Case {
    double x;
    int places;
    double want;
  } cases[] = {
      {2.345, 2, 2.35},          {-2.345, 2, -2.35},       {0.0000009, 2, 0.0},
      {-0.0000009, 5, 0.0},      {1.234499999, 3, 1.235},  {1.23449899, 3, 1.234},
      // between the single addend and the double nearest 0.500001
      {1.234499998995, 3, 1.235},  {1.234499998, 3, 1.234},
      {2.5, 0, 3.0},             {-2.5, 0, -3.0},          {2.4, 0, 2.0},
      {123456.785, 2, 123456.79}, {0.125, 2, 0.13},        {7.0, 4, 7.0},
  };
  for (const auto& c : cases) {
    double got = RoundDouble(c.x, c.places);
    EXPECT_EQ(got, c.want) << c.x << " to " << c.places;
    // -0.0 compares equal to 0.0, so the check above cannot tell them apart; only the sign bit
    // does.
    EXPECT_FALSE(std::signbit(got) && got == 0) << "-0 from " << c.x;
  }
}

TEST(RoundDouble, ZeroThresholdIsTheSingle) {
  // 1E-6 as a single is slightly below 1E-6: a double between the two is not zeroed.
  double between = 9.999999990e-7;
  // If this did not hold, the input would lie on the wrong side of the threshold and the next
  // check would test nothing.
  ASSERT_GT(between, static_cast<double>(1e-6f));
  // 0.999999999 plus the addend is about 1.5, whose floor is 1, hence one millionth.
  EXPECT_EQ(RoundDouble(between, 6), 1e-6);
  EXPECT_EQ(RoundDouble(9.99999e-7, 6), 0.0);
  // A single widened to a double has its low 29 bits zero; the double nearest to 0.500001 would
  // have other bits.
  EXPECT_EQ(Bits(static_cast<double>(0.500001f)), 0x3FE0000220000000ULL);
}

TEST(RoundDoubleField, PlacesOutsideOneToFiveMeanFive) {
  EXPECT_EQ(RoundDoubleField(1.23456789, 0), 1.23457);
  EXPECT_EQ(RoundDoubleField(1.23456789, 7), 1.23457);
  EXPECT_EQ(RoundDoubleField(1.23456789, -1), 1.23457);
  EXPECT_EQ(RoundDoubleField(1.23456789, 2), 1.23);
  // Plain RoundDouble takes 0 places literally; only the field forms turn it into 5.
  EXPECT_EQ(RoundDouble(1.6, 0), 2.0);
}

TEST(RoundSingle, FieldAndTo4) {
  EXPECT_EQ(RoundSingleField(1.23456f, 2), 1.23f);
  EXPECT_EQ(RoundSingleField(1.234567f, 9), static_cast<float>(RoundDouble(static_cast<double>(1.234567f), 5)));
  // The value is below the threshold, so the early return gives a plain 0 and the sign is never
  // put back.
  EXPECT_EQ(RoundSingleField(-5e-7f, 2), 0.0f);
  EXPECT_FALSE(std::signbit(RoundSingleField(-5e-7f, 2)));
  EXPECT_EQ(RoundSingleTo4(1.23456f), 1.2346f);
  EXPECT_EQ(RoundSingleTo4(-1.23455f), -1.2346f);
  EXPECT_EQ(RoundSingleTo4(-9e-7f), 0.0f);
  EXPECT_FALSE(std::signbit(RoundSingleTo4(-9e-7f)));
  // 0.00205f is 0.0020499997...: scaled in single precision it reaches 20.5 and rounds up, where
  // double arithmetic would round down to 0.002.
  EXPECT_EQ(RoundSingleTo4(0.00205f), 0.0021f);
}

TEST(NumbersAsText, Table) {
  EXPECT_EQ(SingleToText4(-0.5f, 8), "-.5");
  EXPECT_EQ(SingleToText4(12.5f, 8), "12.5");
  EXPECT_EQ(SingleToText4(3.0f, 8), "3");
  EXPECT_EQ(SingleToText4(0.25f, 8), ".25");
  EXPECT_EQ(SingleToText4(1.23456f, 10), "1.2346");
  EXPECT_EQ(SingleToText4(123456.7f, 20), "123456.7");
  EXPECT_EQ(SingleToText4(-0.00001f, 8), "0");  // rounds to nothing: no "-0"
  // The width cuts characters off the finished text and does not round to fit.
  EXPECT_EQ(SingleToText4(1234.5678f, 4), "1234");
  // 0.499995 + 0.50001 passes 1 and gives .0001; with the addend 0.500001 the sum would stay below
  // 1 and the text would be 0.
  EXPECT_EQ(SingleToText4(0.0000499995f, 8), ".0001");  // its own addend 0.50001
  EXPECT_EQ(DoubleToText5(0.25, 10), ".25");
  EXPECT_EQ(DoubleToText5(-12.5, 10), "-12.5");
  EXPECT_EQ(DoubleToText5(1.234567, 10), "1.23457");
  EXPECT_EQ(DoubleToText5(0.1 + 0.2, 10), ".3");
  EXPECT_EQ(DoubleToText5(12345678.90123, 20), "12345678.90123");
  EXPECT_EQ(DoubleToText5(0.00001, 10), ".00001");
  EXPECT_EQ(DoubleToText5(-0.000001, 10), "0");
  // Large values stay in positional form: the one significant digit is filled up with twenty
  // zeros.
  EXPECT_EQ(DoubleToText5(1e20, 30), "100000000000000000000");
  // The sign counts towards the width, so a digit is lost here.
  EXPECT_EQ(IntegerToText(-12, 2), "-1");
  EXPECT_EQ(IntegerToText(-12, 5), "-12");
  EXPECT_EQ(IntegerToText(0, 5), "0");
  EXPECT_EQ(IntegerToText(32767, 5), "32767");
  EXPECT_EQ(IntegerToText(-32768, 6), "-32768");
  EXPECT_EQ(IntegerToText(5, 0), "");
}

TEST(CommonText, DatesLeapYearsPadding) {
  EXPECT_EQ(DottedDate("960229"), "96.02.29");
  EXPECT_EQ(DottedDate("9602"), "96.02.");  // a short date does not read past its end
  // Year 0 is 1900, which divides by 100 but not by 400.
  EXPECT_FALSE(IsLeapYear(0));
  EXPECT_TRUE(IsLeapYear(96));
  EXPECT_FALSE(IsLeapYear(97));
  EXPECT_EQ(MaxDouble(1, 2), 2);
  EXPECT_EQ(MaxDouble(3, -2), 3);
  EXPECT_EQ(PadRight("AB", 4), "AB  ");
  EXPECT_EQ(PadRight("ABCDEF", 4), "ABCD");
  EXPECT_EQ(LeftJustify("ABCDEF", 4), "ABCD");
  // A negative width must be caught before it is converted to size_t, where it would become a huge
  // length.
  EXPECT_EQ(PadRight("AB", -1), "");
  EXPECT_EQ(RightJustify("AB", 4), "  AB");
  // Right justifying keeps the end of a text that is too long, where PadRight keeps its beginning.
  EXPECT_EQ(RightJustify("ABCDEF", 4), "CDEF");
}

TEST(CenteredText, HalvesToTheEvenNeighbourAndSetsColour) {
  // 79 - 20 = 59, half of it cut to 29, which is odd and so becomes 30. For length 18 the half of
  // 61 is cut to 30, which is even and stays.
  EXPECT_EQ(CenteredColumnBlanks(20), 30);  // 29.5
  EXPECT_EQ(CenteredColumnBlanks(18), 30);  // 30.5
  EXPECT_EQ(CenteredColumnBlanks(17), 31);
  EXPECT_EQ(CenteredColumnBlanks(22), 28);  // 28.5
  EXPECT_EQ(CenteredColumnBlanks(79), 0);
  EXPECT_EQ(CenteredColumnBlanks(90), 0);

  ContextBlock cb;
  cb.colour_foreground = 13;
  TestStation st;
  cvx::Run r(cb, st, "ZQTS");
  // Both colours start at other values, so the last two checks show that the foreground changes
  // and the background does not.
  st.screen().color(7, 1);
  std::string t = CenteredText(r, std::string(20, 'X'));
  EXPECT_EQ(t, std::string(30, ' ') + std::string(20, 'X'));
  EXPECT_EQ(st.screen().fg(), 13);
  EXPECT_EQ(st.screen().bg(), 1);
}

// A backslash is added only after a path that is not blank and does not end in one, and the colon
// only after a drive that is given.
TEST(FileNames, DriveAndPath) {
  struct Case {
    const char* drive;
    const char* path;
    const char* want;
  } cases[] = {
      {"F", "\\DATA", "F:\\DATA\\INDEX.RND"},
      {"", "DATA\\", "DATA\\INDEX.RND"},
      {"", "", "INDEX.RND"},
      {"C", "", "C:INDEX.RND"},
      {"", "   ", "INDEX.RND"},
  };
  for (const auto& c : cases) {
    ContextBlock cb;
    cb.data_drive = c.drive;
    cb.data_path = c.path;
    EXPECT_EQ(DataFileName(cb, "INDEX"), c.want) << c.drive << "|" << c.path;
  }
  ContextBlock cb;
  cb.data_drive = "F";
  cb.data_path = "\\DATA";
  EXPECT_EQ(WorkFileName(cb, "ZQLD1234"), "F:\\DATA\\ZQLD1234.NEW");
  EXPECT_EQ(DataFileName(cb, "insale9"), "F:\\DATA\\insale9.RND");  // the name as given
}

}  // namespace
}  // namespace cvx
