// cvx_demodata <host data dir>: writes the demo data set into the directory, making it when it is
// missing. Files of the set that exist are rewritten; other files are left alone.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "tools/demo_data.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: cvx_demodata <host data dir>\n");
    return 2;
  }
  const std::string dir = argv[1];
  if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "cvx_demodata: cannot make %s: %s\n", dir.c_str(), std::strerror(errno));
    return 1;
  }
  try {
    cvx::demo::WriteDemoData(dir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cvx_demodata: %s\n", e.what());
    return 1;
  }
  std::printf("cvx_demodata: demo data written to %s\n", dir.c_str());
  return 0;
}
