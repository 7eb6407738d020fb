// A small screen built from the toolkit as a program builds one: the frame, a choice in an option
// window, two fields from a descriptor table and a date field, driven by one key script.
#include <gtest/gtest.h>

#include "lib/screen/date_entry.h"
#include "lib/screen/field_editor.h"
#include "lib/screen/option_window.h"
#include "lib/base/run.h"
#include "lib/screen/screen_areas.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

const FieldDescriptor kDemoFields[] = {
    {5, 30, 12, -1, 0, 0, 0, -1, 12, "", "", ""},
    {6, 30, 8, 0, -1, 0, 0, -1, 10, "D", "#####.##", ""},
};
const char* const kDemoLabels[] = {"Product code", "Quantity"};

struct DemoResult {
  int action = 0;
  std::string code, quantity, date;
};

DemoResult demo_screen(cvx::Run& r) {
  Screen& s = r.scr();
  s.color(r.cb.colour_text, r.cb.colour_background);
  s.cls();
  DrawScreenFrame(r, 1, 20);
  s.locate(3, 30);
  s.print("Stock movement");

  DemoResult res;
  PickOptionsOut pick = PickOptions(r, {8, 40, "Movement", 3, {"Sales", "Receive Stock", "Transfer Stock"}, "", 1});
  res.action = pick.choice;

  std::string values[2];
  for (int i = 0; i < 2; ++i) {
    s.color_fg(r.cb.colour_text);
    s.locate(kDemoFields[i].row, 5);
    s.print(std::string(kDemoLabels[i]) + "?");
  }
  for (int i = 0; i < 2;) {
    EditFieldOut out = EditField(r, kDemoFields[i], values[i]);
    values[i] = out.value;
    i = out.exit_key == r.cb.key_up ? std::max(i - 1, 0) : i + 1;
  }
  res.code = values[0];
  res.quantity = values[1];

  s.locate(7, 5);
  s.print("Date?");
  res.date = EnterDate(r, {7, 30, 0, 0, ""}).date;
  return res;
}

TEST(ToolkitDemo, FrameOptionsFieldsAndDateWorkTogether) {
  ContextBlock cb = testing_support::filled_block();
  TestStation st;
  cvx::Run r(cb, st, "ZQTX");
  // Down to the second movement; a code, a quantity, back up to fix the code; then the date.
  st.type("{Down}{Enter}" "widget-1{Enter}" "12.5{Up}" "{Tab}gadget-9{Enter}{Enter}" "911012");
  DemoResult res = demo_screen(r);

  EXPECT_EQ(res.action, 2);
  EXPECT_EQ(res.code, "GADGET-9");
  EXPECT_EQ(res.quantity, "12.5");
  EXPECT_EQ(res.date, "911012");
  EXPECT_EQ(st.row(1)[0], char(201));
  EXPECT_EQ(st.row(22)[78], char(188));
  EXPECT_EQ(st.trimmed_row(5), testing_support::ch(186) + "   Product code?" + std::string(12, ' ') + "GADGET-9" +
                                   std::string(41, ' ') + testing_support::ch(186));
  EXPECT_EQ(st.row(6).substr(29, 10), "12.5      ");
  EXPECT_EQ(st.row(7).substr(29, 8), "91.10.12");
  // The option window left nothing behind.
  EXPECT_EQ(st.row(9).substr(39, 20), std::string(20, ' '));
  EXPECT_EQ(cb.colour_background, 1);
}

}  // namespace
}  // namespace cvx
