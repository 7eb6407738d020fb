// MENU, the module's menu program: lists the inventory programs and starts the one chosen; Esc ends
// the session.
#pragma once

#include <array>

#include "lib/base/context_block.h"
#include "platform/station.h"

namespace cvx {

struct MenuEntry {
  const char* code;
  const char* name;
};

// In the menu's order; the letters A to T choose them.
extern const std::array<MenuEntry, 20> kMenuEntries;

void run_menu(ContextBlock& cb, Station& st);

}  // namespace cvx
