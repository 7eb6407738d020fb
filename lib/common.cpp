#include "lib/common.h"

namespace cvx {
double RoundDouble(double x, int) { return x; }
double RoundDoubleField(double stored, int) { return stored; }
float RoundSingleField(float stored, int) { return stored; }
float RoundSingleTo4(float x) { return x; }
std::string DoubleToText5(double, int) { return ""; }
std::string SingleToText4(float, int) { return ""; }
std::string IntegerToText(int, int) { return ""; }
double MaxDouble(double a, double b) { return a > b ? a : b; }
std::string DottedDate(const std::string& yymmdd) { return yymmdd; }
bool IsLeapYear(int) { return false; }
std::string PadRight(const std::string& text, int) { return text; }
std::string LeftJustify(const std::string& text, int) { return text; }
std::string RightJustify(const std::string& text, int) { return text; }
std::string CenteredText(Run&, const std::string& text) { return text; }
int CenteredColumnBlanks(int) { return 0; }
std::string DataFileName(const ContextBlock&, const std::string& name) { return name; }
std::string WorkFileName(const ContextBlock&, const std::string& name) { return name; }
}  // namespace cvx
