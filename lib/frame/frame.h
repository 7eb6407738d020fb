// The frame every program shares: the start-up steps, the wording by country, and the ways out
// (leaving to another program, restarting the master program). Every ending throws ProgramEnd.
#pragma once

#include <functional>
#include <source_location>
#include <string>

#include "lib/base/run.h"

namespace cvx {

inline constexpr const char* kMasterProgram = "CORVANEX";
inline constexpr const char* kReadingMessage = "Reading data from files. Please wait ...";

// ---- Start-up ----

// Access check with the program's own code or a report group's; a refused user has seen the
// message: all files are closed and the master program is restarted.
void check_access_or_restart(Run& r, const std::string& access_code);
// Minutes and seconds of the time of day, "mmss": makes the private work-file names unique.
void set_work_tag(Run& r);
// While a report program runs, printer_code is negative; it is positive again when it leaves.
void make_printer_code_negative(ContextBlock& cb);
void make_printer_code_positive(ContextBlock& cb);
// Colours, border, blank screen, cursor off, colour_text; "Reading data from files. Please wait ..."
// on row 1 unless reading_message is false.
void start_screen(Run& r, bool reading_message = true);

// The programs whose printer_code is negative while they run (report programs and ZQTL).
bool runs_with_negative_printer_code(const std::string& program_code);
// Those and ZQLB: printer_code is made positive when they leave.
bool leaves_with_positive_printer_code(const std::string& program_code);

// A bulk job that is under way, or was stopped before it finished (its work file is in the data
// directory), leaves the files half old and half new for every program but its own: any other
// program says which job and which program finishes it, and goes back to MENU. Called first by
// program_start and by every start-up that does not use it.
void refuse_while_bulk_job_unfinished(Run& r);

struct StartSteps {
  std::string access_code;            // empty: no check (ZQMN, ZQOV)
  bool work_tag = false;              // ZQLD, ZQVW
  bool negative_printer_code = false;  // the report programs, ZQTL
  bool reading_message = true;        // ZQTL, ZQVW, ZQPG, ZQMN, ZQYE show their own first screen
};
// Steps 2 to 5 of the start-up, in their order.
void program_start(Run& r, const StartSteps& steps);

// ---- Wording by country ----

enum class Country { U, C, B };
// "B" and "C" as they are; every other code gets the "U" wording.
Country country(const ContextBlock& cb);
const std::string& by_country(const ContextBlock& cb, const std::string& u, const std::string& c,
                              const std::string& b);
// "stock" for "B", "inventory" otherwise (capital: "Stock", "Inventory").
std::string inventory_word(const ContextBlock& cb, bool capital = false);
// "centre" for "C", "center" for "U" and "B".
std::string centre_word(const ContextBlock& cb);
// "VAT" for "B", "GST" for "C", "Sales Tax" for "U".
std::string tax_word(const ContextBlock& cb);

// ---- Leaving ----

// The file name of a program: its code followed by program_suffix (CORVANEX by its name alone).
std::string program_file_name(const ContextBlock& cb, const std::string& code);
// The leaving message completed with "Please wait ...": a message that already ends in it stays as
// it is; after ". " or a blank it follows directly, after "." behind a blank, otherwise behind ". ".
std::string with_please_wait(const std::string& message);
// Row 24: cursor on at column 1, the message and "Please wait ..." centred in colour_foreground.
void show_leaving_message(Run& r, const std::string& message);
// return_program as the leaving program sets it: its code and the suffix; ZQMN its code alone;
// ZQMD "ZQTL" and the suffix; ZQYE leaves it as it is.
void set_return_program(Run& r);

// The leaving steps: message on row 24, printer_code positive where it was made negative, the
// return program, the private work file (close_work_file, when given), the program's files closed,
// and the chain to target_code + program_suffix. ZQYE closes its files, clears the screen and beeps
// instead of the steps before the chain.
[[noreturn]] void leave_to_program(Run& r, const std::string& target_code, const std::string& message,
                                   const std::function<void()>& close_work_file = {},
                                   std::source_location loc = std::source_location::current());
// Chains to target_code + program_suffix as the block stands. A program that is not there is a
// fatal error of the error handler.
[[noreturn]] void chain_to(Run& r, const std::string& target_code,
                           std::source_location loc = std::source_location::current());
// Chains to a program by its file name as it stands (return_program holds code and suffix).
[[noreturn]] void chain_to_file(Run& r, const std::string& file_name,
                                std::source_location loc = std::source_location::current());
// True when the program's executable (code + program_suffix) is in the programs directory, so that
// a menu can say an entry is not installed instead of ending at a chain that cannot start.
bool program_installed(Run& r, const std::string& code);
// Ends the program and starts the master program without the block.
[[noreturn]] void restart_master(Run& r);

}  // namespace cvx
