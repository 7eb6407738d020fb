// Display and print masks: "#" digit places, "." the point, "," thousands, "$$" floating currency,
// "**" asterisk fill, leading "+" / trailing "-" or "+" signs, "&" and "\  \" text places; other
// characters are literal. A number too wide for its field is printed whole after a "%".
// Each routine fills only the first field of its kind and leaves every other character of the
// mask as it stands, so a mask with a number and a text is filled by the two in turn:
// FormatMaskText(FormatMask("######.## &", price), uom).
#pragma once

#include <string>

namespace cvx {
// Formats a number by a display/print mask.
std::string FormatMask(const std::string& mask, double value);
// A text by a mask's text places ("&" the whole text, "\  \" n characters, "!" the first character).
std::string FormatMaskText(const std::string& mask, const std::string& text);
}  // namespace cvx
