// Display and print masks: "#" digit places, "." the point, "," thousands, "$$" floating currency,
// "**" asterisk fill, leading "+" / trailing "-" or "+" signs, "&" and "\  \" text places; other
// characters are literal. A number too wide for its field is printed whole after a "%".
#pragma once

#include <string>

namespace cvx {
// Formats a number by a display/print mask.
std::string FormatMask(const std::string& mask, double value);
// A text by a mask's text places ("&" the whole text, "\  \" n characters, "!" the first character).
std::string FormatMaskText(const std::string& mask, const std::string& text);
}  // namespace cvx
