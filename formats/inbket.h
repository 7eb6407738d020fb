// INBKET.RND: the item history, one 200-byte record per movement, chained per item (and per
// customer or vendor by other modules). Record 1 holds a 4-byte record count.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/fields.h"

namespace cvx {

constexpr size_t kHistoryRecordLength = 200;

constexpr FieldSpec kHistoryHeaderFields[] = {
    {"record_count", 0, 4},
    {"rest", 4, 196},
};
struct HistoryHeader {
  int32_t record_count = 0;
  std::string rest;  // carried over unchanged by every append
};
HistoryHeader decode_history_header(std::string_view rec);
std::string encode(const HistoryHeader& h);

constexpr FieldSpec kItemTransactionRecordFields[] = {
    {"product_code", 0, 12},      {"division", 12, 2},          {"trans_type", 14, 2},
    {"source_module", 16, 2},     {"party_code", 18, 6},        {"entry_text", 24, 30},
    {"posting_date", 54, 6},      {"quantity", 60, 4},          {"price", 64, 8},
    {"discount_percent", 72, 4},  {"unit_cost", 76, 8},         {"purchase_cost", 84, 8},
    {"price_multiplier", 92, 4},  {"amount_extra", 96, 8},      {"reference_extra", 104, 12},
    {"item_description", 116, 35}, {"invoice_number", 151, 6},  {"vendor_reference", 157, 7},
    {"reserved_text_a", 164, 6},  {"reserved_text_b", 170, 6},  {"reserved_amount", 176, 4},
    {"salesrep_code", 180, 3},    {"next_for_item", 183, 4},    {"next_for_party", 187, 4},
    {"reserved_link", 191, 4},    {"unused", 195, 5},
};
// The link to the item's next record, rewritten in place when a record is appended behind it.
constexpr size_t kHistoryNextForItem = field_spec(kItemTransactionRecordFields, "next_for_item").offset;

struct ItemTransactionRecord {
  std::string product_code;
  std::string division;
  int16_t trans_type = 0;
  std::string source_module;
  std::string party_code;
  std::string entry_text;
  std::string posting_date;
  float quantity = 0;
  double price = 0;
  float discount_percent = 0;
  double unit_cost = 0;
  double purchase_cost = 0;
  float price_multiplier = 0;
  double amount_extra = 0;
  std::string reference_extra;
  std::string item_description;
  std::string invoice_number;
  std::string vendor_reference;
  std::string reserved_text_a;
  std::string reserved_text_b;
  float reserved_amount = 0;
  std::string salesrep_code;
  int32_t next_for_item = 0;
  int32_t next_for_party = 0;
  int32_t reserved_link = 0;
  std::string unused;
};
ItemTransactionRecord decode_item_transaction_record(std::string_view rec);
std::string encode(const ItemTransactionRecord& r);

// The 12-character name the reports print for a trans_type 1..9; blanks for any other code.
std::string history_type_name(int trans_type);

}  // namespace cvx
