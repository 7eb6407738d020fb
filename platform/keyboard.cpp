/*
 * Builds function-key strings; numbers outside 1 to 12 give an empty one.
 */
#include "platform/keyboard.h"

namespace cvx::key {

std::string f(int n) {
  if (n >= 1 && n <= 10) return ext(58 + n);
  if (n == 11) return ext(133);
  if (n == 12) return ext(134);
  return {};
}

}  // namespace cvx::key
