/*
 * Looks up a program code in a fixed table and decides whether the user's one-character level is
 * among the levels of its row. The answer travels through result; the screen and bell are used
 * just for refusing a listed program.
 */
#include "lib/frame/access.h"

#include <string_view>

#include "lib/base/messages.h"
#include "lib/base/run.h"

namespace cvx {

namespace {

struct AccessRule {
  std::string_view code;
  std::string_view levels;
};

// In its order; the end row closes it.
constexpr AccessRule kAccessTable[] = {
    {"ZQPA", "9876"},     {"ZQYE", "98"},       {"ZQTX", "9876"},     {"ZQMT", "98765"},
    {"ZQLD", "98765"},    {"ZQHW", "98765432"}, {"ZQGA", "98765432"}, {"ZQGB", "98765"},
    {"ZQGC", "9876"},     {"ZQSN", "98765432"}, {"ZQVW", "98765432"}, {"ZQPG", "98"},
    {"ZQSQ", "98765432"}, {"ZQTL", "98"},       {"ZQCT2", "9876"},    {"ZQVR", "9876"},
    {"ZQMD", "98"},       {"ZQTR", "98"},       {"ZQLS", "98"},       {"@@@@", "@@@@"},
};

}  // namespace

void CheckProgramAccess(Run& r, const std::string& program, std::string& result) {
  for (const AccessRule& row : kAccessTable) {
    // Set before the code is compared, so that the end row leaves "@@@@" for an unknown program.
    result = row.levels;
    if (row.code == "@@@@") return;
    if (row.code != program) continue;
    const std::string& level = r.cb.user_level;
    // A level such as "55" is refused by its length, although "5" may be permitted.
    if (level.size() == 1 && row.levels.find(level[0]) != std::string_view::npos) return;
    r.scr().cls();
    r.kb().bell();
    ShowMessageAndWait(r, "User is not authorized to use this routine.", 12, r.cb.colour_message);
    result = kAccessRefused;
    return;
  }
}

}  // namespace cvx
