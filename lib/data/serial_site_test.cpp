/*
 * Checks that SITE.INI decides the form of INSERIAL, whatever the case of its letters, and that
 * each form has its record length.
 */
#include "lib/data/serial_site.h"

#include <gtest/gtest.h>

#include "lib/base/run.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

TEST(SerialSite, TheDataDirectorysSettingDecidesTheForm) {
  TestStation st;
  ContextBlock cb;
  cb.data_drive = "F";
  cb.data_path = "\\";
  // Qualified because plain Run would name testing::Test's own member function here.
  cvx::Run r{cb, st, "ZQSN"};
  EXPECT_EQ(SiteSerialForm(r), SerialForm::Grid);  // no file
  for (const auto& [text, form] : std::vector<std::pair<std::string, SerialForm>>{
           {"# site\nserial form = register\n", SerialForm::Register},
           {"Serial Form = REGISTER\n", SerialForm::Register},
           {"serial form = grid\n", SerialForm::Grid},
           {"other = 1\n", SerialForm::Grid}}) {
    // The same Run is asked after each change, so the setting must be read anew on every call.
    write_host_file(st.data_file("SITE.INI"), text);
    EXPECT_EQ(SiteSerialForm(r), form) << text;
  }
  EXPECT_EQ(SerialRecordLength(SerialForm::Grid), 120u);
  EXPECT_EQ(SerialRecordLength(SerialForm::Register), 150u);
}

}  // namespace
}  // namespace cvx
