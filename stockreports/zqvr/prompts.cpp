// The ten prompts of the variance report. A prompt that does not apply to the sort chosen returns
// at once with the key that brought the walk to it, so that it is passed over in that direction.
#include <algorithm>

#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/screen/field_editor.h"
#include "stockreports/zqvr/zqvr.h"

namespace cvx::zqvr {

namespace {

namespace sf = stocktaking_files;

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

// Up when the walk came up, else on: a jump to the first or the last prompt goes on from there.
std::string VarianceReport::passing_key() const {
  return !cb.key_up.empty() && arrival_key == cb.key_up ? cb.key_up : std::string();
}

// The numbers are the places in the prompt list and the label table that zqvr.cpp sets up; a
// prompt that is moved has to move in all three.
void VarianceReport::ask_prompt(int number) {
  switch (number) {
    case 1: ask_division(); break;
    case 2: ask_product_line(); break;
    case 3: ask_start_code(); break;
    case 4: ask_end_code(); break;
    case 5:
      r.scr().locate(screen_row(), 5);
      r.scr().print(PadRight("Please specify vendor to be printed?", 70));
      ask_vendor(42);
      break;
    case 6: ask_sort(); break;
    case 7: ask_detailed(); break;
    case 8:
    case 9: ask_tag(number); break;
    default: ask_variance(); break;
  }
}

// ---- 1: division ----

void VarianceReport::ask_division() {
  // With a single division there is nothing to ask: the key is cleared so that the walk goes on,
  // and the file is checked only if this division has not been checked before.
  if (one_division()) {
    key.clear();
    echo_division();
    clear_row(24);
    if (checked_division != division) check_stocktaking_file(false);
    return;
  }
  const bool chosen = ask_listed_division();
  // An abandoned entry gives no usable answer, so it is dealt with before the result is looked at.
  if (abandoned) return;
  if (chosen) check_stocktaking_file(true);
  // A division kept as it was must still be checked before its codes are read.
  else if (checked_division != division) check_stocktaking_file(false);
}

// Reads the stocktaking header into stocktake, which the code prompts and the page heading use
// later. A refusal waits for a key and abandons the report. The flag only chooses the wording of
// the message.
void VarianceReport::check_stocktaking_file(bool chosen_from_list) {
  checked_division = division;
  auto refuse = [&](const std::string& text) {
    r.kb().bell();
    ShowMessageAndWait(r, text, 24, cb.colour_message);
    abandoned = true;
  };
  // The division becomes part of the file's name, so it is tested before any name is built from
  // it.
  if (!IsFileNameCode(division)) {
    refuse("Division '" + division + "' cannot name a stocktaking file.");
    return;
  }
  stocktake = CheckStocktakingFile(r, sf::kStock, division);
  if (stocktake.initialized) return;
  refuse(chosen_from_list ? "Stocktaking file not initialized for division " + division + "."
                          : std::string("Stocktaking file is not initialized."));
}

// ---- 3 and 4: the code range ----

std::string VarianceReport::stock_code_of(int stock_record) {
  // A record outside the file, such as record 1 of an empty stocktaking, gives 12 blanks instead
  // of a read.
  if (stock_record < 1 || stock_record > stocktake.record_count) return std::string(12, ' ');
  FileTable& f = r.files();
  f.open(sf::kStock, DataFileName(cb, stocktake_base_name(division)), kStocktakeRecordLength);
  // Stock records are counted from 1 but begin at the file's second record, so stock record 1 is
  // read from place 2.
  const StocktakeRecord s = decode_stocktake_record(f.read(sf::kStock, stock_record + 1));
  f.close(sf::kStock);
  return PadRight(s.product_code, 12);
}

// A blank answer takes the code of the first stock record. The answer's index entry and the blank
// flag are kept because ask_end_code sets its lower limit from them. An answer neither blank nor
// found leaves the earlier range as it was.
void VarianceReport::ask_start_code() {
  const CodeAnswer a = ask_code("Clear any entry, press <enter> for first product.", "", 1);
  if (abandoned) return;
  if (a.blank) {
    start_code = stock_code_of(1);
    start_left_blank = true;
    start_entry = 1;
  } else if (a.found) {
    start_code = a.code;
    start_left_blank = false;
    start_entry = a.entry;
  } else {
    return;
  }
  echo("Start report with product code '" + start_code + "'.");
}

void VarianceReport::ask_end_code() {
  // The end may not lie before the start: a typed start code and its entry are passed on as the
  // lower limit, while a blank start gives no limit and entry 1.
  const CodeAnswer a = ask_code("Clear any entry, press <enter> for last product.",
                                start_left_blank ? std::string() : start_code, start_left_blank ? 1 : start_entry);
  if (abandoned) return;
  if (a.blank) end_code = stock_code_of(stocktake.record_count);
  else if (a.found) end_code = a.code;
  else return;
  echo("Stop report with product code '" + end_code + "'.");
}

// ---- 6 to 10: sort, tags and the variance ----

void VarianceReport::ask_sort() {
  show_help("Press <enter> to print report sorted by product code");
  const std::string t = EnterOneOf("PBT");
  clear_row(24);
  if (abandoned) return;
  // A plain Enter comes back as one blank and is stored as an empty sort, which stands for product
  // code order.
  sort = t == " " ? "" : t;
  const char* by = sort == "P" ? "product line" : sort == "B" ? "bin location" : sort == "T" ? "tag number" : "product code";
  echo(std::string("Print report sorted by ") + by);
}

void VarianceReport::ask_detailed() {
  // A report by tags is always detailed, so the question is answered here and passed over.
  if (sort == "T") {
    detailed = true;
    echo("Print report detailed by tags");
    key = passing_key();
    return;
  }
  for (;;) {
    EditFieldIn in;
    in.length = 1;
    in.display_width = 1;
    in.upper_case = -1;
    in.yes_no = -1;
    in.value = "N";
    const std::string a = PadRight(EditAnswer(in).value, 1);
    // Tested before the answer is judged, or an abandoned entry would count as a wrong one and be
    // asked for again.
    if (abandoned) return;
    if (a == "Y" || a == "N") {
      detailed = a == "Y";
      echo(detailed ? "Print report detailed by tags" : "Print summarized report");
      return;
    }
    r.kb().bell();
  }
}

// Only the sort by tags has a tag range. An empty tag means no limit at that end.
void VarianceReport::ask_tag(int number) {
  if (sort != "T") {
    key = passing_key();
    return;
  }
  show_help(number == 8 ? "Press <enter> for the first tag" : "Press <enter> for the last tag");
  EditFieldIn in;
  in.length = 6;
  in.display_width = 6;
  in.upper_case = -1;
  const std::string tag = trimmed(EditAnswer(in).value);
  clear_row(24);
  if (abandoned) return;
  if (number == 8) {
    start_tag = tag;
    clear_label_row();
    return;
  }
  end_tag = tag;
  echo(!tag.empty() ? "Print report ending with tag # '" + tag + "'."
                    : std::string("Print report ending with the last tag on file."));
}

void VarianceReport::ask_variance() {
  // The old threshold is dropped before anything else, so coming back and changing to the tag sort
  // leaves no hidden filter. A threshold of 0 lets every record pass.
  threshold = 0;
  threshold_is_value = false;
  threshold_text.clear();
  if (sort == "T") {
    key = passing_key();
    return;
  }
  show_help("Enter $ for dollar value, a number for units or <enter> for all items");
  for (;;) {
    EditFieldIn in;
    in.length = 6;
    in.display_width = 6;
    const std::string answer = PadRight(EditAnswer(in).value, 6);
    if (abandoned) return;
    if (blank(answer)) {
      echo("Print report for all items regardless of variance");
      break;
    }
    std::string rest = answer;
    // A leading $ makes the rest a dollar amount: "$25" gives 25 compared with the variance cost,
    // "25" gives 25 compared with the units.
    const bool value = rest[0] == '$';
    if (value) rest.erase(0, 1);
    rest = trimmed(rest);
    // Only digits and points are taken; a minus sign or a letter brings the same field up again.
    // The sign is not needed, as variances are compared by size.
    if (rest.find_first_not_of("0123456789.") != std::string::npos) continue;
    threshold_is_value = value;
    threshold_text = rest;
    threshold = TextToNumber(rest);
    echo("Print report for items with a variance of '" + answer + "'.");
    break;
  }
  clear_row(24);
}

}  // namespace cvx::zqvr
