/*
 * Reads the site's INI file to choose the form of INSERIAL and gives each form its record length.
 */
#include "lib/data/serial_site.h"

#include <cctype>
#include <string>

#include "formats/inserial.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "platform/settings.h"

namespace cvx {

SerialForm SiteSerialForm(Run& r) {
  std::string name = DataFileName(r.cb, "SITE");
  // Only the four-character extension changes, so the path stays in the data directory.
  name.replace(name.size() - 4, 4, ".INI");
  std::string form = Settings::load(r.st.host_path(name)).get("serial form", "grid");
  for (char& c : form) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Any other value, a misspelling included, gives the grid form.
  return form == "register" ? SerialForm::Register : SerialForm::Grid;
}

size_t SerialRecordLength(SerialForm form) {
  return form == SerialForm::Register ? kSerialNumberRecordLength : kSerialLotRecordLength;
}

}  // namespace cvx
