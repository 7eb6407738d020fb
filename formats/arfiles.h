// Files of the receivables module: ARCUSTS.RND (customers, 350 bytes), ARINDEX.RND (sorted customer
// index) and AROVER.RND (its unsorted overflow), 8 bytes each, and ARSALREP.RND (salesreps, 64 bytes).
// Record 1 of each is the header with a 2-byte record count at offset 0.
// Only the fields this module uses are modelled. Decode keeps the whole record, and encode writes the
// known fields over it, so the receivables module's own bytes survive a rewrite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/fields.h"

namespace cvx {

inline constexpr char kCustomerFile[] = "ARCUSTS";
inline constexpr char kCustomerIndexFile[] = "ARINDEX";
inline constexpr char kCustomerOverflowFile[] = "AROVER";
inline constexpr char kSalesrepFile[] = "ARSALREP";

inline constexpr size_t kCustomerRecordLength = 350;
inline constexpr size_t kPartyIndexRecordLength = 8;  // ARINDEX, AROVER and APINDEX
inline constexpr size_t kSalesrepRecordLength = 64;

inline constexpr char kDeletedPartyCode[] = "*@*@*@";
inline constexpr char kDeletedSalesrepCode[] = "*@*";

inline constexpr FieldSpec kCustomerHeaderFields[] = {
    {"record_count", 0, 2},
    {"reserved_1", 2, 348},
};

inline constexpr FieldSpec kCustomerRecordFields[] = {
    {"account_code", 0, 6},
    {"customer_code", 6, 6},
    {"customer_name", 12, 30},
    {"reserved_1", 42, 265},
    {"open_document_first", 307, 2},
    {"reserved_2", 309, 26},
    {"history_first", 335, 4},
    {"history_last", 339, 4},
    {"reserved_3", 343, 7},
};

struct CustomerRecord {
  std::string account_code;   // 6
  std::string customer_code;  // 6, the key of ARINDEX and AROVER
  std::string customer_name;  // 30
  int16_t open_document_first = 0;  // IVTOP record; 0 = none
  int32_t history_first = 0;        // INBKET records of the customer's history chain; 0 = none
  int32_t history_last = 0;
  std::string raw;  // the record as read

  bool deleted() const { return customer_code == kDeletedPartyCode; }
};
CustomerRecord decode_customer_record(std::string_view rec);
std::string encode(const CustomerRecord& r);

inline constexpr FieldSpec kPartyIndexHeaderFields[] = {
    {"entry_count", 0, 2},
    {"reserved_1", 2, 6},
};

inline constexpr FieldSpec kPartyIndexEntryFields[] = {
    {"party_code", 0, 6},
    {"party_record", 6, 2},
};

struct PartyIndexEntry {
  std::string party_code;    // 6; in AROVER "*@*@*@" marks a dead entry
  int16_t party_record = 0;  // record in ARCUSTS or APVEND; below 1 = dead entry

  bool dead() const { return party_record < 1 || party_code == kDeletedPartyCode; }
};
PartyIndexEntry decode_party_index_entry(std::string_view rec);
std::string encode(const PartyIndexEntry& r);

inline constexpr FieldSpec kSalesrepHeaderFields[] = {
    {"record_count", 0, 2},
    {"reserved_1", 2, 62},
};

inline constexpr FieldSpec kSalesrepRecordFields[] = {
    {"salesrep_code", 0, 3},
    {"salesrep_name", 3, 25},
    {"reserved_1", 28, 36},
};

struct SalesrepRecord {
  std::string salesrep_code;  // 3
  std::string salesrep_name;  // 25
  std::string raw;

  bool deleted() const { return salesrep_code == kDeletedSalesrepCode; }
};
SalesrepRecord decode_salesrep_record(std::string_view rec);
std::string encode(const SalesrepRecord& r);

}  // namespace cvx
