/*
 * Checks the bar-code builders against module strings and digit tables written out here rather
 * than taken from the code under test. Each pattern test goes through build, which wraps
 * BuildBarCode's in-out arguments into one Built result. Fixed offsets then pick guards and digits
 * out of the pattern, or the whole pattern is compared. The UPC-E short forms run as a
 * parameterised suite that decodes the modules back into digits.
 */
#include "lib/printing/bar_code.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/test_names.h"

namespace cvx {
namespace {

// error starts at -1, which is none of BuildBarCode's results, so a call that left it unset would
// fail the comparisons.
struct Built {
  std::string code;
  std::string pattern;
  int error = -1;
};

// Copies the text first because BuildBarCode may complete it in place; b.code shows the result.
// The blank default for extra means number system 0.
Built build(const std::string& type, const std::string& code, const std::string& extra = " ") {
  Built b;
  b.code = code;
  BuildBarCode(type, extra, b.code, b.pattern, b.error);
  return b;
}

// Module strings of the published tables (narrow 1 module, wide 3 for Code 39 and Codabar).
const std::string kCode39Star = "100010111011101";
// Widths 100001001 spelled out: 111 0 1 0 1 000 1 0 111.
const std::string kCode39A = "111010100010111";
const std::string kCode39Zero = "101000111011101";
// Codabar characters differ in length: this one has three wide elements and 13 modules, the zero
// below has two and 11.
const std::string kCodabarA = "1011100010001";
const std::string kCodabarZero = "10101000111";

TEST(UpcCheckDigit, ThreeTimesTheOddPlacesPlusTheEven) {
  // The odd places add up to 26 and the even ones to 20; 3 x 26 + 20 = 98, and 2 more make 100.
  EXPECT_EQ(UpcCheckDigit("12345678901"), 2);
  EXPECT_EQ(UpcCheckDigit("03600029145"), 2);
  EXPECT_EQ(UpcCheckDigit("04210000526"), 4);
  EXPECT_EQ(UpcCheckDigit("00000000000"), 0);
}

TEST(UpcA, CodesAreCompletedAndChecked) {
  Built b = build("UPCA    ", "12345678901");
  EXPECT_EQ(b.error, 0);
  EXPECT_EQ(b.code, "123456789012");
  // Digits take 7 modules each, so the left half starts at 3, the centre guard at 45, the right
  // half at 50, the last digit at 85 and the end guard at 92.
  ASSERT_EQ(b.pattern.size(), 95u);
  EXPECT_EQ(b.pattern.substr(0, 10), "1010011001");             // guard, 1 in odd parity
  EXPECT_EQ(b.pattern.substr(45, 5), "01010");                  // centre guard
  EXPECT_EQ(b.pattern.substr(50, 7), "1000100");                // 7 on the right
  EXPECT_EQ(b.pattern.substr(85, 10), "1101100101");            // 2 on the right, end guard

  b = build("UPCA    ", "3600029145");  // ten digits take the number system in front
  EXPECT_EQ(b.code, "036000291452");
  // The 7 stands in an odd place and adds 21 to the sum of 58; 79 needs 1 to reach 80, so the
  // check digit changes from 2 to 1.
  b = build("UPCA    ", "3600029145", "7");
  EXPECT_EQ(b.code, "736000291451");
  EXPECT_EQ(build("UPCA    ", "036000291452").error, 0);

  for (const auto& [code, error] : std::vector<std::pair<std::string, int>>{
           {"036000291453", barcode_error::kBadCheckDigit},
           {"123456789", barcode_error::kBadLength},
           {"1234567890123", barcode_error::kBadLength}}) {
    b = build("UPCA    ", code);
    EXPECT_EQ(b.error, error) << code;
    EXPECT_EQ(b.pattern, "") << code;
  }
  // The name still starts with "UPC", so the unknown fourth letter gives the version error and not
  // the one for an unknown name.
  b = build("UPCX    ", "12345678901");
  EXPECT_EQ(b.error, barcode_error::kBadUpcVersion);
  EXPECT_EQ(b.pattern, "");
}

struct UpcECase {
  std::string code;  // the twelve digits of the UPC-A form
  std::string six;   // its short form, or the error
  int error;
};
// GoogleTest finds this overload by argument lookup and prints the code as the parameter's value.
void PrintTo(const UpcECase& c, std::ostream* os) { *os << c.code; }

class UpcE : public ::testing::TestWithParam<UpcECase> {};

// The digit of a 7-module code in either parity.
char digit_of(const std::string& m) {
  // The even codes are listed in full, so the builder's derivation of them by complement and
  // reversal is tested too. An unknown module string gives "?", which matches no expected digit.
  static const char* odd[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                              "0110001", "0101111", "0111011", "0110111", "0001011"};
  static const char* even[] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                               "0111001", "0000101", "0010001", "0001001", "0010111"};
  for (int d = 0; d < 10; ++d)
    if (m == odd[d] || m == even[d]) return static_cast<char>('0' + d);
  return '?';
}

TEST_P(UpcE, ZeroSuppressionKeepsTheNumber) {
  const UpcECase& c = GetParam();
  Built b = build("UPCE    ", c.code);
  EXPECT_EQ(b.error, c.error);
  // The error cases carry an empty short form, so the checks on the pattern's layout must be
  // skipped for them.
  if (c.error != 0) {
    EXPECT_EQ(b.pattern, "");
    return;
  }
  // Start guard 3, six digits of 7 and end guard 6; the end guard therefore begins at 45.
  ASSERT_EQ(b.pattern.size(), 51u);
  EXPECT_EQ(b.pattern.substr(0, 3), "101");
  EXPECT_EQ(b.pattern.substr(45), "010101");
  std::string six;
  // digit_of accepts either parity, so this proves the digits but not the parity pattern.
  for (size_t i = 0; i < 6; ++i) six += digit_of(b.pattern.substr(3 + 7 * i, 7));
  EXPECT_EQ(six, c.six);
}

// The first six cases cover each suppression rule once, with all three third digits of the first
// rule. The rest fail for one reason each, and their check digits are right except where that is
// the point.
INSTANTIATE_TEST_SUITE_P(
    Rules, UpcE,
    ::testing::Values(UpcECase{"012000003455", "123450", 0},    // manufacturer ending 000
                      UpcECase{"042100005264", "425261", 0},    // ending 100
                      UpcECase{"012200003453", "123452", 0},    // ending 200
                      UpcECase{"012300000451", "123453", 0},    // ending 00, third digit 3
                      UpcECase{"012340000053", "123454", 0},    // ending 0
                      UpcECase{"012345000058", "123455", 0},    // last product digit 5 to 9
                      UpcECase{"042100105261", "", barcode_error::kBadLength},  // product too long
                      UpcECase{"012345000034", "", barcode_error::kBadLength},  // 3 would read as rule 2
                      UpcECase{"01234500005", "", barcode_error::kBadLength},   // eleven digits
                      UpcECase{"142100005261", "", barcode_error::kUpcENotZero},
                      UpcECase{"042100005265", "", barcode_error::kBadCheckDigit}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.code, "error", i.param.error); });

// Pins the parity that the suite above leaves open.
TEST(UpcE, ParityFollowsTheCheckDigit) {
  // Check digit 4: EOEEOO; the first digit 4 in even parity, the second 2 in odd.
  Built b = build("UPCE    ", "042100005264");
  EXPECT_EQ(b.pattern.substr(3, 7), "0011101");
  EXPECT_EQ(b.pattern.substr(10, 7), "0010011");
}

TEST(Code39, StartCharactersAndStop) {
  Built b = build("CODE-39 ", "A0");
  EXPECT_EQ(b.error, 0);
  EXPECT_EQ(b.pattern, kCode39Star + "0" + "0" + kCode39A + "0" + kCode39Zero + "0" + kCode39Star);
  // Lower case is not folded to capitals, so "a" is dropped along with its gap and the pattern
  // equals that of "0" alone.
  b = build("CODE-39 ", "a*0");  // neither is in the table
  EXPECT_EQ(b.error, barcode_error::kBadCharacter);
  EXPECT_EQ(b.pattern, kCode39Star + "00" + kCode39Zero + "0" + kCode39Star);
}

TEST(Interleaved2Of5, PairsInterleaveBarsAndSpaces) {
  Built b = build("INT2OF5 ", "12");
  EXPECT_EQ(b.error, 0);
  // 1 = 10001 gives the bars, 2 = 01001 the spaces; wide 5 modules, narrow 2.
  EXPECT_EQ(b.pattern, "11001100" "11111" "00" "11" "00000" "11" "00" "11" "00" "11111" "00000" "111110011");
  // Start of 8 modules, two pairs of 32 and a stop of 9.
  EXPECT_EQ(build("INT2OF5 ", "1234").pattern.size(), 8u + 2 * 32 + 9);
  // The odd count is refused outright; no leading zero is added to fill the pair.
  b = build("INT2OF5 ", "123");
  EXPECT_EQ(b.error, barcode_error::kBadLength);
  EXPECT_EQ(b.pattern, "");
}

TEST(Codabar, StartAStopTAndTheOtherNames) {
  Built b = build("CODABAR ", "0");
  EXPECT_EQ(b.error, 0);
  EXPECT_EQ(b.pattern, kCodabarA + "0" + kCodabarZero + "0" + kCodabarA);  // "t" is "a"
  // The unknown "x" leaves no trace in the pattern, only the error.
  b = build("CODABAR ", "0x");
  EXPECT_EQ(b.error, barcode_error::kBadCharacter);
  EXPECT_EQ(b.pattern, kCodabarA + "0" + kCodabarZero + "0" + kCodabarA);
  // Inside the text both names must pick the same table entry.
  EXPECT_EQ(build("CODABAR ", "t").pattern, build("CODABAR ", "a").pattern);
}

}  // namespace
}  // namespace cvx
