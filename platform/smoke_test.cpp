/*
 * Checks that scripted keys come back one per read, that a further read throws, and that text
 * printed past column 80 goes on in the next row.
 */
#include <gtest/gtest.h>

#include "platform/test_station.h"

namespace cvx {
namespace {

TEST(TestStation, ScriptedKeysAndScreen) {
  TestStation st;
  st.type("Ab{Enter}{F4}{Esc}");
  EXPECT_EQ(st.keys().read_key(), "A");
  EXPECT_EQ(st.keys().read_key(), "b");
  EXPECT_EQ(st.keys().read_key(), key::kEnter);
  EXPECT_EQ(st.keys().read_key(), key::f(4));
  EXPECT_EQ(st.keys().read_key(), key::kEsc);
  EXPECT_THROW(st.keys().read_key(), ScriptExhausted);
  // Columns 78 to 80 take x, y and z.
  st.screen().locate(3, 78);
  st.screen().print("xyzw");
  EXPECT_EQ(st.row(3).substr(77), "xyz");
  EXPECT_EQ(st.row(4).substr(0, 1), "w");
}

}  // namespace
}  // namespace cvx
