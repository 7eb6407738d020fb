/*
 * Converts job index entries and job records to and from bytes at fixed offsets, where an index
 * entry's job_record leads to the job's own record.
 */
#include "formats/jcfiles.h"

#include "formats/codec.h"
#include "formats/raw_overlay.h"

namespace cvx {

using namespace codec;
using overlay::base_of;

JobIndexEntry decode_job_index_entry(std::string_view rec) {
  JobIndexEntry e;
  e.job_number = get_text(rec, 0, 6);
  e.job_record = get_i16(rec, 6);
  return e;
}

std::string encode(const JobIndexEntry& r) {
  // No raw copy is needed: the 6-byte number and the 2-byte integer fill all 8 bytes, so nothing
  // of the blank start remains.
  std::string rec(kJobIndexRecordLength, ' ');
  put_text(rec, 0, 6, r.job_number);
  put_i16(rec, 6, r.job_record);
  return rec;
}

JobRecord decode_job_record(std::string_view rec) {
  JobRecord r;
  r.job_number = get_text(rec, 0, 6);
  r.job_status = get_text(rec, 116, 1);
  r.scheduled_date = get_text(rec, 204, 6);
  r.job_kind = get_text(rec, 214, 1);
  r.finished_good_code = get_text(rec, 215, 12);
  r.job_quantity = get_f32(rec, 231);
  r.raw = std::string(rec);
  return r;
}

std::string encode(const JobRecord& r) {
  std::string rec = base_of(r.raw, kJobRecordLength);
  put_text(rec, 0, 6, r.job_number);
  put_text(rec, 116, 1, r.job_status);
  put_text(rec, 204, 6, r.scheduled_date);
  put_text(rec, 214, 1, r.job_kind);
  put_text(rec, 215, 12, r.finished_good_code);
  overlay::put_f32(rec, 231, r.job_quantity);
  return rec;
}

}  // namespace cvx
