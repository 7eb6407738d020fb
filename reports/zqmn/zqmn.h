// ZQMN, the reports menu: two levels of report entries; the chosen level and entry go into the
// context block (menu_level, menu_item) for the report program it starts, and the menu opens again
// at the level that was left.
#pragma once

#include <string>
#include <vector>

#include "lib/base/context_block.h"
#include "platform/station.h"

namespace cvx {

void run_zqmn(ContextBlock& cb, Station& st);

namespace zqmn {

struct MenuEntry {
  std::string text;
  std::string program;  // matched without regard to case
  std::string message;  // shown while it loads
};

struct MenuTable {
  std::string title;
  std::vector<MenuEntry> entries;
};

// Level 1 in the wording of the country code ("B": stock wording), or level 2.
const MenuTable& MenuTableOf(int level, const std::string& country_code);

}  // namespace zqmn
}  // namespace cvx
