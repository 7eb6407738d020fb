/*
 * Converts stocktaking and count-tag records between bytes at fixed offsets and structs, and
 * builds the base names of a division's files. Each decode keeps a copy of its input in raw, and
 * the matching encode sizes that copy to the record length before writing the fields. The offsets
 * are repeated in decode, in encode and in the header's field tables, so a change to one must be
 * made in all three. Opening files and following tag links are left to the caller.
 */
#include "formats/stocktake.h"

#include "formats/codec.h"
#include "formats/raw_overlay.h"

namespace cvx {

using namespace codec;
using overlay::base_of;

std::string stocktake_base_name(std::string_view division) {
  return std::string(kStocktakeFilePrefix) + std::string(division);
}

std::string count_tag_base_name(std::string_view division) {
  return std::string(kCountTagFilePrefix) + std::string(division);
}

StocktakeHeader decode_stocktake_header(std::string_view rec) {
  StocktakeHeader h;
  h.record_count = get_i16(rec, 0);
  h.stocktake_date = get_text(rec, 2, 6);
  h.raw = std::string(rec);
  return h;
}

std::string encode(const StocktakeHeader& r) {
  std::string rec = base_of(r.raw, kStocktakeRecordLength);
  put_i16(rec, 0, r.record_count);
  put_text(rec, 2, 6, r.stocktake_date);
  return rec;
}

StocktakeRecord decode_stocktake_record(std::string_view rec) {
  StocktakeRecord r;
  r.product_code = get_text(rec, 0, 12);
  r.division = get_text(rec, 12, 2);
  r.frozen_qty_1 = get_f32(rec, 14);
  r.frozen_qty_2 = get_f32(rec, 18);
  r.frozen_cost_1 = get_f64(rec, 22);
  r.frozen_cost_2 = get_f64(rec, 30);
  r.counted_qty = get_f32(rec, 38);
  r.item_record = get_i16(rec, 42);
  r.first_tag = get_i16(rec, 44);
  r.product_line = get_text(rec, 46, 3);
  // Jumps from byte 49 to 57: the 8 bytes between are not decoded and survive only through raw.
  r.count_equals_book = get_text(rec, 57, 1);
  r.raw = std::string(rec);
  return r;
}

std::string encode(const StocktakeRecord& r) {
  std::string rec = base_of(r.raw, kStocktakeRecordLength);
  put_text(rec, 0, 12, r.product_code);
  put_text(rec, 12, 2, r.division);
  // Quantities and costs go through the overlay writers, which compare bits, so an unchanged -0.0
  // or NaN keeps its stored bytes. The integers have one pattern per value and need no such check.
  overlay::put_f32(rec, 14, r.frozen_qty_1);
  overlay::put_f32(rec, 18, r.frozen_qty_2);
  overlay::put_f64(rec, 22, r.frozen_cost_1);
  overlay::put_f64(rec, 30, r.frozen_cost_2);
  overlay::put_f32(rec, 38, r.counted_qty);
  put_i16(rec, 42, r.item_record);
  put_i16(rec, 44, r.first_tag);
  put_text(rec, 46, 3, r.product_line);
  put_text(rec, 57, 1, r.count_equals_book);
  return rec;
}

CountTagHeader decode_count_tag_header(std::string_view rec) {
  CountTagHeader h;
  h.record_count = get_i16(rec, 0);
  h.raw = std::string(rec);
  return h;
}

std::string encode(const CountTagHeader& r) {
  std::string rec = base_of(r.raw, kCountTagRecordLength);
  put_i16(rec, 0, r.record_count);
  return rec;
}

CountTagRecord decode_count_tag_record(std::string_view rec) {
  CountTagRecord t;
  t.tag_number = get_text(rec, 0, 6);
  t.product_code = get_text(rec, 6, 12);
  t.division = get_text(rec, 18, 2);
  t.count = get_f32(rec, 20);
  t.units_per_count = get_f32(rec, 24);
  t.tag_quantity = get_f32(rec, 28);
  t.next_tag = get_i16(rec, 32);
  t.raw = std::string(rec);
  return t;
}

std::string encode(const CountTagRecord& r) {
  std::string rec = base_of(r.raw, kCountTagRecordLength);
  put_text(rec, 0, 6, r.tag_number);
  put_text(rec, 6, 12, r.product_code);
  put_text(rec, 18, 2, r.division);
  // Stored as given; tag_quantity is not recomputed from the other two.
  overlay::put_f32(rec, 20, r.count);
  overlay::put_f32(rec, 24, r.units_per_count);
  overlay::put_f32(rec, 28, r.tag_quantity);
  put_i16(rec, 32, r.next_tag);
  return rec;
}

}  // namespace cvx
