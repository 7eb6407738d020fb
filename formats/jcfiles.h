// Files of the job-costing module: JCINDEX.RND (job index, 8 bytes, record 1 holds the 2-byte entry
// count) and JCMASTER.RND (jobs, 250 bytes; no header field is read).
// Decode keeps the whole job record and encode writes the known fields over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/fields.h"

namespace cvx {

inline constexpr char kJobIndexFile[] = "JCINDEX";
inline constexpr char kJobFile[] = "JCMASTER";

inline constexpr size_t kJobIndexRecordLength = 8;
inline constexpr size_t kJobRecordLength = 250;

inline constexpr FieldSpec kJobIndexHeaderFields[] = {
    {"entry_count", 0, 2},
    {"reserved_1", 2, 6},
};

inline constexpr FieldSpec kJobIndexEntryFields[] = {
    {"job_number", 0, 6},
    {"job_record", 6, 2},
};

struct JobIndexEntry {
  std::string job_number;  // 6
  int16_t job_record = 0;  // JCMASTER record; above 0 = live

  bool live() const { return job_record > 0; }
};
JobIndexEntry decode_job_index_entry(std::string_view rec);
std::string encode(const JobIndexEntry& r);

inline constexpr FieldSpec kJobRecordFields[] = {
    {"job_number", 0, 6},
    {"reserved_1", 6, 110},
    {"job_status", 116, 1},
    {"reserved_2", 117, 87},
    {"scheduled_date", 204, 6},
    {"reserved_3", 210, 4},
    {"job_kind", 214, 1},
    {"finished_good_code", 215, 12},
    {"reserved_4", 227, 4},
    {"job_quantity", 231, 4},
    {"reserved_5", 235, 15},
};

struct JobRecord {
  std::string job_number;          // 6
  std::string job_status;          // 1; "U" = taken by the outstanding-orders display
  std::string scheduled_date;      // yymmdd
  std::string job_kind;            // 1; "B" = taken by the outstanding-orders display
  std::string finished_good_code;  // 12, the product that the job makes
  float job_quantity = 0;
  std::string raw;
};
JobRecord decode_job_record(std::string_view rec);
std::string encode(const JobRecord& r);

}  // namespace cvx
