// Stock transaction entry on a real terminal (tmux), on the demo data: from the menu, a receipt and
// a sale of one item, back to the menu and out; then the item, its history chain and its sales
// figures as the files hold them. And a terminal that hangs up in the middle of a long save.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "formats/inbket.h"
#include "formats/insale.h"
#include "formats/inventor.h"
#include "platform/files.h"
#include "platform/test_station.h"
#include "tools/tmux_harness.h"

namespace cvx {
namespace {

namespace fs = std::filesystem;
using cvx::testing::DemoInstallation;
using cvx::testing::TmuxSession;

class ZqtxTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    demo_ = std::make_unique<DemoInstallation>(std::vector<std::string>{"CORVANEX", "MENU", "ZQTX"},
                                               "user_level = 9\naccounting_date = 950615\n");
    if (!demo_->missing.empty()) GTEST_SKIP() << demo_->missing;
    dir_ = demo_->dir;
  }
  fs::path data() const { return dir_ / "data"; }
  std::string file(const std::string& name) const { return read_host_file((data() / name).string()); }
  // The number of history records INBKET holds now (the demo starts with some).
  int history_count() const {
    const std::string bk = file("INBKET.RND");
    return bk.size() < kHistoryRecordLength ? 0 : decode_history_header(std::string_view(bk).substr(0, kHistoryRecordLength)).record_count;
  }

  // The record of the item with this code in this division, and its record number.
  ItemRecord item(const std::string& code, const std::string& division, int* number) const {
    const std::string inv = file("INVENTOR.RND");
    for (size_t k = 1; (k + 1) * kItemRecordLength <= inv.size(); ++k) {
      ItemRecord r = decode_item_record(std::string_view(inv).substr(k * kItemRecordLength, kItemRecordLength));
      if (r.product_code == code && r.division == division) {
        *number = static_cast<int>(k + 1);
        return r;
      }
    }
    *number = 0;
    return {};
  }

  std::unique_ptr<DemoInstallation> demo_;
  fs::path dir_;
};

// A row of the grid or the screen, trailing blanks removed.
std::string row(TmuxSession& t, int r) {
  const auto rows = t.rows();
  return r >= 1 && static_cast<size_t>(r) <= rows.size() ? rows[static_cast<size_t>(r) - 1] : std::string();
}

// Code, quantity typed over the default, the unit as it comes, and the price typed or left.
// The status box under the grid, as the quantity is asked, in *status.
void enter_line(TmuxSession& t, const std::string& code, const std::string& qty, const std::string& price,
                std::string* status = nullptr) {
  ASSERT_TRUE(t.wait_for_text("Enter product code")) << t.text();
  t.literal(code);
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("Enter desired quantity")) << t.text();
  if (status) *status = row(t, 24);
  t.keys({"Tab"});
  t.literal(qty);
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("Enter unit of measure")) << t.text();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("Enter price/cost of item")) << t.text();
  if (!price.empty()) {
    t.keys({"Tab"});
    t.literal(price);
  }
  t.keys({"Enter"});
}

void save(TmuxSession& t) {
  t.keys({"Escape"});
  ASSERT_TRUE(t.wait_for_text("Is the above correct")) << t.text();
  t.keys({"y"});
  ASSERT_TRUE(t.wait_for_text("Save to file")) << t.text();
  t.keys({"y"});
  ASSERT_TRUE(t.wait_for_text("7. On Order")) << t.text();
}

TEST_F(ZqtxTerminal, AReceiptAndASaleFromTheMenuArePostedAndTheTerminalRestored) {
  const std::string station = (dir_ / "station").string();
  TmuxSession t("stty -g > before; '" + (dir_ / "programs" / "CORVANEX").string() +
                    "'; echo \"rc=$?\"; stty -g > after; exec sleep 60",
                80, 25, station);
  ASSERT_TRUE(t.started());
  const int held = history_count();
  ASSERT_TRUE(t.wait_for_text("Inventory Management Menu")) << t.text();
  t.keys({"e"});
  ASSERT_TRUE(t.wait_for_text("7. On Order")) << t.text();
  EXPECT_NE(row(t, 1).find("Inventory Transaction Entry"), std::string::npos) << t.text();

  t.keys({"3"});
  enter_line(t, "HW-1001", "100", "0.15");
  ASSERT_TRUE(t.wait_for([&] { return row(t, 5).find("15.00 ║") != std::string::npos; })) << t.text();
  EXPECT_NE(row(t, 1).find("Trans: Receive Stock"), std::string::npos) << t.text();
  save(t);

  t.keys({"1"});
  ASSERT_TRUE(t.wait_for_text("Trans: Sales")) << t.text();
  std::string status;
  enter_line(t, "HW-1001", "5", "", &status);
  // The item as the receipt left it.
  EXPECT_NE(status.find("HW-1001      ║ EA  ║    1300 ║"), std::string::npos) << status;
  ASSERT_TRUE(t.wait_for([&] { return row(t, 5).find("1.75 ║") != std::string::npos; })) << t.text();
  save(t);

  t.keys({"Escape"});
  ASSERT_TRUE(t.wait_for_text("Inventory Management Menu", 10000)) << t.text();
  t.keys({"Escape"});
  ASSERT_TRUE(t.wait_for_text("rc=")) << t.text();
  EXPECT_NE(t.text().find("rc=0"), std::string::npos) << t.text();
  EXPECT_EQ(t.format("#{alternate_on}"), "0");
  EXPECT_EQ(t.format("#{cursor_flag}"), "1");
  ASSERT_TRUE(t.wait_for([&] { return !read_host_file(station + "/after").empty(); }));
  EXPECT_EQ(read_host_file(station + "/after"), read_host_file(station + "/before")) << "terminal modes not restored";

  // Received 100 at 0.15 onto 1200 at 0.12 (a new layer 2), then 5 sold from layer 1.
  int number = 0;
  const ItemRecord bolt = item("HW-1001     ", "01", &number);
  ASSERT_GT(number, 0);
  EXPECT_FLOAT_EQ(bolt.qty_1, 1195);
  EXPECT_DOUBLE_EQ(bolt.cost_1, 0.12);
  EXPECT_FLOAT_EQ(bolt.qty_2, 100);
  EXPECT_DOUBLE_EQ(bolt.cost_2, 0.15);
  int other = 0;
  EXPECT_FLOAT_EQ(item("HW-1001     ", "02", &other).qty_1, 600);  // the other division untouched

  // The history: two records behind the demo's, the item's chain receipt -> sale.
  const std::string bk = file("INBKET.RND");
  ASSERT_EQ(bk.size(), static_cast<size_t>(held + 3) * kHistoryRecordLength);
  EXPECT_EQ(decode_history_header(std::string_view(bk).substr(0, kHistoryRecordLength)).record_count, held + 2);
  ASSERT_EQ(bolt.history_first, held + 2);
  EXPECT_EQ(bolt.history_last, held + 3);
  const auto history = [&](int k) {
    return decode_item_transaction_record(
        std::string_view(bk).substr(static_cast<size_t>(k - 1) * kHistoryRecordLength, kHistoryRecordLength));
  };
  const ItemTransactionRecord receipt = history(held + 2), sale = history(held + 3);
  EXPECT_EQ(receipt.trans_type, 3);
  EXPECT_FLOAT_EQ(receipt.quantity, 100);
  EXPECT_DOUBLE_EQ(receipt.unit_cost, 0.15);
  EXPECT_EQ(receipt.next_for_item, held + 3);
  EXPECT_EQ(sale.trans_type, 1);
  EXPECT_FLOAT_EQ(sale.quantity, -5);
  EXPECT_DOUBLE_EQ(sale.price, 0.35);
  EXPECT_EQ(sale.entry_text.substr(0, 17), "Sales 5 @ $ .35EA");
  EXPECT_EQ(sale.next_for_item, 0);
  EXPECT_EQ(sale.posting_date, "950615");

  // Sales figures of the current year (95), month 6 of the accounting date.
  const std::string figures = file("INSALE95.RND");
  ASSERT_GT(bolt.sales_rec_year2, 1);
  ASSERT_GE(figures.size(), static_cast<size_t>(bolt.sales_rec_year2) * kSalesRecordLength);
  const SalesHistoryRecord s = decode_sales_history_record(std::string_view(figures).substr(
      static_cast<size_t>(bolt.sales_rec_year2 - 1) * kSalesRecordLength, kSalesRecordLength));
  EXPECT_DOUBLE_EQ(s.units_received[5], 100);
  EXPECT_DOUBLE_EQ(s.units_sold[5], 5);
  EXPECT_DOUBLE_EQ(s.sales_value[5], 1.75);
  EXPECT_DOUBLE_EQ(s.cost_of_sales[5], 0.6);
  EXPECT_FALSE(fs::exists(dir_ / "station" / "HANDOFF.CVX"));
}

// True while the process lives (a zombie nobody reaps has ended).
bool alive(pid_t pid) {
  const std::string stat = read_host_file("/proc/" + std::to_string(pid) + "/stat");
  const size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

TEST_F(ZqtxTerminal, AHangUpDuringASaveOf400LinesIsHeldUntilEveryLineIsPosted) {
  const std::string station = (dir_ / "station").string();
  write_host_file(station + "/STATION.INI", read_host_file(station + "/STATION.INI") + "file_wait_seconds = 1\n");
  const int held = history_count();
  auto t = std::make_unique<TmuxSession>("echo $$ > pid; exec '" + (dir_ / "programs" / "CORVANEX").string() + "'",
                                         80, 25, station);
  ASSERT_TRUE(t->started());
  ASSERT_TRUE(t->wait_for_text("Inventory Management Menu")) << t->text();
  const pid_t pid = static_cast<pid_t>(std::atoi(read_host_file(station + "/pid").c_str()));
  ASSERT_GT(pid, 1);
  t->keys({"e"});
  ASSERT_TRUE(t->wait_for_text("7. On Order")) << t->text();
  t->keys({"1"});
  ASSERT_TRUE(t->wait_for_text("Trans: Sales")) << t->text();
  // 400 sales of one bolt each, typed ahead in batches: code, quantity, unit and price as offered.
  for (int batch = 0; batch < 20; ++batch) {
    std::string keys;
    for (int k = 0; k < 20; ++k) keys += "HW-1001\r\t1\r\r\r";
    t->literal(keys);
  }
  t->keys({"Escape"});
  ASSERT_TRUE(t->wait_for_text("Is the above correct", 60000)) << t->text();
  t->keys({"y"});
  ASSERT_TRUE(t->wait_for_text("Save to file")) << t->text();

  // Another station holds the history file, so the save waits at its first line.
  std::unique_ptr<FileSystem> fs = make_posix_file_system();
  std::unique_ptr<File> history;
  ASSERT_EQ(fs->open((data() / "INBKET.RND").string(), Share::Shared, true, &history), FsStatus::Ok);
  ASSERT_EQ(history->lock(), FsStatus::Ok);
  t->keys({"y"});
  ASSERT_TRUE(t->wait_for_text("File is in use in program ZQTX", 10000)) << t->text();

  t.reset();  // the terminal closes: a hang-up
  // The wait goes on past the question through further wait times, not ended by the hang-up.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_TRUE(alive(pid));
  ASSERT_EQ(history->unlock(), FsStatus::Ok);
  history.reset();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (alive(pid) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_FALSE(alive(pid)) << "ZQTX still runs after the save";

  int number = 0;
  const ItemRecord bolt = item("HW-1001     ", "01", &number);
  ASSERT_GT(number, 0);
  EXPECT_FLOAT_EQ(bolt.qty_1, 800);
  const std::string bk = file("INBKET.RND");
  ASSERT_EQ(bk.size(), static_cast<size_t>(held + 401) * kHistoryRecordLength);
  EXPECT_EQ(decode_history_header(std::string_view(bk).substr(0, kHistoryRecordLength)).record_count, held + 400);
  // The item's chain runs through all 400 records in order, behind the demo's history.
  int at = bolt.history_first, seen = 0, last = 0;
  while (at != 0 && seen <= 400) {
    ASSERT_EQ(at, held + seen + 2);
    const ItemTransactionRecord h = decode_item_transaction_record(
        std::string_view(bk).substr(static_cast<size_t>(at - 1) * kHistoryRecordLength, kHistoryRecordLength));
    EXPECT_FLOAT_EQ(h.quantity, -1) << at;
    last = at;
    at = h.next_for_item;
    ++seen;
  }
  EXPECT_EQ(seen, 400);
  EXPECT_EQ(bolt.history_last, last);
  const std::string figures = file("INSALE95.RND");
  ASSERT_GE(figures.size(), static_cast<size_t>(bolt.sales_rec_year2) * kSalesRecordLength);
  const SalesHistoryRecord sold = decode_sales_history_record(std::string_view(figures).substr(
      static_cast<size_t>(bolt.sales_rec_year2 - 1) * kSalesRecordLength, kSalesRecordLength));
  EXPECT_DOUBLE_EQ(sold.units_sold[5], 400);
}

}  // namespace
}  // namespace cvx
