// Small helpers every program uses: rounding to decimal places, numbers and dates as text,
// padding and centring of text, and the names of data and work files.
#pragma once

#include <string>

#include "lib/base/context_block.h"
#include "lib/base/run.h"

namespace cvx {

// Rounding: sign times floor(abs * 10^places + 0.500001f), halves away from zero; values below
// 1E-6 (as a single) become exactly 0, so no "-0" survives.
double RoundDouble(double x, int places);
// Places outside 1..5 are taken as 5.
double RoundDoubleField(double stored, int places);
float RoundSingleField(float stored, int places);
// Four places, computed in single precision.
float RoundSingleTo4(float x);

// Numbers as text: shortest form, no leading blank, no trailing zeros, no zero before the point
// (".25"); cut to width characters.
std::string DoubleToText5(double x, int width);
std::string SingleToText4(float x, int width);
std::string IntegerToText(int n, int width);

double MaxDouble(double a, double b);
// The number a typed text begins with, leading blanks skipped; 0 when it begins with none.
double TextToNumber(const std::string& text);
// "yymmdd" as "yy.mm.dd".
std::string DottedDate(const std::string& yymmdd);
// yy is a year of the 1900s.
bool IsLeapYear(int yy);

std::string PadRight(const std::string& text, int width);
std::string LeftJustify(const std::string& text, int width);
std::string RightJustify(const std::string& text, int width);
std::string CenteredText(Run& r, const std::string& text);   // also sets the fg colour to colour_foreground
int CenteredColumnBlanks(int length);                       // the blanks CenteredText puts in front

// A code taken from the data (a year or division code) that goes into a file name: exactly two
// letters or digits, so that no data can name another file or a path.
bool IsFileNameCode(const std::string& code);

// Names in the system's own form (drive:, "\" separators); the platform layer maps them.
std::string DataFileName(const ContextBlock& cb, const std::string& name);
std::string WorkFileName(const ContextBlock& cb, const std::string& name);

}  // namespace cvx
