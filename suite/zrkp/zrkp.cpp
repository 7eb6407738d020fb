/*
 * Shows whether the ledger's special accounts are set up, lets the user enter the inventory
 * control account and, after a Y, writes it to GLSPACCT. run_zrkp first reads the file and closes
 * it, so it is not held open while the user types; mark_special_accounts_set_up opens it again and
 * reads the records afresh under a lock. The program then chains to return_program, or to MENU
 * when that is blank.
 */
#include "suite/zrkp/zrkp.h"

#include <cctype>

#include "formats/codec.h"
#include "formats/glspacct.h"
#include "lib/common.h"
#include "lib/frame/frame.h"
#include "lib/base/messages.h"
#include "lib/frame/program_registry.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"

namespace cvx {

CVX_PROGRAM("ZRKP", run_zrkp);

namespace {

constexpr int kFile = 2;
constexpr size_t kAccountWidth = 6;
constexpr int kPromptRow = 9;
constexpr int kPromptCol = 20;
const std::string kPrompt = "Inventory control account: ";

void open_file(Run& r) {
  r.files().open(kFile, DataFileName(r.cb, "GLSPACCT"), kSpecialAccountRecordLength);
}

// The account typed at the prompt; false when the user leaves with Esc.
bool enter_account(Run& r, std::string& account) {
  // account comes in with the stored value and is edited in place, so Enter alone accepts it.
  // After Esc it may hold half-finished changes, which the caller does not use.
  Screen& s = r.scr();
  const int col = kPromptCol + static_cast<int>(kPrompt.size());
  s.show_cursor(true);
  for (;;) {
    std::string shown = account;
    // Printed at full width, so a character removed by Backspace disappears from the screen.
    shown.resize(kAccountWidth, ' ');
    s.color(r.cb.colour_input, r.cb.colour_background);
    s.locate(kPromptRow, col);
    s.print(shown);
    // The prompt is 27 characters long, so the field starts at column 47. With six characters
    // typed the cursor stays on the last one, column 52, instead of leaving the field.
    s.locate(kPromptRow, col + static_cast<int>(std::min(account.size(), kAccountWidth - 1)));
    const std::string k = r.kb().read_key();
    if (k == r.cb.key_exit || k == key::kEsc) {
      s.show_cursor(false);
      return false;
    }
    if (k == key::kEnter) {
      // An empty account is refused, so a true result comes with at least one character.
      if (!account.empty()) break;
      r.kb().bell();
      continue;
    }
    if (k == key::kBackspace) {
      if (!account.empty()) account.pop_back();
    } else if (k.size() == 1 && std::isprint(static_cast<unsigned char>(k[0])) && account.size() < kAccountWidth) {
      account.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(k[0]))));
    }
  }
  s.show_cursor(false);
  s.color(r.cb.colour_text, r.cb.colour_background);
  return true;
}

}  // namespace

void mark_special_accounts_set_up(Run& r, const std::string& account) {
  FileTable& f = r.files();
  open_file(r);
  // Locked before the reads, so that no other station's change falls between reading the records
  // and writing them back.
  f.lock(kFile);
  std::string head = f.read(kFile, 1);
  std::string control = f.read(kFile, kInventoryControlRecordNumber);
  // Only the fields that this suite reads are written; the ledger's own bytes stay as they were.
  codec::put_text(control, kInventoryControlRecordFields[0].offset, kInventoryControlRecordFields[0].width, "@");
  codec::put_text(control, kInventoryControlRecordFields[1].offset, kInventoryControlRecordFields[1].width, account);
  const SpecialAccountHeader h = decode_special_account_header(head);
  // A count already at 1 or more is kept, since it may take in other accounts.
  if (h.special_account_count < 1) codec::put_i16(head, kSpecialAccountHeaderFields[0].offset, 1);
  f.write(kFile, kInventoryControlRecordNumber, control);
  f.write(kFile, 1, head);
  // Flushed before the lock is released, so both records are out when another station gets its
  // turn.
  f.flush(kFile);
  f.unlock(kFile);
  f.close(kFile);
}

void run_zrkp(ContextBlock& cb, Station& st) {
  Run r(cb, st, "ZRKP");
  start_screen(r, false);
  Screen& s = r.scr();
  s.color(cb.colour_bar_fg, cb.colour_bar_bg);
  s.locate(1, 1);
  std::string bar = " General Ledger Special Accounts Set-up ";
  bar.resize(80, ' ');
  s.print(bar);
  s.color(cb.colour_text, cb.colour_background);

  // Looking is no reason to create the ledger's file.
  bool empty = true;
  std::string head, control;
  if (st.fs().exists(st.host_path(DataFileName(cb, "GLSPACCT")))) {
    open_file(r);
    empty = r.files().records_in_file(kFile) == 0;
    head = r.files().read(kFile, 1);
    control = r.files().read(kFile, kInventoryControlRecordNumber);
    r.files().close(kFile);
  }
  const bool set_up = special_accounts_set_up(empty, head, control);
  // Blanks and zero characters are stripped from the end, so "1200" followed by two zeros becomes
  // "1200". A zero still left inside means the field holds no usable text, and the prompt starts
  // empty.
  std::string account = empty ? "" : decode_inventory_control_record(control).inventory_control_account;
  while (!account.empty() && (account.back() == ' ' || account.back() == '\0')) account.pop_back();
  if (account.find('\0') != std::string::npos) account.clear();

  s.locate(5, kPromptCol);
  s.print(std::string("The special accounts are ") + (set_up ? "set up." : "not set up."));
  s.locate(kPromptRow, kPromptCol);
  s.print(kPrompt);
  s.locate(22, 1);
  s.print(CenteredText(r, "<Enter> accepts the account, <Esc> leaves without a change."));
  s.color(cb.colour_text, cb.colour_background);

  // Esc at the prompt skips the question, and an answer other than Y writes nothing; both go on to
  // the return below.
  if (enter_account(r, account)) {
    std::string answer;
    int col = 0;
    AskYesNo(r, "Mark the special accounts as set up", 12, col, 1, answer, 0);
    if (answer == "Y") {
      mark_special_accounts_set_up(r, account);
      ShowMessageAndWait(r, "The special accounts are marked as set up.", 14, cb.colour_message);
    }
  }

  std::string back = cb.return_program;
  while (!back.empty() && back.back() == ' ') back.pop_back();
  s.locate(22, 1);
  s.print(std::string(79, ' '));
  show_leaving_message(r, "Returning");
  // chain_to does not come back, so the line below runs only with a name, which already carries
  // its suffix.
  if (back.empty()) chain_to(r, "MENU");
  chain_to_file(r, back);
}

}  // namespace cvx
