#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/test_station.h"

namespace cvx {
namespace {

TEST(PathMap, MapsDosNamesOntoTheHost) {
  TestStation st;
  const std::string d = st.data_dir();
  ::mkdir((d + "/Data").c_str(), 0777);
  write_host_file(d + "/Data/Inventor.rnd", "x");
  write_host_file(d + "/index.RND", "x");
  write_host_file(st.station_file("SCREEN.REP"), "x");
  PathMap m(st.dir());
  m.set_drive('f', d);
  struct Case { const char* name; std::string want; } cases[] = {
      {"F:\\DATA\\INVENTOR.RND", d + "/Data/Inventor.rnd"},  // every part matched in any case
      {"f:\\data\\inventor.RND", d + "/Data/Inventor.rnd"},  // the drive letter too
      {"F:INDEX.RND", d + "/index.RND"},
      {"F:\\\\Data\\\\Inventor.rnd", d + "/Data/Inventor.rnd"},  // doubled separators
      {"F:/Data/INVENTOR.RND", d + "/Data/Inventor.rnd"},
      {"F:\\DATA\\NewFile.dat", d + "/Data/NEWFILE.DAT"},       // new parts in capitals
      {"F:\\NOSUCH\\X.RND", d + "/NOSUCH/X.RND"},
      {"screen.rep", st.dir() + "/SCREEN.REP"},                 // no drive: the station directory
      {"G:\\DATA\\X", ""},                                       // unknown drive
      {"F:", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(m.host(c.name), c.want) << c.name;
  // The host would cut the name at the NUL and reach INDEX.RND.
  EXPECT_EQ(m.host(std::string("F:INDEX.RND\0X", 13)), "");
}

TEST(PathMap, ExactCaseWinsOverAFoldedMatch) {
  TestStation st;
  write_host_file(st.data_file("Inbket"), "a");
  write_host_file(st.data_file("INBKET"), "b");
  PathMap m(st.data_dir());
  EXPECT_EQ(m.host("INBKET"), st.data_file("INBKET"));
  EXPECT_EQ(m.host("Inbket"), st.data_file("Inbket"));
}

}  // namespace
}  // namespace cvx
