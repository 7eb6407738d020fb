/*
 * Maps capitalised program codes to their functions: registrars fill one shared map and the
 * lookups read it. Registering a code twice keeps the later function, and the map's key order
 * makes the listing sorted.
 */
#include "lib/frame/program_registry.h"

#include <cctype>
#include <map>

namespace cvx {

namespace {

std::string upper(const std::string& s) {
  std::string u = s;
  // toupper is undefined for negative char values, hence the cast.
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Built on first use: registrars run during static initialisation in any order.
std::map<std::string, ProgramFn>& table() {
  static std::map<std::string, ProgramFn> t;
  return t;
}

}  // namespace

ProgramRegistrar::ProgramRegistrar(const char* code, ProgramFn fn) { table()[upper(code)] = fn; }

ProgramFn find_registered_program(const std::string& code) {
  auto it = table().find(upper(code));
  return it == table().end() ? nullptr : it->second;
}

std::vector<std::string> registered_programs() {
  std::vector<std::string> codes;
  for (const auto& [code, fn] : table()) codes.push_back(code);
  return codes;
}

}  // namespace cvx
