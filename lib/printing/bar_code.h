// Bar-code patterns: a product's bar-code text turned into bar ("1") and space ("0") modules in one
// of five published symbologies. No label of the system prints one; they are offered as functions.
#pragma once

#include <string>

namespace cvx {

// The errors of BuildBarCode (0: none).
namespace barcode_error {
constexpr int kBadCharacter = 1;     // left out of the pattern; the rest is built
constexpr int kBadCheckDigit = 2;    // no pattern from here on
constexpr int kBadUpcVersion = 3;
constexpr int kBadLength = 4;        // also a UPC-E code that has no short form
constexpr int kUpcENotZero = 5;
}  // namespace barcode_error

// type: the 8-character symbology name ("UPCA    ", "UPCE    ", "CODE-39 ", "INT2OF5 ", "CODABAR ");
// extra: the number-system digit put before a 10-digit UPC-A code ("0" when blank); code: the text,
// which a UPC-A code of 10 or 11 digits gets completed in place; pattern: the modules (empty for
// errors 2 to 5, and for a name that is no symbology, which counts as error 1).
void BuildBarCode(const std::string& type, const std::string& extra, std::string& code, std::string& pattern,
                  int& error);

// The UPC check digit of a digit text: 3 x the digits in odd places + those in even places, brought
// up to a multiple of 10.
int UpcCheckDigit(const std::string& digits);

}  // namespace cvx
