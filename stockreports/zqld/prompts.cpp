// The ledger's twelve prompts: each shows its help on row 24 and its input box on row 23, clears
// them when it ends, and writes its echo over its label row once the answer is accepted.
#include <algorithm>

#include "formats/apfiles.h"
#include "formats/arfiles.h"
#include "formats/index.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/index_search.h"
#include "lib/screen/date_entry.h"
#include "lib/screen/item_code_question.h"
#include "stockreports/zqld/zqld.h"

namespace cvx::zqld {

namespace {

constexpr int kBoxRow = 23;
constexpr int kCodeLength = 12;

// An empty code matches nothing. key is cleared when a question answers itself, and without this
// test it would equal an exit key that is not defined.
bool is(const std::string& k, const std::string& code) { return !code.empty() && k == code; }
// True for an empty string as well as for one of blanks.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

std::string trimmed(const std::string& s) {
  const size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

void put(Run& r, int row, int column, const std::string& text) {
  Screen& s = r.scr();
  s.color_fg(r.cb.colour_text);
  s.locate(row, column);
  s.print(text);
}

// The brackets add two columns to the blanks, which is why each box is cleared with a width of
// blanks + 2.
void box(Run& r, int column, int blanks) { put(r, kBoxRow, column, "[" + std::string(static_cast<size_t>(blanks), ' ') + "]"); }

}  // namespace

// Clears the help row alone; the box on row 23 is cleared by each question right after its entry
// returns.
void Ledger::end_prompt() { clear_row(24); }

// Shared by the division, product line and salesrep questions. It draws the box, takes a key from
// the list, removes the box again and stores the exit key. On the exit key it sets abandoned, so
// callers test that before they use the returned value.
ListKeyOut Ledger::enter_listed(const std::vector<std::string>& list, int width, int box_column, int box_blanks,
                                const std::string& start) {
  box(r, box_column, box_blanks);
  ListKeyIn in;
  in.list = &list;
  in.count = static_cast<int>(list.size());
  in.rest_row = kBoxRow;
  in.rest_column = box_column + 1;
  in.entry_row = screen_row();
  in.entry_column = answer_column();
  in.key_width = width;
  in.key_length = width;
  in.upper_case = -1;
  in.blank_ok = -1;
  in.program_code = r.program_code;
  in.value = start;
  const ListKeyOut out = EnterListKey(r, in);
  // Done before the exit key is tested, so the box is gone on Esc too.
  clear_row(kBoxRow, box_column, box_blanks + 2);
  key = out.exit_key;
  if (is(key, cb.key_exit)) abandoned = true;
  return out;
}

// ---- 1: division ----

void Ledger::ask_division() {
  // With a single division there is nothing to choose: it is selected and echoed without waiting
  // for a key.
  if (divisions.size() == 1) {
    key.clear();
    sel.division = divisions[0].substr(0, 2);
    show_echo("Select division '" + sel.division + "'.");
    end_prompt();
    return;
  }
  for (;;) {
    show_help("Clear any entry, press <enter> for all divisions.");
    // kAll is an internal value, so an earlier choice of all divisions is offered as blanks, the
    // same answer the user would give for it.
    const std::string start = sel.division == kAll ? std::string("  ") : PadRight(sel.division, 2);
    const ListKeyOut out = enter_listed(divisions, 2, 25, 29, start);
    if (abandoned) return;
    const std::string answer = PadRight(out.value, 2);
    if (blank(answer)) {
      sel.division = kAll;
      show_echo("Select all divisions.");
    } else if (out.found) {
      sel.division = answer;
      show_echo("Select division '" + sel.division + "'.");
    } else {
      // Not in the list: the question starts over, with the selection unchanged.
      continue;
    }
    end_prompt();
    return;
  }
}

// ---- 2 and 3: start and stop item ----

bool Ledger::live_entry_of_division(int entry, std::string* code) {
  // Entry numbers count from 1 and lie one record further on in the index file. An entry without
  // an item record, or of another division, returns false and leaves code untouched.
  const IndexEntry e = decode_index_entry(r.files().read(kIndex, entry + 1));
  if (e.item_record < 1) return false;
  if (sel.division != kAll && e.key_division != sel.division) return false;
  *code = PadRight(e.key_code, kCodeLength);
  return true;
}

// Asks for one item code within the chosen division and returns it with its index entry number. It
// stores the exit key but does not act on it; ask_item tests for Esc.
Ledger::ItemAnswer Ledger::enter_item(const std::string& start, int lowest_entry) {
  ItemCodeQuestionIn in;
  in.index_file = kIndex;
  in.inventory_file = kInventory;
  in.all_divisions = sel.division == kAll;
  in.division = sel.division;
  in.index_count = index_count;
  in.lowest_entry = lowest_entry;
  in.code_row = screen_row();
  in.code_column = answer_column();
  // With all divisions the description stands on row 20, cleared after.
  in.description_row = in.all_divisions ? 20 : kBoxRow;
  in.description_column = 24;
  in.start = start;
  in.browse = ItemCodeLayout(in.all_divisions ? "??" : sel.division, index_count, "Enter inventory code");
  const ItemCodeQuestionOut out = AskItemCode(r, in);
  key = out.exit_key;
  // The same place that the description was given above for all divisions. For a single division
  // it stands in the box on row 23, which ask_item clears.
  if (in.all_divisions) clear_row(20, 24, 35);
  ItemAnswer a;
  a.code = out.code;
  a.blank = blank(a.code);
  a.found = out.found;
  a.entry = out.entry;
  return a;
}

// Asks for one end of the item range. The start has to be asked first: the stop question offers
// the typed start code and passes start_entry as its lowest entry.
void Ledger::ask_item(bool start) {
  for (;;) {
    show_help(start ? "Clear any entry, press <enter> for first item." : "Clear any entry, press <enter> for last item.");
    box(r, 23, 35);
    // The stop question offers the start code if the user typed one, which makes a single-item
    // report a matter of pressing enter. If the start was left blank, the stop code held so far is
    // offered.
    const std::string shown = start ? sel.start_code : (sel.start_typed ? sel.start_code : sel.stop_code);
    const ItemAnswer a = enter_item(shown, start ? 1 : sel.start_entry);
    clear_row(kBoxRow, 23, 37);
    if (is(key, cb.key_exit)) abandoned = true;
    if (abandoned) return;
    std::string code;
    int entry = 0;
    if (a.blank) {
      // The first live entry of the division from the first upward, or from the last downward.
      if (start) {
        // The loop ends as soon as entry is set. If entries 1 and 2 have no item record and entry
        // 3 is live in the division, a blank start becomes entry 3 with its code.
        for (int e = 1; e <= index_count && entry == 0; ++e)
          if (live_entry_of_division(e, &code)) entry = e;
      } else {
        // The same search from the other end, so a blank stop becomes the highest live entry of
        // the division.
        for (int e = index_count; e >= 1 && entry == 0; --e)
          if (live_entry_of_division(e, &code)) entry = e;
      }
      if (entry == 0) continue;  // no live item: asked again until one exists or Esc
    } else if (a.found) {
      code = a.code;
      entry = a.entry;
    } else {
      continue;
    }
    if (start) {
      sel.start_code = code;
      sel.start_entry = entry;
      // Remembered for the stop question, which would otherwise offer a code the user never
      // entered.
      sel.start_typed = !a.blank;
      show_echo("Start with inventory '" + trimmed(code) + "'.");
    } else {
      sel.stop_code = code;
      sel.stop_entry = entry;
      show_echo("Stop with inventory '" + trimmed(code) + "'.");
    }
    end_prompt();
    return;
  }
}

// ---- 4: product line ----

void Ledger::ask_product_line() {
  if (product_lines.size() == 1) {
    key.clear();
    sel.product_line = PadRight(product_lines[0].substr(0, 3), 3);
    show_echo("Select product line '" + sel.product_line + "'.");
    end_prompt();
    return;
  }
  for (;;) {
    show_help("Clear any entry, press <enter> for all product lines.");
    const ListKeyOut out = enter_listed(product_lines, 3, 25, 30, sel.product_line);
    if (abandoned) return;
    // Leading blanks are dropped and the rest is padded to three again, so " AB" becomes "AB "
    // before it is judged and stored.
    const size_t b = out.value.find_first_not_of(' ');
    const std::string answer = PadRight(b == std::string::npos ? std::string() : out.value.substr(b), 3);
    if (blank(answer)) {
      sel.product_line = "   ";
      show_echo("Select all product lines.");
    } else if (out.found || answer.find('?') != std::string::npos) {
      // An answer containing "?" is taken although it is not in the list, and is stored as typed.
      sel.product_line = answer;
      show_echo("Select product line '" + sel.product_line + "'.");
    } else {
      continue;
    }
    end_prompt();
    return;
  }
}

// ---- 5 to 8: ship-to and vendor ranges ----

bool Ledger::customer_live(int16_t pointer, std::string* code) {
  // Tested before the read, since a pointer below 1 names no record.
  if (pointer < 1) return false;
  const CustomerRecord c = decode_customer_record(r.files().read(kCustomers, pointer));
  // A deleted customer leaves code as it was. For a live one it is overwritten with the code in
  // the customer record, so callers go on with that and not with the index key or the typed text.
  if (c.deleted()) return false;
  *code = PadRight(c.customer_code, 6);
  return true;
}

bool Ledger::vendor_live(int16_t pointer, std::string* code) {
  // Works like customer_live: false and code untouched without a record or with a deleted one,
  // otherwise code comes from the vendor record.
  if (pointer < 1) return false;
  const VendorRecord v = decode_vendor_record(r.files().read(kVendors, pointer));
  if (v.deleted()) return false;
  *code = PadRight(v.vendor_code, 6);
  return true;
}

// The 6-character code of a customer or vendor, its name shown in the box on row 23.
CodeEntryIn Ledger::party_entry(int index, int count, const std::vector<std::string>* list, int list_count,
                                int records, int name_offset, const std::string& heading, const std::string& prompt,
                                const std::string& code) {
  CodeEntryIn in;
  in.key_length = 6;
  in.index_file = index;
  // Null for vendors, which have no overflow list; the list count is 0 then.
  in.overflow_list = list;
  in.index_count = count;
  in.list_count = list_count;
  in.code_row = screen_row();
  in.code_column = answer_column();
  in.data_row = kBoxRow;
  // Just inside the "[" that the callers draw in column 25; the 30 characters of the name fill
  // their box exactly.
  in.data_column = 26;
  in.data_file = records;
  in.data_width = 30;
  in.data_offset = name_offset;
  in.display_width = 6;
  in.upper_case = -1;
  in.blank_code_ok = -1;
  in.code = code;
  in.program_code = r.program_code;
  in.browse.index_entry_count = count;
  in.browse.list_entry_count = list_count;
  in.browse.heading_key = "Code";
  in.browse.heading_a = heading;
  in.browse.prompt = prompt;
  return in;
}

// Asks for one end of the ship-to range. A typed code has to lead to a live customer; a blank one
// is replaced by the first or last live customer of the index and the overflow list together.
void Ledger::ask_customer(bool start) {
  for (;;) {
    show_help(start ? "Clear any entry, press <enter> for first ship to code."
                    : "Clear any entry, press <enter> for last ship to code.");
    box(r, 25, 30);
    const CodeEntryIn in = party_entry(kCustomerIndex, customer_index_count, &overflow_list, overflow_count, kCustomers,
                                       12, "Name", "Enter ship to code", "");
    const CodeEntryOut out = EnterCodeWithLookup(r, in);
    clear_row(kBoxRow, 25, 32);
    key = out.exit_key;
    if (is(key, cb.key_exit)) {
      abandoned = true;
      return;
    }
    std::string code = PadRight(out.code, 6).substr(0, 6);
    bool none = false;
    if (blank(code)) {
      const StepInput steps{6, 0, kCustomerIndex, &overflow_list, 1, 1, customer_index_count, overflow_count};
      StepPositions pos;
      // The downward search starts one place behind the last entry of both sources: with 40 index
      // entries and 3 in the list, at 41 and 4. The upward search keeps the initial position.
      if (!start) pos = {customer_index_count + 1.0f, overflow_count + 1.0f};
      for (;;) {
        const StepResult s = start ? StepToHigherKey(r, steps, pos) : StepToLowerKey(r, steps, pos);
        // Neither source had another key, so no live customer exists in this direction.
        if (!s.from_file && !s.from_list) {
          none = true;
          break;
        }
        // Fills code and ends the search; deleted customers are stepped over.
        if (customer_live(s.record_pointer, &code)) break;
      }
      // Blanks stand in for the missing customer, and the flag set below keeps the print from
      // using them as a limit.
      if (none) code = std::string(6, ' ');
    } else if (!(out.found_in_index || out.found_in_list) || !customer_live(out.record_pointer, &code)) {
      continue;  // deleted or unknown: asked again
    }
    (start ? sel.start_customer : sel.stop_customer) = code;
    (start ? no_start_customer : no_stop_customer) = none;
    // One missing end is enough. Both flags are members, so the answer to the start question still
    // counts when the stop is asked.
    sel.customers_empty = no_start_customer || no_stop_customer;
    show_echo(std::string(start ? "Start" : "Stop") + " with ship to '" + trimmed(code) + "'.");
    end_prompt();
    return;
  }
}

// Asks for one end of the vendor range, much as ask_customer does, but from the index alone and
// with the stop held at or above the start. That makes the start vendor a precondition of the stop
// question.
void Ledger::ask_vendor(bool start) {
  for (;;) {
    show_help(start ? "Clear any entry, press <enter> for the first vendor."
                    : "Clear any entry, press <enter> for the last vendor.");
    box(r, 25, 30);
    // The stop question offers the start vendor if it was typed; in the other cases the field
    // starts empty.
    const CodeEntryIn in = party_entry(kVendorIndex, vendor_index_count, nullptr, 0, kVendors, 6, "Description",
                                       "Enter vendor code",
                                       !start && sel.start_vendor_typed ? sel.start_vendor : std::string());
    const CodeEntryOut out = EnterCodeWithLookup(r, in);
    clear_row(kBoxRow, 25, 32);
    key = out.exit_key;
    if (is(key, cb.key_exit)) {
      abandoned = true;
      return;
    }
    std::string code = PadRight(out.code, 6).substr(0, 6);
    bool none = false;
    if (blank(code)) {
      const StepInput steps{6, 0, kVendorIndex, nullptr, 1, 1, vendor_index_count, 0};
      StepPositions pos;
      // One behind the last entry, so that the first step down arrives at the last vendor.
      if (!start) pos.file_position = vendor_index_count + 1.0f;
      for (;;) {
        const StepResult s = start ? StepToHigherKey(r, steps, pos) : StepToLowerKey(r, steps, pos);
        const std::string k = PadRight(s.key, 6);
        // Downward no further than the start vendor.
        if (!s.from_file || (!start && !no_start_vendor && k < sel.start_vendor)) {
          none = true;
          break;
        }
        // The vendor record has to carry the same code as its index entry; one that differs is
        // stepped over like a deleted one.
        if (vendor_live(s.record_pointer, &code) && code == k) break;
      }
      if (none) code = std::string(6, ' ');
    } else if (!out.found_in_index || !vendor_live(out.record_pointer, &code) ||
               (!start && !no_start_vendor && code < sel.start_vendor)) {
      continue;  // deleted, unknown, or a stop below the start: asked again
    }
    if (start) {
      sel.start_vendor = code;
      // Judged by what was entered and not by code, which a blank answer has replaced with the
      // first live vendor by now.
      sel.start_vendor_typed = !blank(out.code);
      no_start_vendor = none;
    } else {
      sel.stop_vendor = code;
      no_stop_vendor = none;
    }
    // Makes walk_parties return at once if either end has no vendor.
    sel.vendors_empty = no_start_vendor || no_stop_vendor;
    show_echo(std::string(start ? "Start" : "Stop") + " with vendor '" + trimmed(code) + "'.");
    end_prompt();
    return;
  }
}

// ---- 9 and 10: the dates ----

void Ledger::ask_date(bool start) {
  for (;;) {
    EnterDateIn in;
    in.row = screen_row();
    in.column = answer_column();
    in.exit_keys = -1;
    in.mode = -1;
    // The start offers the first day of the accounting month, by putting "01" in place of the day:
    // 250617 becomes 250601. The stop offers the last day of the start date's month.
    in.date = start ? cb.accounting_date.substr(0, 4) + "01" : LastDayOfMonth(sel.start_date);
    const EnterDateOut out = EnterDate(r, in);
    key = out.exit_key;
    if (is(key, cb.key_exit)) {
      abandoned = true;
      return;
    }
    // The period by the years' own dates: the date entry passes over a year without its "@", so a
    // date of the last year would count as period 13 there.
    int period = cb.last_date_period;
    if (start) {
      // A copy, so that the marks set below serve this one calculation and do not stay in the
      // shared context.
      ContextBlock dated = cb;
      // Any year with something other than blanks behind its first character gets the mark; one
      // that is wholly blank there is left as it is.
      for (std::string& y : dated.fiscal_year_records)
        if (y.size() > 1 && y.find_first_not_of(" ", 1) != std::string::npos) y[0] = '@';
      period = FiscalPeriodOfDate(dated, out.date);
    }
    std::string refusal;
    // Periods 1 to 12 belong to last year, 13 to 24 to the current one and higher ones to next
    // year. Period 12 is refused if last year is not set up, while 13 passes without a test. The
    // stop date is held against the start date alone, and the same day is allowed.
    if (start && period >= 1 && period < 13 && !years_defined[0]) refusal = "Last fiscal year has not been set up.";
    else if (start && period > 24 && !years_defined[2]) refusal = "Next fiscal year has not been set up.";
    else if (!start && out.date < sel.start_date) refusal = "Must be later or same as starting date.";
    if (!refusal.empty()) {
      r.kb().bell();
      ShowMessageAndWait(r, refusal, 24, cb.colour_message);
      // The question begins again with its own proposal, not with the refused date.
      continue;
    }
    if (start) {
      sel.start_date = out.date;
      show_echo("The report starts with entries posted on " + DottedDate(out.date) + ".");
    } else {
      sel.stop_date = out.date;
      show_echo("The report stops with entries posted on " + DottedDate(out.date) + ".");
    }
    end_prompt();
    return;
  }
}

// ---- 11: salesrep ----

void Ledger::ask_salesrep() {
  // Reset on entry, so that a blank answer has nothing to store and an earlier choice does not
  // survive. The print applies this selection in customer order alone.
  sel.salesrep = kAll;
  if (salesreps.size() == 1) {
    key.clear();
    // Each list element holds the code in its first three characters and the name behind them; the
    // echo shows the name.
    sel.salesrep = salesreps[0].substr(0, 3);
    show_echo("Print report for salesrep '" + trimmed(salesreps[0].substr(3)) + "'.");
    end_prompt();
    return;
  }
  for (;;) {
    show_help("Clear any entry, press <enter> for all salesreps.");
    const ListKeyOut out = enter_listed(salesreps, 3, 27, 25, "");
    if (abandoned) return;
    const std::string answer = PadRight(out.value, 3);
    // The position counts from 1, so position 1 is salesreps[0]. It is checked against the list
    // size before it is used to fetch the name.
    const int at = static_cast<int>(out.position);
    if (blank(answer)) {
      show_echo("Print report for all salesreps.");
    } else if (out.found && at >= 1 && at <= static_cast<int>(salesreps.size())) {
      sel.salesrep = answer;
      show_echo("Print report for salesrep '" + trimmed(salesreps[static_cast<size_t>(at - 1)].substr(3)) + "'.");
    } else {
      continue;
    }
    end_prompt();
    return;
  }
}

// ---- 12: sort type ----

void Ledger::ask_sort() {
  show_help("Enter 'C'ustomer, 'V'endor, or 'P'roduct.");
  std::string t;
  for (;;) {
    t = EnterOneOf("CVP", "P");
    // Tested before the answer is looked at, so leaving the question keeps sel.sort unchanged.
    if (abandoned) return;
    // A blank is refused with the bell and asked again, so sel.sort receives a letter;
    // print_details treats whatever is neither C nor V as product order.
    if (t != " ") break;
    r.kb().bell();
  }
  sel.sort = t;
  show_echo(t == "C" ? "Will sort by customer codes." : t == "V" ? "Will sort by vendor codes." : "Will sort by product codes.");
  end_prompt();
}

}  // namespace cvx::zqld
