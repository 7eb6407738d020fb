#include "lib/mask.h"

namespace cvx {
std::string FormatMask(const std::string& mask, double) { return mask; }
std::string FormatMaskText(const std::string& mask, const std::string&) { return mask; }
}  // namespace cvx
