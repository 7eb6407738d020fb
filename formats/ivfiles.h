// Files of the invoicing module: IVTOP.RND (order, invoice and credit-note headers, 780 bytes),
// IVBODY.RND (their lines, 170 bytes; its record 1 holds a 4-byte record count), and the special-price
// files IVSPCUST.RND (70 bytes) and IVSPITEM.RND (26 bytes), of which only product codes are used.
// The other headers hold a 2-byte count at offset 0.
// Decode keeps the whole record and encode writes the known fields over it, so the invoicing
// module's own bytes survive a product-code change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/fields.h"

namespace cvx {

inline constexpr char kDocumentHeaderFile[] = "IVTOP";
inline constexpr char kDocumentLineFile[] = "IVBODY";
inline constexpr char kSpecialPriceCustomerFile[] = "IVSPCUST";
inline constexpr char kSpecialPriceItemFile[] = "IVSPITEM";

inline constexpr size_t kDocumentHeaderRecordLength = 780;
inline constexpr size_t kDocumentLineRecordLength = 170;
inline constexpr size_t kDocumentLineCountWidth = 4;
inline constexpr size_t kSpecialPriceCustomerRecordLength = 70;
inline constexpr size_t kSpecialPriceItemRecordLength = 26;

// Document types this module tells apart; the invoicing module has others.
inline constexpr int16_t kDocumentOrder1 = 1;
inline constexpr int16_t kDocumentOrder2 = 2;
inline constexpr int16_t kDocumentCreditNote = 5;

inline constexpr FieldSpec kDocumentHeaderFileHeaderFields[] = {
    {"record_count", 0, 2},
    {"reserved_1", 2, 778},
};

inline constexpr FieldSpec kDocumentHeaderRecordFields[] = {
    {"document_type", 0, 2},
    {"order_number", 2, 6},
    {"credit_number", 8, 6},
    {"reserved_1", 14, 12},
    {"bill_to_name", 26, 35},
    {"reserved_2", 61, 279},
    {"division", 340, 2},
    {"reserved_3", 342, 14},
    {"document_date", 356, 6},
    {"reserved_4", 362, 402},
    {"next_for_customer", 764, 2},
    {"first_line", 766, 4},
    {"reserved_5", 770, 10},
};

struct DocumentHeaderRecord {
  int16_t document_type = 0;
  std::string order_number;   // 6, of a type 1 or 2 document
  std::string credit_number;  // 6, of a type 5 document
  std::string bill_to_name;   // 35
  std::string division;       // 2
  std::string document_date;  // yymmdd
  int16_t next_for_customer = 0;  // next IVTOP record of the customer; 0 = end
  int32_t first_line = 0;         // first IVBODY record; 0 = none
  std::string raw;

  bool is_order() const { return document_type == kDocumentOrder1 || document_type == kDocumentOrder2; }
  bool is_credit_note() const { return document_type == kDocumentCreditNote; }
};
DocumentHeaderRecord decode_document_header_record(std::string_view rec);
std::string encode(const DocumentHeaderRecord& r);

inline constexpr FieldSpec kDocumentLineHeaderFields[] = {
    {"record_count", 0, 4},
    {"reserved_1", 4, 166},
};

inline constexpr FieldSpec kDocumentLineRecordFields[] = {
    {"reserved_1", 0, 18},
    {"product_code", 18, 12},
    {"reserved_2", 30, 37},
    {"quantity_ordered", 67, 4},
    {"reserved_3", 71, 42},
    {"line_amount", 113, 8},
    {"reserved_4", 121, 34},
    {"next_line", 155, 4},
    {"reserved_5", 159, 11},
};

struct DocumentLineRecord {
  std::string product_code;  // 12
  float quantity_ordered = 0;
  double line_amount = 0;
  int32_t next_line = 0;  // next IVBODY record of the document; 0 = end
  std::string raw;
};
DocumentLineRecord decode_document_line_record(std::string_view rec);
std::string encode(const DocumentLineRecord& r);

inline constexpr FieldSpec kSpecialPriceCustomerHeaderFields[] = {
    {"record_count", 0, 2},
    {"reserved_1", 2, 68},
};

inline constexpr FieldSpec kSpecialPriceCustomerRecordFields[] = {
    {"reserved_1", 0, 19},
    {"product_code_1", 19, 12},
    {"product_code_2", 31, 12},
    {"reserved_2", 43, 27},
};

struct SpecialPriceCustomerRecord {
  std::string product_code_1;  // 12
  std::string product_code_2;  // 12
  std::string raw;
};
SpecialPriceCustomerRecord decode_special_price_customer_record(std::string_view rec);
std::string encode(const SpecialPriceCustomerRecord& r);

inline constexpr FieldSpec kSpecialPriceItemHeaderFields[] = {
    {"record_count", 0, 2},
    {"reserved_1", 2, 24},
};

inline constexpr FieldSpec kSpecialPriceItemRecordFields[] = {
    {"reserved_1", 0, 2},
    {"product_code", 2, 12},
    {"reserved_2", 14, 12},
};

struct SpecialPriceItemRecord {
  std::string product_code;  // 12
  std::string raw;
};
SpecialPriceItemRecord decode_special_price_item_record(std::string_view rec);
std::string encode(const SpecialPriceItemRecord& r);

}  // namespace cvx
