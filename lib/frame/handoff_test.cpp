/*
 * Checks the hand-off form first in memory and then as a file. One richly filled block is encoded
 * and then compared after decoding, inspected at fixed offsets, cut at each length or altered in
 * one place. The altered copies are mostly resealed with a fresh checksum, so that the decoder
 * gets past that test to the fault meant for it. The file tests run on a test station and check
 * replacement, deletion and the absence of a leftover work file.
 */
#include "lib/frame/handoff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "formats/codec.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

// A block in which every field differs from its default, reserved stretches included.
ContextBlock filled_block() {
  ContextBlock cb;
  cb.program_suffix = "X";
  cb.reserved_1 = {1, 2, 3, 4};
  cb.country_code = "B";
  cb.close_mode = "N";
  cb.reserved_2 = "r2";
  cb.colour_display = 0;
  cb.box_top_left = "\xC9";
  cb.box_junctions = {"a", "b", "c", "d", "e"};
  for (int i = 0; i < 8; ++i) cb.box2_chars[i] = std::string(1, static_cast<char>(0xB0 + i));
  for (int i = 0; i < 8; ++i) cb.box3_chars[i] = std::string(1, static_cast<char>(0xC0 + i));
  // The explicit count keeps the leading NUL; built from the bare literal, the string would be
  // empty.
  cb.key_up = std::string("\0H", 2);
  cb.key_exit = "\x1b";
  cb.printer_code = -7;
  cb.printer_port = "COM2";
  cb.prn_condensed_on = std::string("\x1b\x0f\0", 3);
  cb.printer_slots[2] = {3, "m", "o", 72, "Y"};
  cb.print_spool = 9;
  cb.page_length = 32000;
  for (size_t i = 0; i < cb.reserved_3.size(); ++i) cb.reserved_3[i] = static_cast<uint8_t>(0xF0 + i);
  cb.user_level = "7";
  for (size_t i = 0; i < cb.reserved_4.size(); ++i) cb.reserved_4[i] = static_cast<uint8_t>(i * 7);
  cb.work_tag = "0705";
  cb.division = "02";
  cb.return_program = "ZQREX";
  cb.accounting_date = "950615";
  // 300 is 0x012C, so both bytes of the length prefix are in use.
  cb.company_name = std::string(300, 'C');
  cb.reserved_5 = {0, 0xFF, 0, 0xFF};
  cb.reserved_9[0] = 0x55;
  cb.reserved_9[203] = 0xAA;
  cb.sales_year_labels = {"94", "95", "96"};
  cb.division_tax_rate_1 = 7.25f;
  // Compares equal to +0, so only a look at the sign bit can show that it survived.
  cb.division_tax_rate_2 = -0.0f;
  cb.division_count = 34;
  cb.division_table[34] = std::string(73, 'D');
  cb.file_wait_seconds = 0;
  cb.credit_flag = "CN";
  cb.fiscal_year_records[1] = "@950131950228";
  cb.fiscal_period = 18;
  cb.colour_message = 4;
  cb.menu_level = -2;
  cb.menu_item = 13;
  return cb;
}

TEST(Handoff, EveryFieldArrivesAsItLeft) {
  const ContextBlock cb = filled_block();
  ContextBlock out;
  ASSERT_EQ(decode_handoff(encode_handoff(cb), &out), HandoffStatus::Ok);
  EXPECT_EQ(out, cb);
  EXPECT_TRUE(std::signbit(out.division_tax_rate_2));  // the bit pattern, not just the value
}

TEST(Handoff, LayoutIsVersionedAndInDeclaredOrder) {
  ContextBlock cb = filled_block();
  const std::string b = encode_handoff(cb);
  EXPECT_EQ(b.substr(0, 4), "CVXB");
  EXPECT_EQ(codec::get_i16(b, 4), 1);
  // The file is the 10 header bytes, the payload and the 4 checksum bytes, so offsets into the
  // payload below start at 10.
  const size_t payload = static_cast<size_t>(codec::get_i32(b, 6));
  ASSERT_EQ(b.size(), 10 + payload + 4);
  // program_suffix (length, "X"), then the 4 reserved bytes, then country_code.
  EXPECT_EQ(codec::get_i16(b, 10), 1);
  // The length takes offsets 10 and 11, the letter 12, the reserved bytes 13 to 16, the next
  // length 17 and 18, and its letter 19.
  EXPECT_EQ(b[12], 'X');
  EXPECT_EQ(b.substr(13, 4), std::string("\x01\x02\x03\x04"));
  EXPECT_EQ(codec::get_i16(b, 17), 1);
  EXPECT_EQ(b[19], 'B');
  // menu_level and menu_item close the payload.
  EXPECT_EQ(codec::get_i16(b, 10 + payload - 4), -2);
  EXPECT_EQ(codec::get_i16(b, 10 + payload - 2), 13);
  EXPECT_EQ(static_cast<uint32_t>(codec::get_i32(b, 10 + payload)), crc32(b.substr(0, 10 + payload)));
}

TEST(Handoff, EveryCutIsRefusedAndLeavesTheBlockAlone) {
  const std::string b = encode_handoff(filled_block());
  ContextBlock out;
  out.company_name = "untouched";
  // The reason differs with the cut: 1 to 3 bytes are Foreign, the other cuts Short. The loop
  // therefore asks only that none is Ok.
  for (size_t n = 0; n < b.size(); ++n) {
    HandoffStatus s = decode_handoff(std::string_view(b).substr(0, n), &out);
    EXPECT_NE(s, HandoffStatus::Ok) << "cut at " << n;
  }
  EXPECT_EQ(out.company_name, "untouched");
  // Twenty bytes hold the whole header, so the refusal comes from the promised length and not from
  // a missing header.
  EXPECT_EQ(decode_handoff(b.substr(0, 20), &out), HandoffStatus::Short);
}

// Rewrites the checksum so that only the fault under test remains.
std::string resealed(std::string b) {
  // Needs at least 4 bytes. The old checksum is dropped first, so that the new one covers just the
  // header and payload.
  const size_t body = b.size() - 4;
  b.resize(body);
  codec::put_i32(b, body, static_cast<int32_t>(crc32(b)));
  return b;
}

TEST(Handoff, DamageIsNamed) {
  const std::string good = encode_handoff(filled_block());
  struct Case {
    const char* what;
    std::string bytes;
    HandoffStatus want;
  };
  std::string flipped = good;
  // Byte 40 lies in the payload and the copy is not resealed, so the checksum test must catch it.
  flipped[40] ^= 0x20;
  std::string version = good;
  codec::put_i16(version, 4, 2);
  std::string huge = good;
  // Above the payload limit of 1 << 20, which is tested before the size; otherwise this would come
  // out as Short. The checksum is not reached, so resealing is unnecessary.
  codec::put_i32(huge, 6, 0x7fffffff);
  std::string long_text = good;
  codec::put_i16(long_text, 10, 0x7000);  // program_suffix longer than the payload
  std::string negative_text = good;
  // Offset 10 is the length of the first text; -1 must be refused before it is turned into an
  // unsigned size.
  codec::put_i16(negative_text, 10, -1);
  std::string extra_field = good;  // a payload one byte longer than the fields need
  // The byte goes in just before the checksum and the header length grows by one, so size and
  // checksum both agree and only the reader's final position gives it away.
  extra_field.insert(extra_field.size() - 4, 1, '\0');
  codec::put_i32(extra_field, 6, codec::get_i32(good, 6) + 1);
  const Case cases[] = {
      {"empty", "", HandoffStatus::Short},
      {"garbage", "hello, this is no block at all", HandoffStatus::Foreign},
      {"a flipped bit", flipped, HandoffStatus::Damaged},
      {"another version", resealed(version), HandoffStatus::Version},
      {"a length beyond belief", huge, HandoffStatus::Damaged},
      {"bytes after the checksum", good + "zz", HandoffStatus::Damaged},
      {"a text longer than the payload", resealed(long_text), HandoffStatus::Damaged},
      {"a negative text length", resealed(negative_text), HandoffStatus::Damaged},
      {"a payload with a byte to spare", resealed(extra_field), HandoffStatus::Damaged},
  };
  for (const Case& c : cases) {
    ContextBlock out;
    EXPECT_EQ(decode_handoff(c.bytes, &out), c.want) << c.what;
  }
}

TEST(Handoff, RandomBytesNeverDecode) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 rng(7);
  for (int i = 0; i < 500; ++i) {
    std::string b(rng() % 2000, '\0');
    for (char& c : b) c = static_cast<char>(rng());
    // Odd rounds get a valid magic and version, so that they reach the length test instead of
    // stopping at the magic. The min keeps the copy inside strings shorter than 6 bytes.
    if (i % 2) std::memcpy(b.data(), "CVXB\x01\x00", std::min<size_t>(6, b.size()));
    ContextBlock out;
    EXPECT_NE(decode_handoff(b, &out), HandoffStatus::Ok);
  }
}

TEST(HandoffFile, IsTakenOnceWhateverItHeld) {
  TestStation st;
  const std::string path = st.handoff_path();
  ContextBlock out;
  EXPECT_EQ(take_handoff_file(st.fs(), path, &out), HandoffStatus::Missing);

  ASSERT_EQ(write_handoff_file(st.fs(), path, filled_block()), FsStatus::Ok);
  EXPECT_FALSE(st.fs().exists(path + ".NEW"));
  EXPECT_EQ(take_handoff_file(st.fs(), path, &out), HandoffStatus::Ok);
  EXPECT_EQ(out, filled_block());
  EXPECT_FALSE(st.fs().exists(path));
  // The first take deleted the file, so a second finds nothing.
  EXPECT_EQ(take_handoff_file(st.fs(), path, &out), HandoffStatus::Missing);

  // Written directly, because write_handoff_file produces only complete blocks. A refused file
  // must be deleted just like a good one.
  write_host_file(path, encode_handoff(filled_block()).substr(0, 100));
  EXPECT_EQ(take_handoff_file(st.fs(), path, &out), HandoffStatus::Short);
  EXPECT_FALSE(st.fs().exists(path));
}

TEST(HandoffFile, AnOlderFileIsReplacedWhole) {
  TestStation st;
  // Any of these bytes left behind the new checksum would make the decoder answer Damaged, so Ok
  // below shows that nothing of the old file remains.
  write_host_file(st.handoff_path(), std::string(5000, 'x'));
  ContextBlock cb = filled_block();
  cb.company_name = "short";
  ASSERT_EQ(write_handoff_file(st.fs(), st.handoff_path(), cb), FsStatus::Ok);
  ContextBlock out;
  EXPECT_EQ(take_handoff_file(st.fs(), st.handoff_path(), &out), HandoffStatus::Ok);
  EXPECT_EQ(out.company_name, "short");
}

}  // namespace
}  // namespace cvx
