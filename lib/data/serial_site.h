// Which of the two forms of INSERIAL this installation keeps: serial and lot grids (120-byte
// records, the default) or the serial-number register (150-byte records). Both forms keep the one
// name, so the programs of one form must never open the other's file.
#pragma once

#include <cstddef>

namespace cvx {

class Run;

enum class SerialForm { Grid, Register };

// The line "serial form = register" (or "grid") of SITE.INI in the data directory, so that every
// station of the installation agrees; a missing file or line is the grid form.
SerialForm SiteSerialForm(Run& r);
// The record length of INSERIAL in that form.
size_t SerialRecordLength(SerialForm form);

}  // namespace cvx
