/*
 * Tests the refusal of settings at two levels. A table feeds settings text through Settings::parse
 * to unsafe_setting and looks for the refused key in the message. The last test then starts the
 * real program in a child process and compares its whole error output and exit status.
 */
#include "platform/station.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/test_station.h"

namespace cvx {
namespace {

struct SettingCase {
  const char* name;
  std::string ini;
  // Written as the message gives it, with the key in lower case: "drive.F" in ini is expected as
  // "drive.f".
  std::string refused;  // the setting named in the message, or empty when accepted
};
// GoogleTest finds this by argument lookup and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.name; }
class UnsafeSetting : public ::testing::TestWithParam<SettingCase> {};

TEST_P(UnsafeSetting, NamesTheFirstSettingThatReachesOutside) {
  const SettingCase& c = GetParam();
  const std::string msg = unsafe_setting(Settings::parse(c.ini));
  if (c.refused.empty()) {
    EXPECT_EQ(msg, "");
  } else {
    EXPECT_NE(msg.find("The setting " + c.refused + " = "), std::string::npos) << msg;
    EXPECT_NE(msg.find("reaches outside the directory it names"), std::string::npos) << msg;
  }
}

// Texts with a NUL are given an explicit length, because a string built from the bare literal
// would stop at the NUL. For data_path_nul the 19 counts 12 characters up to the value, 3 before
// the NUL, the NUL itself, "TA" and the newline.
INSTANTIATE_TEST_SUITE_P(
    Table, UnsafeSetting,
    ::testing::Values(
        SettingCase{"sound_settings",
                    "data_path = \\DATA\\\ndrive.F = /srv/cvx/data\nprinter_port = LPT2\n"
                    "printer.LPT1 = file:out/LPT1.PRN\nprinter.COM1 = pipe:lpr -P main ../x\n"
                    "drive.G = /srv/cvx/a..b\n",
                    ""},
        SettingCase{"data_path_up", "data_path = \\DATA\\..\\..\\\n", "data_path"},
        SettingCase{"data_path_up_with_slashes", "data_path = ../x\n", "data_path"},
        SettingCase{"data_path_nul", std::string("data_path = \\DA\0TA\n", 19), "data_path"},
        SettingCase{"drive_up", "drive.F = /srv/cvx/data/..\n", "drive.f"},
        SettingCase{"drive_nul", std::string("drive.F = /srv\0x\n", 17), "drive.f"},
        SettingCase{"printer_port_up", "printer_port = ..\\..\\etc\\LPT1\n", "printer_port"},
        SettingCase{"printer_file_up", "printer.LPT1 = file:../LPT1.PRN\n", "printer.lpt1"},
        SettingCase{"printer_device_up", "printer.LPT2 = device:/dev/../etc/x\n", "printer.lpt2"},
        SettingCase{"printer_port_name_up", "printer... = file:x\n", "printer..."},
        SettingCase{"printer_pipe_nul", std::string("printer.COM2 = pipe:lpr\0 -P x\n", 31), "printer.com2"}),
    [](const auto& info) { return std::string(info.param.name); });

// As a user meets it: the program says so at start and stops before it opens or draws anything.
TEST(UnsafeSettingAtStart, TheProgramStopsWithTheMessage) {
  TestStation st;
  write_host_file(st.station_file("STATION.INI"), "drive.F = " + st.data_dir() + "\ndata_path = \\..\\..\\\n");
  int err[2];
  ASSERT_EQ(::pipe(err), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(err[1], 2);
    ::close(err[0]);
    // 100 and 101 mark a failed chdir or exec, distinct from the 2 expected of the program. _exit
    // keeps the forked copy from running the test process's exit handlers.
    if (::chdir(st.dir().c_str()) != 0) _exit(100);
    const std::string exe = std::string(CVX_BIN_DIR) + "/CORVANEX";
    ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(101);
  }
  ::close(err[1]);
  std::string text;
  char buf[512];
  // Reads until end of file, which comes only once every write end is closed, the parent's own
  // copy included. Draining before waitpid keeps a child with much to say from blocking on a full
  // pipe.
  for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(err[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(text,
            "CORVANEX: The setting data_path = \\..\\..\\ in STATION.INI is refused: \"..\" or a NUL in it "
            "reaches outside the directory it names.\n");
  EXPECT_FALSE(std::filesystem::exists(st.station_file("SCREEN.REP")));
}

}  // namespace
}  // namespace cvx
