// The context block as it travels between two programs: a file in the station's directory that the
// chaining program writes and the started program reads and deletes.
//
// Layout (little-endian): "CVXB", version (2 bytes), payload length (4 bytes), the payload, and a
// CRC-32 of everything before it (4 bytes). The payload holds every field of the block in its
// declared order: a text as its length (2 bytes) and its bytes, an integer as 2 bytes, a single as
// its 4 IEEE bytes, a reserved stretch as its opaque bytes; menu_level and menu_item come last.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/base/context_block.h"
#include "platform/files.h"

namespace cvx {

inline constexpr char kHandoffMagic[4] = {'C', 'V', 'X', 'B'};
inline constexpr uint16_t kHandoffVersion = 1;

enum class HandoffStatus {
  Ok,
  Missing,     // no hand-off file
  Unreadable,  // the file is there but cannot be read
  Short,       // fewer bytes than its header promises
  Foreign,     // not a hand-off file at all
  Version,     // written by another version of the suite
  Damaged,     // checksum or field lengths wrong
};

// Bytes of the block in the hand-off form.
std::string encode_handoff(const ContextBlock& cb);
// The block from hand-off bytes; *out is left untouched unless the result is Ok.
HandoffStatus decode_handoff(std::string_view bytes, ContextBlock* out);

// Writes the hand-off file whole or not at all (a work copy renamed over it).
FsStatus write_handoff_file(FileSystem& fs, const std::string& path, const ContextBlock& cb);
// Reads the hand-off file; it is deleted whatever it held, so that it is used only once.
HandoffStatus take_handoff_file(FileSystem& fs, const std::string& path, ContextBlock* out);

// What the user is told when a program starts without a usable block.
std::string handoff_problem_text(HandoffStatus s);

uint32_t crc32(std::string_view bytes);

}  // namespace cvx
