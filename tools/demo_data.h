// The demo data set: system parameters with two divisions (the first with two profit centres) and
// the fiscal years 1994 to 1996, product lines, twenty-five products stocked in both divisions with
// their sorted product index and an empty overflow, and the inventory header. Writing it again
// gives the same files.
#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/index.h"
#include "formats/inprline.h"
#include "formats/inventor.h"
#include "formats/sysparam.h"
#include "tools/demo_commitments.h"
#include "tools/demo_ledger.h"
#include "tools/demo_orders.h"
#include "tools/demo_periodend.h"
#include "tools/demo_reportsales.h"
#include "tools/demo_sales.h"
#include "tools/demo_stocktake.h"
#include "tools/demo_vendors.h"

namespace cvx::demo {

inline constexpr const char* kDivisions[] = {"01", "02"};
// The order counts: WriteDemoData picks the current year by index 1 for the sales figures and
// removes the INSALE files of indexes 0 and 2.
inline constexpr const char* kFiscalYears[] = {"94", "95", "96"};  // last, current, next

// One product, from which inventory_bytes makes an item for each division. The quantity is
// division 01's stock; the other division gets half, and the reorder figures are derived from it
// too.
struct DemoProduct {
  const char* code;
  const char* description;
  const char* line;
  const char* unit;
  double price;
  double cost;
  float quantity;
};

// Grouped by product line, not sorted by code, so the index has to be sorted separately. A code
// needs its two letters and dash in front, because the bin location is built from what follows the
// third character.
inline constexpr DemoProduct kProducts[] = {
    {"HW-1001", "Hex bolt M8 x 40, zinc plated", "HW ", "EA", 0.35, 0.12, 1200},
    {"HW-1002", "Hex nut M8, zinc plated", "HW ", "EA", 0.10, 0.03, 3000},
    {"HW-1003", "Flat washer 8 mm", "HW ", "EA", 0.05, 0.01, 5000},
    {"HW-1010", "Wood screw 4 x 40, box of 200", "HW ", "BX", 6.95, 3.10, 80},
    {"HW-1020", "Hinge 75 mm, brass", "HW ", "PR", 4.50, 1.80, 150},
    {"EL-2001", "Cable 3 x 1.5 mm, per metre", "EL ", "M ", 0.95, 0.41, 2500},
    {"EL-2002", "Switch, single pole", "EL ", "EA", 3.25, 1.20, 300},
    {"EL-2003", "Socket outlet, double", "EL ", "EA", 5.80, 2.35, 240},
    {"EL-2010", "Fuse 13 A, pack of 10", "EL ", "PK", 2.40, 0.85, 400},
    {"EL-2020", "Extension lead 10 m", "EL ", "EA", 14.90, 6.70, 60},
    {"PL-3001", "Copper pipe 15 mm, 3 m length", "PL ", "LG", 9.60, 5.10, 120},
    {"PL-3002", "Elbow 15 mm, solder", "PL ", "EA", 0.85, 0.30, 900},
    {"PL-3003", "Tap washer assortment", "PL ", "PK", 2.95, 0.90, 200},
    {"PL-3010", "Basin mixer tap", "PL ", "EA", 48.00, 21.50, 25},
    {"PL-3020", "PTFE tape 12 m", "PL ", "RL", 0.75, 0.18, 600},
    {"TL-4001", "Claw hammer 16 oz", "TL ", "EA", 12.50, 5.40, 45},
    {"TL-4002", "Screwdriver set, 6 pieces", "TL ", "ST", 15.95, 7.20, 40},
    {"TL-4003", "Tape measure 5 m", "TL ", "EA", 7.25, 2.90, 90},
    {"TL-4010", "Hacksaw 300 mm", "TL ", "EA", 9.80, 4.05, 35},
    {"TL-4020", "Spirit level 600 mm", "TL ", "EA", 11.40, 4.75, 30},
    {"GA-5001", "Garden hose 20 m", "GA ", "EA", 19.90, 8.60, 50},
    {"GA-5002", "Hose connector set", "GA ", "ST", 6.50, 2.40, 110},
    {"GA-5003", "Pruning shears", "GA ", "EA", 13.75, 5.95, 40},
    {"GA-5010", "Lawn seed 2 kg", "GA ", "BG", 8.95, 3.80, 70},
    {"GA-5020", "Watering can 10 l", "GA ", "EA", 7.90, 3.15, 55},
};

struct DemoLine {
  const char* code;
  const char* description;
};
// The codes carry their trailing blank, spelled exactly as in the line field of kProducts; keep
// the two in step when adding a line.
inline constexpr DemoLine kLines[] = {
    {"HW ", "Hardware"}, {"EL ", "Electrical"}, {"PL ", "Plumbing"}, {"TL ", "Hand tools"}, {"GA ", "Garden"},
};

// The double remainder brings any number into 0 to 99, negative ones included: -1 gives 99 and 100
// gives 00.
inline std::string two_digits(int n) {
  n = ((n % 100) + 100) % 100;
  return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

// Monthly periods, January to December, each ending on the month's last day.
inline std::string fiscal_year_record(const std::string& yy) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = std::stoi(yy) % 4 == 0;  // years 1901 to 1999
  FiscalYearRecord f;
  f.year_defined_marker = "@";
  // The leap test adds as 0 or 1 and only to February, so year 96 gets 960229 and year 95 gets
  // 950228.
  for (int m = 1; m <= 12; ++m) f.period_end_dates[m - 1] = yy + two_digits(m) + two_digits(kDays[m - 1] + (m == 2 && leap));
  std::string rec = encode(f);
  rec.resize(kSysparamRecordLength, ' ');
  return rec;
}

// Position is meaning here: record 1 is the count, 2 the switches, 3 to 5 the fiscal years, 6 a
// blank one, and the divisions start at 7. Leaving out the blank record would move every division
// up by one.
inline std::string sysparam_bytes() {
  // One row for each profit centre, so a division with two centres appears twice under the same
  // code and title.
  struct Div {
    const char* code;
    const char* title;
    const char* centre;
  };
  static constexpr Div kRecords[] = {
      {"01", "Head Office", "10"}, {"01", "Head Office", "20"}, {"02", "Northern Branch", "10"}};
  DivisionCountRecord count;
  // Counts records, not divisions: 3 here, though there are only two division codes.
  count.division_record_count = static_cast<int16_t>(std::size(kRecords));
  count.reserved = std::string(71, ' ');
  std::string bytes = encode(count);
  SystemSwitchRecord sw;
  sw.reserved_before = std::string(27, ' ');
  sw.central_warehouse_flag = "N";
  sw.reserved_after = std::string(45, ' ');
  bytes += encode(sw);
  for (const char* yy : kFiscalYears) bytes += fiscal_year_record(yy);
  bytes += std::string(kSysparamRecordLength, ' ');  // record 6, not used
  for (const Div& d : kRecords) {
    DivisionRecord r;
    r.division_code = d.code;
    r.division_title = d.title;
    r.division_rate_a = 5.0f;
    r.division_tax_rate = 7.5f;
    r.profit_centre_code = d.centre;
    r.reserved = std::string(32, ' ');
    bytes += encode(r);
  }
  return bytes;
}

inline std::string product_line_bytes() {
  ProductLineHeader h;
  h.line_count = static_cast<int16_t>(std::size(kLines));
  h.reserved = std::string(31, ' ');
  std::string bytes = encode(h);
  for (const DemoLine& l : kLines) bytes += encode(ProductLineRecord{l.code, l.description});
  return bytes;
}

// The index points at items by record number, so the two strings belong together and must come
// from the same call.
struct InventoryFiles {
  std::string inventor, index;
};

// Items in product order, first division 01, then 02; the index sorted on code and division.
inline InventoryFiles inventory_bytes(const std::string& accounting_date) {
  std::vector<ItemRecord> items;
  for (const char* div : kDivisions)
    for (const DemoProduct& p : kProducts) {
      ItemRecord r = new_item_record(p.code, div, "U", 0);
      r.description = p.description;
      r.product_line = p.line;
      r.unit_of_measure = p.unit;
      r.product_type = "P";
      r.list_price = p.price;
      // The four prices fall with the quantity: full price from 1, 95% from 10, 90% from 50 and
      // 85% from 100. A price of 14.90 gives 14.155, 13.41 and 12.665 for the last three.
      r.price_1 = p.price;
      r.qty_break_1 = 1;
      r.price_2 = p.price * 0.95;
      r.qty_break_2 = 10;
      r.price_3 = p.price * 0.90;
      r.qty_break_3 = 50;
      r.price_4 = p.price * 0.85;
      r.qty_break_4 = 100;
      // Built from the first letter and the part after the dash: HW-1001 is stored at AH-1001.
      r.bin_location = std::string("A") + p.code[0] + "-" + (p.code + 3);
      r.cost_1 = p.cost;
      // The division is turned into a string so that the text is compared and not the pointers.
      // HW-1001 has 1200 in division 01 and 600 in 02, while its minimum stock of 120 and order
      // quantity of 300 are the same in both.
      r.qty_1 = std::string(div) == "01" ? p.quantity : p.quantity / 2;
      r.purchase_cost = p.cost;
      r.minimum_stock = p.quantity / 10;
      r.order_quantity = p.quantity / 4;
      r.lead_time_days = 14;
      items.push_back(r);
    }

  InventoryHeader h = new_inventory_header("  ", accounting_date);  // no central warehouse
  // Has to be set before the header is encoded below, since the encoded bytes are not touched
  // again here.
  h.item_count = static_cast<int16_t>(items.size());
  InventoryFiles out;
  out.inventor = encode(h);
  struct Key {
    std::string key;
    int16_t record;
  };
  std::vector<Key> keys;
  for (size_t i = 0; i < items.size(); ++i) {
    out.inventor += encode(items[i]);
    // Record numbers start at 1 and the header is record 1, so items[0] is record 2 and the last
    // of the 50 items is record 51.
    keys.push_back({index_key(items[i].product_code, items[i].division), static_cast<int16_t>(i + 2)});
  }
  // Sorting brings a product's two divisions together although their items lie 25 records apart:
  // the index begins with EL-2001 of division 01 at record 7, then EL-2001 of division 02 at
  // record 32.
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.key < b.key; });
  out.index = encode(IndexHeader{static_cast<int16_t>(keys.size()), std::string(14, ' ')});
  for (const Key& k : keys) out.index += encode(IndexEntry{k.key.substr(0, 12), k.key.substr(12, 2), k.record});
  return out;
}

// The stream is checked after close, so a failure while flushing the last bytes is reported as
// well as a failed open or write. It is also handed to several of the writers below as their
// output function.
inline void write_whole_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  f.close();
  if (!f) throw std::runtime_error("cannot write " + path);
}

// Writes the set into the host directory; the accounting date stamps the inventory header.
inline void WriteDemoData(const std::string& dir, const std::string& accounting_date = "950615") {
  // An empty directory stays empty, which puts the files in the current directory; otherwise
  // exactly one slash is ensured, since file names are simply appended.
  const std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  // Files that several writers below add to start empty, so that writing again gives the same files.
  for (const std::string& f : std::vector<std::string>{"ARCUSTS", "ARINDEX", "AROVER", "ARSALREP", "INBKET", "INSERIAL",
                                                     std::string("INSALE") + kFiscalYears[0],
                                                     std::string("INSALE") + kFiscalYears[2]})
    std::remove((base + f + ".RND").c_str());
  write_whole_file(base + "SYSPARAM.RND", sysparam_bytes());
  write_whole_file(base + "INPRLINE.RND", product_line_bytes());
  InventoryFiles inv = inventory_bytes(accounting_date);
  // This call and the next get the item bytes before INVENTOR.RND is written, so what they change
  // in that string reaches the file. Writing the file first would lose it.
  AddDemoSalesFigures(base, inv.inventor, kFiscalYears[1]);
  AddDemoVendors(base, inv.inventor, write_whole_file);
  // Must be on disk before WriteDemoCommitments, which reads the file back, sets serial_first in
  // the items that have a grid and writes it again.
  write_whole_file(base + "INVENTOR.RND", inv.inventor);
  write_whole_file(base + "INDEX.RND", inv.index);
  write_whole_file(base + "INOVER.RND", "");  // as a shuffle leaves it
  WriteDemoPeriodEnd(base, kFiscalYears);
  AddDemoOrders(base, write_whole_file);
  AddDemoStocktake(base, kProducts, write_whole_file);
  WriteDemoCommitments(base);  // behind the orders already written
  WriteDemoReportSales(base, kFiscalYears);
  AddDemoLedger(base);         // behind the customers, vendors and history already written
}

}  // namespace cvx::demo
