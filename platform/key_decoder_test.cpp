/*
 * Feeds terminal bytes to the decoder and compares the keys that come out. Most cases go through
 * decode_all, which hands over the input in one piece and then times out; the last test drives a
 * decoder by hand, with sequences cut between feeds, and checks when it reports that it is
 * waiting.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include "platform/keyboard.h"

namespace cvx {
namespace {

// Uses a new decoder for each call, so no bytes carry over between cases. The timeout settles what
// is still held: without it a lone Esc at the end would give no key.
std::vector<std::string> decode_all(const std::string& bytes, bool then_timeout = true) {
  KeyDecoder d;
  d.feed(bytes);
  if (then_timeout) d.timeout();
  std::vector<std::string> out;
  while (auto k = d.next()) out.push_back(*k);
  return out;
}

using Keys = std::vector<std::string>;

TEST(KeyDecoder, TerminalSequencesGivePcKeys) {
  // Numbered keys have gaps in their codes: 15 - 10 gives F5, 17 - 11 gives F6, 23 - 12 gives F11.
  // For C3 A9 the decoder joins 3 and 0x29 into U+00E9, which is 0x82 in code page 437. A single
  // E9 looks like the start of a three-byte character, so it is held until the timeout and then
  // passes as it is.
  struct Case { const char* name; std::string bytes; std::string key; } cases[] = {
      {"up csi", "\x1b[A", key::kUp},         {"down ss3", "\x1bOB", key::kDown},
      {"right", "\x1b[C", key::kRight},       {"left ss3", "\x1bOD", key::kLeft},
      {"ctrl-up", "\x1b[1;5A", key::kUp},     {"home csi H", "\x1b[H", key::kHome},
      {"home ss3", "\x1bOH", key::kHome},     {"home vt220", "\x1b[1~", key::kHome},
      {"home rxvt", "\x1b[7~", key::kHome},   {"end csi F", "\x1b[F", key::kEnd},
      {"end ss3", "\x1bOF", key::kEnd},       {"end vt220", "\x1b[4~", key::kEnd},
      {"ins", "\x1b[2~", key::kIns},          {"del", "\x1b[3~", key::kDel},
      {"shift-del", "\x1b[3;2~", key::kDel},  {"pgup", "\x1b[5~", key::kPgUp},
      {"pgdn", "\x1b[6~", key::kPgDn},        {"f1 ss3", "\x1bOP", key::f(1)},
      {"f4 ss3", "\x1bOS", key::f(4)},        {"f1 vt220", "\x1b[11~", key::f(1)},
      {"f5", "\x1b[15~", key::f(5)},          {"f6", "\x1b[17~", key::f(6)},
      {"f10", "\x1b[21~", key::f(10)},        {"f11", "\x1b[23~", key::f(11)},
      {"f12", "\x1b[24~", key::f(12)},        {"f1 linux", "\x1b[[A", key::f(1)},
      {"f5 linux", "\x1b[[E", key::f(5)},     {"f2 csi", "\x1b[Q", key::f(2)},
      {"shift-tab", "\x1b[Z", key::kShiftTab}, {"enter", "\r", key::kEnter},
      {"enter lf", "\n", key::kEnter},        {"keypad enter", "\x1bOM", key::kEnter},
      {"bksp 127", "\x7f", key::kBackspace},  {"bksp 8", "\x08", key::kBackspace},
      {"tab", "\t", key::kTab},               {"letter", "a", "a"},
      {"ctrl-c", "\x03", "\x03"},             {"lone esc", "\x1b", key::kEsc},
      {"e acute", "\xC3\xA9", "\x82"},        {"u umlaut cap", "\xC3\x9C", "\x9A"},
      {"box frame", "\xE2\x94\x8C", "\xDA"},  {"latin-1 byte", "\xE9", "\xE9"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_all(c.bytes), Keys{c.key}) << c.name;
}

TEST(KeyDecoder, MixedStreamsAndOddInput) {
  EXPECT_EQ(decode_all("ab\x1b[Ac\r"), (Keys{"a", "b", key::kUp, "c", key::kEnter}));
  // The first Esc is settled by the second, which cannot continue a sequence; the second needs the
  // timeout.
  EXPECT_EQ(decode_all("\x1b\x1b"), (Keys{key::kEsc, key::kEsc}));
  EXPECT_EQ(decode_all("\x1bx"), (Keys{key::kEsc, "x"}));                 // Alt+x
  // The "<" marks the mouse report as private; without that its final M would read as keypad
  // Enter.
  EXPECT_EQ(decode_all("\x1b[<0;10;5M\x1b[I1"), (Keys{"1"}));           // mouse, focus: dropped
  EXPECT_EQ(decode_all("\xE2\x82\xAC" "x"), (Keys{"x"}));                // euro: not in the code page
  EXPECT_EQ(decode_all("\xE2\x82"), (Keys{"\xE2", "\x82"}));             // cut-off UTF-8: bytes as they are
  // The literal is split because A is a hex digit and would join the escape. As A cannot continue
  // a character, E2 is passed on without waiting.
  EXPECT_EQ(decode_all("\xE2" "A"), (Keys{"\xE2", "A"}));
  // The explicit length keeps the zero byte in the string; the decoder drops it.
  EXPECT_EQ(decode_all(std::string("\0z", 2)), (Keys{"z"}));
  EXPECT_EQ(decode_all("\x1b["), (Keys{key::kEsc, "["}));
}

// A number too long for an int names no key: the sequence is dropped, the keys around it stay.
TEST(KeyDecoder, NumberTooBigForAnIntIsAnUnknownKey) {
  EXPECT_EQ(decode_all("a\x1b[99999999999~b"), (Keys{"a", "b"}));
  // The number that is too big is the modifier, not the key number, and the whole sequence is
  // still dropped.
  EXPECT_EQ(decode_all("\x1b[1;99999999999A"), Keys{});
  EXPECT_EQ(decode_all("\x1b[2147483647~\x1b[2~"), Keys{key::kIns});  // fits, but no key has it
}

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  KeyDecoder d;
  d.feed("\x1b");
  EXPECT_TRUE(d.incomplete());
  EXPECT_FALSE(d.next());
  // The unfinished sequence stays in the buffer and is read again from its Esc at each feed, so
  // "1" and "5~" join into 15, which is F5.
  d.feed("[1");
  EXPECT_TRUE(d.incomplete());
  d.feed("5~");
  EXPECT_FALSE(d.incomplete());
  EXPECT_EQ(d.next(), key::f(5));
  d.feed("\xC3");
  EXPECT_TRUE(d.incomplete());
  d.feed("\xA9");
  EXPECT_EQ(d.next(), "\x82");
  d.feed("\x1b");
  // Stands in for the caller finding that no byte followed in time.
  d.timeout();
  EXPECT_EQ(d.next(), key::kEsc);
  EXPECT_FALSE(d.next());
}

}  // namespace
}  // namespace cvx
