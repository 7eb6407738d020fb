#include "platform/real_station.h"

namespace cvx {

std::unique_ptr<Station> make_terminal_station(std::string* error) {
  if (error) *error = "terminal station not available yet";
  return nullptr;
}

void restore_terminal() {}

}  // namespace cvx
