// A system parameter file for tests: the division records as given and three fiscal years with the
// codes 90, 91 and 92, and the block's copies of those years as the master program loads them.
#pragma once

#include <string>
#include <vector>

#include "formats/codec.h"
#include "formats/sysparam.h"
#include "lib/base/context_block.h"
#include "platform/test_station.h"

namespace cvx::testing_support {

inline std::string fiscal_year_record(int code) {
  std::string fy(kSysparamRecordLength, ' ');
  fy[0] = '@';
  codec::put_text(fy, kFiscalYearCodeOffset, 2, std::to_string(code));
  return fy;
}

inline void set_fiscal_years(ContextBlock& cb) {
  for (int y = 0; y < 3; ++y) cb.fiscal_year_records[static_cast<size_t>(y)] = fiscal_year_record(90 + y);
}

inline void write_sysparam(TestStation& st, const std::vector<std::string>& divisions) {
  std::string out(kSysparamRecordLength, ' ');
  codec::put_i16(out, 0, static_cast<int16_t>(divisions.size()));
  out += std::string(kSysparamRecordLength, ' ');
  for (int y = 0; y < 3; ++y) out += fiscal_year_record(90 + y);
  out += std::string(kSysparamRecordLength, ' ');
  for (const std::string& d : divisions) {
    DivisionRecord rec;
    rec.division_code = d;
    rec.division_title = "DIVISION " + d;
    out += encode(rec);
  }
  write_host_file(st.data_file("SYSPARAM.RND"), out);
}

}  // namespace cvx::testing_support
