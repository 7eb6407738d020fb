/*
 * Carries printed text to two streams kept per run: file 99, which is a printer port or the screen
 * report file, and the printer device. The print functions choose a stream by PrintTarget; emit
 * routes the bytes by the stream's kind and then moves its print column. Port bytes go out at
 * once, or gather in the stream while a job is spooled and leave in one piece through hand_over. A
 * spooled job needs BracketPrintJob with a nonzero start before its text and with 0 after it;
 * closing the stream or ending the run also sends what was collected.
 */
#include "lib/printing/print_job.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "lib/base/errors.h"
#include "lib/base/run.h"

namespace cvx {

namespace {

const char* const kScreenReport = "SCREEN.REP";

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Case, trailing colons and trailing blanks do not matter: "lpt2: " gives "LPT2". An empty or
// unknown name such as "LPT3" gives "LPT1".
std::string port_of(std::string name) {
  name = upper(name);
  while (!name.empty() && (name.back() == ':' || name.back() == ' ')) name.pop_back();
  if (name == "LPT2" || name == "COM1" || name == "COM2") return name;
  return "LPT1";
}

// Every failure becomes the same code, so the operator gets one message whatever the status was; 0
// tells with_retry that the step is done.
int port_code(FsStatus s) { return s == FsStatus::Ok ? 0 : err::kOutOfPaper; }

// One output stream: a printer port (written as it goes, or collected while a spooled job runs)
// or the screen report file.
struct Channel {
  enum class Kind { Closed, Port, ScreenFile };
  Kind kind = Kind::Closed;
  std::string port;
  std::unique_ptr<PrinterPort> out;  // the open port of an unspooled stream
  std::unique_ptr<File> file;
  // Next write position in the screen report file; it moves only after a write has succeeded.
  uint64_t offset = 0;
  // The job state outlives a reopening of the stream (the printer selection reopens file 99).
  bool spooling = false;
  std::string collected;
  int column = 1;
};

struct PrintState {
  explicit PrintState(Printers& p) : printers(p) {}
  // The end of a program: nothing collected is dropped, though no one is left to ask about errors.
  ~PrintState() {
    for (Channel* c : {&file99, &device}) {
      // close_channel empties the port name, so only a stream still attached to a port has
      // anything sent here.
      if (!c->collected.empty() && !c->port.empty()) {
        std::unique_ptr<PrinterPort> p;
        if (printers.open(c->port, &p) == FsStatus::Ok && p) {
          p->write(c->collected);
          p->close();
        }
      }
      if (c->out) c->out->close();
    }
  }
  // Used by the destructor, so the station's printers must outlive this state.
  Printers& printers;
  Channel file99, device;
  bool report_mode = false;
  // A count and not a flag, so that nested DeviceOutputScope objects keep the device in force
  // until the last one is gone.
  int force_device = 0;
  PrinterChoiceMemory memory;
};

// Made on first use and owned by the run. The shared pointer remembers how to destroy a
// PrintState, so the destructor above runs with the run's end; the cast holds only while nothing
// else is stored in print_state.
PrintState& state(Run& r) {
  if (!r.print_state) r.print_state = std::make_shared<PrintState>(r.st.printers());
  return *static_cast<PrintState*>(r.print_state.get());
}

// One job handed to the port whole: opened, written and closed in one go, all of it again when
// any step fails.
void hand_over(Run& r, Channel& c) {
  if (c.collected.empty()) return;
  with_retry(r, [&] {
    std::unique_ptr<PrinterPort> p;
    FsStatus s = r.st.printers().open(c.port, &p);
    // An Ok without a port object counts as not ready; otherwise code 0 would end the retry with
    // nothing written.
    if (s != FsStatus::Ok || !p) return port_code(s == FsStatus::Ok ? FsStatus::NotReady : s);
    s = p->write(c.collected);
    // The port is closed even after a failed write, and the write's error is then the one
    // reported. A failing close also makes the whole job go again.
    FsStatus closed = p->close();
    return port_code(s != FsStatus::Ok ? s : closed);
  });
  // Cleared only after with_retry has returned, so each attempt sends the full text, and an
  // exception leaves it for a later hand-over.
  c.collected.clear();
}

// Sends collected text while the port name is still set, then resets the stream. The spooling flag
// stays as it is, so a job goes on when the stream is reopened.
void close_channel(Run& r, Channel& c) {
  if (c.kind == Channel::Kind::Port) {
    hand_over(r, c);
    if (c.out) {
      std::unique_ptr<PrinterPort> p = std::move(c.out);
      // A command that failed with the job is reported once; there is nothing left to resend.
      with_retry(r, [&] {
        // On a second attempt p is already empty, and the 0 ends the retry.
        if (!p) return 0;
        FsStatus s = p->close();
        p.reset();
        return port_code(s);
      });
    }
  }
  c.file.reset();
  c.kind = Channel::Kind::Closed;
  c.port.clear();
  c.offset = 0;
  c.column = 1;
}

void write_port(Run& r, Channel& c, std::string_view bytes) {
  if (c.spooling) {
    c.collected.append(bytes);
    return;
  }
  // Each attempt writes all of bytes again, opening the port first if no attempt or earlier call
  // has left it open.
  with_retry(r, [&] {
    if (!c.out) {
      FsStatus s = r.st.printers().open(c.port, &c.out);
      if (s != FsStatus::Ok || !c.out) {
        c.out.reset();
        return port_code(s == FsStatus::Ok ? FsStatus::NotReady : s);
      }
    }
    FsStatus s = c.out->write(bytes);
    // A port that refused is opened afresh on the retry.
    if (s != FsStatus::Ok) {
      c.out->close();
      c.out.reset();
    }
    return port_code(s);
  });
}

void write_screen_file(Run& r, Channel& c, std::string_view bytes) {
  with_retry(r, [&] {
    FsStatus s = c.file->write(c.offset, bytes.data(), bytes.size());
    return err::code_for(s, err::Action::Write);
  });
  // Moved after the retry loop, so a repeated write lands on the same place in the file instead of
  // behind a partial one.
  c.offset += bytes.size();
}

Channel& device_channel(Run& r) {
  PrintState& ps = state(r);
  Channel& d = ps.device;
  // Read afresh on each use, so a changed printer_port takes effect with the next call, even one
  // that only asks for the column. The column then starts again at 1.
  const std::string want = PrinterPortOf(r.cb);
  if (d.kind != Channel::Kind::Port || d.port != want) {
    // The port was switched: what went to the old one stays there, the job goes on on the new one.
    const bool spooling = d.spooling;
    close_channel(r, d);
    d.kind = Channel::Kind::Port;
    d.port = want;
    d.spooling = spooling;
  }
  return d;
}

Channel& channel(Run& r, PrintTarget t) {
  if (t == PrintTarget::Device) return device_channel(r);
  return state(r).file99;
}

void emit(Run& r, Channel& c, std::string_view bytes) {
  // Empty text returns before the kind is looked at, so it raises no error even on a closed
  // stream.
  if (bytes.empty()) return;
  switch (c.kind) {
    case Channel::Kind::Port: write_port(r, c, bytes); break;
    case Channel::Kind::ScreenFile: write_screen_file(r, c, bytes); break;
    case Channel::Kind::Closed:
      // Nothing was opened: the program's own fault, reported like a bad file number.
      with_retry(r, [] { return err::kBadFileNumber; });
      return;
  }
  // CR and LF each set the column back to 1 and every other byte counts as one, which is why
  // control bytes go through PrintControl.
  for (char ch : bytes) c.column = (ch == '\n' || ch == '\r') ? 1 : c.column + 1;
}

// In the default rounding mode halves go to the even number: 47.5 gives 48, 46.5 gives 46.
int round_even(double x) { return static_cast<int>(std::nearbyint(x)); }

}  // namespace

std::string PrinterPortOf(const ContextBlock& cb) { return port_of(cb.printer_port); }

std::string PrinterDeviceName(const ContextBlock& cb) { return PrinterPortOf(cb) + ":"; }

// No port is opened here. The first write or the hand-over opens it, so a printer that is not
// ready shows up only then.
void OpenPrintFile(Run& r, const std::string& device) {
  Channel& c = state(r).file99;
  close_channel(r, c);
  c.kind = Channel::Kind::Port;
  c.port = port_of(device);
}

void OpenScreenReportFile(Run& r) {
  Channel& c = state(r).file99;
  close_channel(r, c);
  const std::string path = r.st.host_path(kScreenReport);
  with_retry(r, [&] {
    if (r.st.fs().exists(path)) {
      FsStatus s = r.st.fs().remove(path);
      if (s != FsStatus::Ok) return err::code_for(s, err::Action::Open);
    }
    std::unique_ptr<File> f;
    FsStatus s = r.st.fs().open(path, Share::Shared, true, &f);
    if (s != FsStatus::Ok) return err::code_for(s, err::Action::Open);
    // Another station's viewer may still hold the old file open; start from nothing all the same.
    s = f->truncate(0);
    if (s != FsStatus::Ok) return err::code_for(s, err::Action::Write);
    // The stream takes the file only once it is open and emptied. After a failure the whole step
    // runs again, and the exists test covers an old file already removed.
    c.file = std::move(f);
    return 0;
  });
  c.kind = Channel::Kind::ScreenFile;
  c.offset = 0;
  c.column = 1;
}

void ClosePrintFile(Run& r) { close_channel(r, state(r).file99); }

bool PrintFileOpen(Run& r) { return state(r).file99.kind != Channel::Kind::Closed; }

bool PrintFileIsScreen(Run& r) { return state(r).file99.kind == Channel::Kind::ScreenFile; }

std::string PrintFilePort(Run& r) {
  const Channel& c = state(r).file99;
  return c.kind == Channel::Kind::Port ? c.port : std::string();
}

void PrintText(Run& r, std::string_view text, PrintTarget t) { emit(r, channel(r, t), text); }

void PrintLine(Run& r, std::string_view text, PrintTarget t) {
  Channel& c = channel(r, t);
  std::string line(text);
  line += "\r\n";
  emit(r, c, line);
}

void PrintTab(Run& r, int column, PrintTarget t) {
  Channel& c = channel(r, t);
  if (column < 1) column = 1;
  std::string pad;
  int at = c.column;
  // From column 5 a tab to 2 gives CR LF and one blank; from column 9 a tab to 27 gives 18 blanks.
  // At the wanted column the pad is empty and nothing is sent.
  if (at > column) {
    pad = "\r\n";
    at = 1;
  }
  pad.append(static_cast<size_t>(column - at), ' ');
  emit(r, c, pad);
}

void PrintControl(Run& r, std::string_view bytes, PrintTarget t) {
  Channel& c = channel(r, t);
  const int column = c.column;
  emit(r, c, bytes);
  c.column = column;
}

int PrintColumn(Run& r, PrintTarget t) { return channel(r, t).column; }

bool InReportMode(Run& r) {
  PrintState& ps = state(r);
  if (r.cb.printer_code < 0) ps.report_mode = true;
  return ps.report_mode;
}

bool ScreenOutput(Run& r) { return InReportMode(r) && r.cb.print_to_screen != 0; }

PrintTarget LibraryOutput(Run& r) {
  PrintState& ps = state(r);
  // Asked before the force_device test, so that a negative printer_code is noted even while the
  // device is forced.
  const bool report = InReportMode(r);
  if (ps.force_device > 0) return PrintTarget::Device;
  if (report && ps.file99.kind != Channel::Kind::Closed) return PrintTarget::File99;
  return PrintTarget::Device;
}

PrintTarget DirectOutput(Run& r) {
  PrintState& ps = state(r);
  const bool report = InReportMode(r);
  if (ps.force_device > 0) return PrintTarget::Device;
  // Unlike LibraryOutput, this leaves out the screen report file: direct output then goes to the
  // printer device and not into SCREEN.REP.
  if (report && ps.file99.kind == Channel::Kind::Port) return PrintTarget::File99;
  return PrintTarget::Device;
}

DeviceOutputScope::DeviceOutputScope(Run& r) : r_(r) { ++state(r_).force_device; }
DeviceOutputScope::~DeviceOutputScope() { --state(r_).force_device; }

PrinterChoiceMemory& RememberedPrinterChoice(Run& r) { return state(r).memory; }

void BracketPrintJob(Run& r, int /*unused*/, int spool, int start) {
  const bool spooled = spool > 0 && spool != 9;
  // While the device is forced the job counts as a printer job, even when reports go to the
  // screen.
  const bool screen = ScreenOutput(r) && state(r).force_device == 0;
  if (start != 0) {
    // The flag is set on the stream in force now, and the end of the job looks the stream up
    // again, so both calls must find the same one. Spool 2 collects; 0 and 9 do not.
    if (spooled && !screen) channel(r, LibraryOutput(r)).spooling = true;
    return;
  }
  // Sent before the hand-over, so that in a spooled job these bytes are part of the job. Both 5
  // and -5 qualify.
  if (std::abs(r.cb.printer_code) == 5 && r.cb.print_to_screen == 0) PrintControl(r, "\x1b&l0H", DirectOutput(r));
  if (screen) PrintLine(r, "\x1a", PrintTarget::File99);
  Channel& c = channel(r, LibraryOutput(r));
  if (c.kind == Channel::Kind::Port) hand_over(r, c);
  c.spooling = false;
}

void PrintReportTitle(Run& r, const std::string& title, int width, int condensed) {
  const PrintTarget t = LibraryOutput(r);
  const int len = static_cast<int>(title.size());
  if (width <= 80) {
    // Width 65 and 20 characters: (65 - 20) / 2 + 1 = 23.5 goes to column 24, so 23 blanks. A
    // title wider than the report gives a column below 1, which PrintTab raises to 1.
    PrintTab(r, round_even((width - len) / 2.0 + 1), t);
    PrintLine(r, title, t);
    return;
  }
  const std::string& on = condensed != 0 ? r.cb.prn_cond_expanded_on : r.cb.prn_expanded_on;
  const std::string& off = condensed != 0 ? r.cb.prn_cond_expanded_off : r.cb.prn_expanded_off;
  // Without a wide-print sequence the title is widened by blanks between its characters: 20 become
  // 39, and these are centred.
  if (on.empty()) {
    std::string spaced;
    for (size_t i = 0; i < title.size(); ++i) {
      if (i > 0) spaced += ' ';
      spaced += title[i];
    }
    PrintTab(r, round_even((width - static_cast<int>(spaced.size())) / 2.0 + 1), t);
    PrintLine(r, spaced, t);
    return;
  }
  // In wide print each character takes two columns, so 20 characters count as 40: (132 - 40) / 2 +
  // 1 = 47.
  PrintTab(r, round_even((width - 2.0 * len) / 2.0 + 1), t);
  // The on and off bytes are counted as columns here, but the line end puts the column back to 1.
  PrintLine(r, on + title + off, t);
}

void AdvanceToNewPage(Run& r, int& page, int& line) {
  page += 1;
  if (line <= 0) return;
  if (!ScreenOutput(r) || state(r).force_device > 0) {
    const PrintTarget t = DirectOutput(r);
    std::string feed;
    for (int i = line + 1; i <= r.cb.page_length; ++i) feed += "\r\n";
    PrintText(r, feed, t);
  }
  line = 0;
}

}  // namespace cvx
