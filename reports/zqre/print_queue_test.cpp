// A report through a real print queue: the station's port is mapped to "pipe:lp -d QUEUE" and the
// queue, on a scheduler of the test's own, writes each job into a file.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "lib/printing/printing_test_support.h"
#include "platform/test_station.h"
#include "reports/zqre/test_support.h"

namespace cvx {
namespace {

// The queue's creation, the job count and the station's port mapping all use this name and must
// agree.
constexpr const char* kQueue = "ZQREQ";

// The queue's driver hands the bytes on unchanged.
constexpr const char* kPassThroughDriver = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PASS.PPD"
*Manufacturer: "Test"
*Product: "(Pass)"
*ModelName: "Pass Through"
*ShortNickName: "Pass Through"
*NickName: "Pass Through"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
*cupsFilter: "text/plain 0 gziptoany"
*cupsFilter: "application/octet-stream 0 gziptoany"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter/Letter: ""
*CloseUI: *PageSize
*DefaultImageableArea: Letter
*ImageableArea Letter/Letter: "0 0 612 792"
*DefaultPaperDimension: Letter
*PaperDimension Letter/Letter: "612 792"
)ppd";

// A scheduler with its own configuration, spool and socket in a directory of its own.
class PrivateScheduler {
 public:
  // Also runs after a start that failed halfway, so each step checks what exists. The test for
  // pid_ above 0 matters: kill with -1 would signal every process this user may signal. The
  // scheduler is waited for before its directory is removed, and CUPS_SERVER is cleared so that
  // later tests do not look for a socket that is gone.
  ~PrivateScheduler() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    unsetenv("CUPS_SERVER");
    if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  // Empty when it runs with the queue; else why not.
  std::string start() {
    if (access("/usr/sbin/cupsd", X_OK) != 0) return "no /usr/sbin/cupsd (tools/install-deps installs cups)";
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char tmpl[] = "/tmp/cvx-queue-XXXXXX";
    if (!mkdtemp(tmpl)) return "no temporary directory";
    dir_ = tmpl;
    // mkdtemp makes the directory for its owner alone; a scheduler process under another user
    // could not enter it.
    chmod(dir_.c_str(), 0755);
    for (const char* d : {"spool", "cache", "state", "log", "tmp", "out"}) mkdir((dir_ + "/" + d).c_str(), 0755);
    // Set with chmod because the mode given to mkdir is reduced by the umask. The sticky bit lets
    // everyone create files here but remove only their own.
    chmod((dir_ + "/tmp").c_str(), 01777);
    chmod((dir_ + "/out").c_str(), 0777);  // the queue's output is written as the scheduler's user
    socket_ = dir_ + "/cups.sock";
    // Listens only on a socket in the test's own directory, so it does not compete with a
    // scheduler already running on the machine.
    write_host_file(dir_ + "/cupsd.conf", "Listen " + socket_ +
                                              "\nLogLevel warn\nWebInterface No\nBrowsing Off\n"
                                              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                              "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                              "</Policy>\n");
    // FileDevice Yes is needed for the file: address that lpadmin gives the queue below; without
    // it the scheduler refuses such a device.
    write_host_file(dir_ + "/cups-files.conf", "ServerRoot " + dir_ + "\nRequestRoot " + dir_ + "/spool\nCacheDir " +
                                                   dir_ + "/cache\nStateDir " + dir_ + "/state\nTempDir " + dir_ +
                                                   "/tmp\nErrorLog " + dir_ + "/log/error_log\nAccessLog " + dir_ +
                                                   "/log/access_log\nPageLog " + dir_ +
                                                   "/log/page_log\nFileDevice Yes\n");
    write_host_file(dir_ + "/pass.ppd", kPassThroughDriver);
    pid_ = fork();
    if (pid_ == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 1);
      dup2(null, 2);
      const std::string c = dir_ + "/cupsd.conf", s = dir_ + "/cups-files.conf";
      // With -f the scheduler stays in the foreground, so pid_ remains its process number and the
      // destructor can end it.
      execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", c.c_str(), "-s", s.c_str(), static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit keeps the child from running the test program's exit
      // handlers and flushing its buffers a second time.
      _exit(127);
    }
    if (pid_ < 0) return "cannot start the scheduler";
    // Waiting for another process to be ready: no timing is measured.
    for (int i = 0; i < 100 && access(socket_.c_str(), F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The loop above gives up after 100 waits of 100 ms, about ten seconds, so the socket is
    // tested once more.
    if (access(socket_.c_str(), F_OK) != 0) return "the scheduler did not start (see " + dir_ + "/log)";
    // lpadmin, lpstat and the lp started for the station's port inherit this and so reach the
    // private scheduler. It has to be set before the first of them runs.
    setenv("CUPS_SERVER", socket_.c_str(), 1);
    const std::string add = std::string("lpadmin -p ") + kQueue + " -v file://" + output() + " -E -P " + dir_ +
                            "/pass.ppd >/dev/null 2>&1";
    if (std::system(add.c_str()) != 0) return "lpadmin could not make the queue";
    return "";
  }

  std::string output() const { return dir_ + "/out/printed.out"; }
  // Counts the lines lpstat prints, one for each completed job. Gives -1 when the command cannot
  // be started or no number is read; an lpstat that prints nothing counts as 0.
  int completed_jobs() const {
    const std::string cmd = std::string("lpstat -W completed -o ") + kQueue + " 2>/dev/null | wc -l";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    int n = -1;
    if (fscanf(p, "%d", &n) != 1) n = -1;
    pclose(p);
    return n;
  }

 private:
  std::string dir_, socket_;
  pid_t pid_ = -1;
};

// Prints the same report twice with the same keys, once to a file and once through the queue. The
// file is the reference, and the queue must deliver exactly its bytes as a single job.
TEST(PrintQueue, ValuationReportReachesTheQueueWhole) {
  PrivateScheduler cups;
  const std::string why = cups.start();
  // A machine without a usable scheduler skips the test and does not fail it.
  if (!why.empty()) GTEST_SKIP() << "no print queue: " << why;

  TestStation data;
  zqre_test::write_sysparam(data, {"01", "02"});
  zqre_test::write_product_lines(data, {{"B02", "Bolts"}, {"A01", "Abrasives"}});
  zqre_test::write_items(data, {{"AAA-100", "01"}, {"BBB-200", "01"}, {"BBB-200", "02"}, {"CCC-300", "01"}});

  // The same report to the queue and to a file-mapped port.
  const std::string keys = "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}LN{Enter}Y ";
  // The -s keeps lp from printing its job number.
  printing_test::HostPrinterStation queued(data, {{"LPT1", std::string("pipe:lp -s -d ") + kQueue}});
  printing_test::HostPrinterStation filed(data, {{"LPT1", "file:report.out"}});
  for (printing_test::HostPrinterStation* st : {&queued, &filed}) {
    ContextBlock cb = zqre_test::block(1, 3);
    cb.company_name = "Acme Supplies";
    st->type(keys);
    const zqre_test::ReportRun run = zqre_test::run_zqre_on(cb, *st);
    EXPECT_EQ(run.end.target, "ZQMN.EXE");
  }
  const std::string expected = read_host_file(filed.station_file("report.out"));
  // Makes sure the reference holds a real report; if it were empty, the comparison with a queue
  // file not yet written would succeed at once.
  ASSERT_NE(expected.find("Grand Total Value"), std::string::npos) << expected;
  ASSERT_NE(expected.find("CCC-300"), std::string::npos);

  std::string got;
  // The scheduler writes the job in its own time, so the file is read again until it is whole: up
  // to 200 waits of 100 ms, about 20 seconds. A file written only in part just differs and is read
  // again.
  for (int i = 0; i < 200 && (got = read_host_file(cups.output())) != expected; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(got, expected);
  // Equal bytes alone would not show a report that was split over several jobs.
  EXPECT_EQ(cups.completed_jobs(), 1);
}

}  // namespace
}  // namespace cvx
