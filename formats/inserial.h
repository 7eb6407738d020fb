// INSERIAL.RND: the serial file, chained per item from the item's serial_first. One installation
// uses one of two forms under this name: 120-byte grid movements or 150-byte serial numbers. Record
// 1 holds a 4-byte record count in both.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/fields.h"

namespace cvx {

// The two lengths set both the size of an encoded record and the step between records, so they
// must match the end of the last field in the tables below.
constexpr size_t kSerialLotRecordLength = 120;
constexpr size_t kSerialNumberRecordLength = 150;
// Sixteen characters, the full width of lot_label, so the marker can be compared with the whole
// decoded field.
constexpr const char* kDeletedLotLabel = "*@*@*@*@*@*@*@*@";
// Twelve characters, the full width of serial_number.
constexpr const char* kDeletedSerialNumber = "*@*@*@*@*@*@";

// Each entry gives a name, an offset and a width. The decoders and encoders repeat these numbers
// as literals, so the two must change together.
constexpr FieldSpec kSerialLotHeaderFields[] = {
    {"record_count", 0, 4},
    {"rest", 4, 116},
};
struct SerialLotHeader {
  // Four bytes wide, where the index, item, sales and product line headers keep a 2-byte count.
  int32_t record_count = 0;
  std::string rest;  // blank in a header the grid writer creates; carried otherwise
};
SerialLotHeader decode_serial_lot_header(std::string_view rec);
std::string encode(const SerialLotHeader& h);

constexpr FieldSpec kSerialNumberHeaderFields[] = {
    {"record_count", 0, 4},
    {"rest", 4, 146},
};
struct SerialNumberHeader {
  int32_t record_count = 0;
  std::string rest;
};
SerialNumberHeader decode_serial_number_header(std::string_view rec);
std::string encode(const SerialNumberHeader& h);

// Packed without gaps: each offset is the one before plus its width, and the last field ends at
// 117 + 3 = 120.
constexpr FieldSpec kSerialLotRecordFields[] = {
    {"product_code", 0, 12},   {"division", 12, 2},        {"lot_label", 14, 16},    {"column_label", 30, 16},
    {"party_code", 46, 6},     {"document_number", 52, 6}, {"reference_a", 58, 6},   {"reference_b", 64, 7},
    {"quantity", 71, 4},       {"quantity_2", 75, 4},      {"price", 79, 8},         {"cost", 87, 8},
    {"unit_factor", 95, 8},    {"movement_date", 103, 6},  {"trans_type", 109, 2},   {"source_module", 111, 2},
    {"next_for_item", 113, 4}, {"unused", 117, 3},
};
// A default-constructed record holds empty strings, while a decoded one holds blanks to the field
// width. Compare fields with that difference in mind.
struct SerialLotRecord {
  std::string product_code;
  std::string division;
  std::string lot_label;
  std::string column_label;
  std::string party_code;
  std::string document_number;  // right-justified
  std::string reference_a;
  std::string reference_b;
  // Stored as a 4-byte float, which holds whole numbers exactly only up to 16,777,216; prices and
  // costs are doubles.
  float quantity = 0;
  float quantity_2 = 0;
  double price = 0;
  double cost = 0;
  double unit_factor = 0;
  std::string movement_date;
  int16_t trans_type = 0;
  std::string source_module;
  // Links to the next record of the same item; the item's serial_first starts the chain.
  int32_t next_for_item = 0;
  std::string unused;
};
SerialLotRecord decode_serial_lot_record(std::string_view rec);
std::string encode(const SerialLotRecord& r);

// Also packed without gaps, ending at 122 + 28 = 150.
constexpr FieldSpec kSerialNumberRecordFields[] = {
    {"product_code", 0, 12},        {"division", 12, 2},       {"serial_number", 14, 12},
    {"description", 26, 35},        {"country_of_origin", 61, 3}, {"vendor_code", 64, 6},
    {"vendor_product_code", 70, 12}, {"days_to_expiry", 82, 2}, {"expiry_date", 84, 6},
    {"bin_location", 90, 6},        {"quantity", 96, 4},       {"cost", 100, 8},
    {"date_received", 108, 6},      {"commitment_link", 114, 4}, {"next_for_item", 118, 4},
    {"unused", 122, 28},
};
struct SerialNumberRecord {
  std::string product_code;
  std::string division;
  std::string serial_number;
  std::string description;
  std::string country_of_origin;
  std::string vendor_code;
  std::string vendor_product_code;
  int16_t days_to_expiry = 0;
  std::string expiry_date;
  std::string bin_location;
  float quantity = 0;
  double cost = 0;
  std::string date_received;
  int32_t commitment_link = 0;
  // The same per-item chain as in the lot form, at a different offset.
  int32_t next_for_item = 0;
  std::string unused;
};
SerialNumberRecord decode_serial_number_record(std::string_view rec);
std::string encode(const SerialNumberRecord& r);

}  // namespace cvx
