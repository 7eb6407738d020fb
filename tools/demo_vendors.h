// The demo's vendors: APVEND and its sorted index APINDEX with four suppliers, and the vendor codes
// of the hardware, electrical, plumbing and tool products set in the INVENTOR bytes (the garden
// products keep none), so that the promotions list shows vendor groups from the start.
#pragma once

#include <string>

#include "formats/apfiles.h"
#include "formats/arfiles.h"
#include "formats/codec.h"
#include "formats/inventor.h"
#include "lib/common.h"

namespace cvx::demo {

struct DemoVendor {
  const char* code;
  const char* name;
  const char* line;  // the product line it supplies
};
inline constexpr DemoVendor kDemoVendors[] = {
    {"ELSUP ", "Electra Supplies Ltd", "EL "},
    {"FIXALL", "Fixall Fasteners", "HW "},
    {"PIPECO", "Pipeco Plumbing", "PL "},
    {"TOOLMK", "Toolmakers Guild", "TL "},
};

template <typename WriteFile>
inline void AddDemoVendors(const std::string& base, std::string& inventor, WriteFile write_file) {
  constexpr int16_t n = static_cast<int16_t>(std::size(kDemoVendors));
  VendorHeader h;
  h.record_count = n;
  h.second_header_count = n;
  std::string vendors = encode(h), index(kPartyIndexRecordLength, ' ');
  codec::put_i16(index, 0, n);
  for (int16_t i = 0; i < n; ++i) {
    VendorRecord v;
    v.vendor_code = kDemoVendors[i].code;
    v.vendor_name = kDemoVendors[i].name;
    vendors += encode(v);
    index += encode(PartyIndexEntry{kDemoVendors[i].code, static_cast<int16_t>(i + 2)});
  }
  write_file(base + kVendorFile + ".RND", vendors);
  write_file(base + kVendorIndexFile + ".RND", index);

  for (size_t at = kItemRecordLength; at + kItemRecordLength <= inventor.size(); at += kItemRecordLength) {
    ItemRecord it = decode_item_record(inventor.substr(at, kItemRecordLength));
    for (const DemoVendor& v : kDemoVendors)
      if (PadRight(it.product_line, 3) == v.line) it.vendor_code = v.code;
    inventor.replace(at, kItemRecordLength, encode(it));
  }
}

}  // namespace cvx::demo
