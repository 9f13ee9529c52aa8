/*
 * Reads the settings file into the global Config. ReadConfig resets Config, loads the whole file
 * through ReadConfigFile, and splits it into lines with SplitConfigLines. Each line then goes
 * through ApplyConfigLine, which strips comments and blanks, finds the key by prefix in kKeys, and
 * parses the value according to the key's kind. A line with an unknown key is reported and reading
 * continues after a keypress; the first wrong value, or a file that cannot be read, ends the
 * program with exit code 1.
 */
#include "app/config.h"

#include "app/framed.h"
#include "app/program.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/utf8.h"
#include "screen/screen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace app {

// The one settings object the program reads; ReadConfig replaces it entirely.
AppConfig Config;

namespace {

// The configuration file: a regular file of at most this many bytes.
constexpr std::uint64_t kMaxConfigBytes = 1024u * 1024u;

// Blanks and every control byte are trimmed; bytes above 127 are kept.
bool IsTrimmed(unsigned char c) { return c <= 32; }

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsTrimmed(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && IsTrimmed(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// Only ASCII letters change, so bytes of UTF-8 text pass through untouched.
std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return u;
}

enum class KeyKind { Text, Privileges, Colour, Port, TlsMode };

// Text keys use the Text member pointer and Colour keys use the Colour pointer; both are null for
// the other kinds.
struct Key {
  const char* Name;  // upper case, without the blank that must follow it
  bool NeedsBlank;
  KeyKind Kind;
  std::string AppConfig::*Text;
  std::uint8_t ColorScheme::*Colour;
};

// MatchKey takes the first prefix match, and the required blank keeps MYTLS from matching "MYTLSCA
// x" and COLORNORMAL from matching "COLORNORMALHI1 5".
const Key kKeys[] = {
    {"MYUSER", true, KeyKind::Text, &AppConfig::User, nullptr},
    {"MYHOST", true, KeyKind::Text, &AppConfig::Host, nullptr},
    {"MYPASSWORD", false, KeyKind::Text, &AppConfig::Password, nullptr},
    {"MYPORT", true, KeyKind::Port, nullptr, nullptr},
    {"MYSOCKET", true, KeyKind::Text, &AppConfig::SocketPath, nullptr},
    {"MYTLS", true, KeyKind::TlsMode, nullptr, nullptr},
    {"MYTLSCA", true, KeyKind::Text, &AppConfig::TlsCa, nullptr},
    {"MYTLSCERT", true, KeyKind::Text, &AppConfig::TlsCert, nullptr},
    {"MYTLSKEY", true, KeyKind::Text, &AppConfig::TlsKey, nullptr},
    {"MYSERVERKEY", true, KeyKind::Text, &AppConfig::ServerKey, nullptr},
    {"USERPRIV", true, KeyKind::Privileges, nullptr, nullptr},
    {"COLORNORMAL", true, KeyKind::Colour, nullptr, &ColorScheme::Normal},
    {"COLORNORMALHI1", true, KeyKind::Colour, nullptr, &ColorScheme::NormalHi1},
    {"COLORNORMALHI2", true, KeyKind::Colour, nullptr, &ColorScheme::NormalHi2},
    {"COLORINVERS", true, KeyKind::Colour, nullptr, &ColorScheme::Invers},
    {"COLOREDIT", true, KeyKind::Colour, nullptr, &ColorScheme::Edit},
    {"COLORHELP", true, KeyKind::Colour, nullptr, &ColorScheme::Help},
    {"COLORHELPHI", true, KeyKind::Colour, nullptr, &ColorScheme::HelpHi},
    {"COLOREDITWIN", true, KeyKind::Colour, nullptr, &ColorScheme::EditWin},
    {"COLOREDITWINHI", true, KeyKind::Colour, nullptr, &ColorScheme::EditWinHi},
    {"COLORERROR", true, KeyKind::Colour, nullptr, &ColorScheme::Error},
    {"COLORERRORHI", true, KeyKind::Colour, nullptr, &ColorScheme::ErrorHi},
};

// The privilege keywords, one per Privilege in its order.
const char* const kPrivilegeWords[PrivilegeCount] = {
    "SELECT", "INSERT",  "UPDATE", "DELETE", "CREATE",     "DROP",  "RELOAD",
    "SHUTDOWN", "PROCESS", "FILE", "GRANT",  "REFERENCES", "INDEX", "ALTER",
};

const Key* MatchKey(const std::string& upper) {
  for (const Key& k : kKeys) {
    std::string prefix = k.Name;
    if (k.NeedsBlank) prefix += ' ';
    // MYPASSWORD needs no blank, so "MYPASSWORDsecret" matches as well as "MYPASSWORD secret".
    if (upper.compare(0, prefix.size(), prefix) == 0) return &k;
  }
  return nullptr;
}

// The file holds the login password: say so when other users can read or
// write it, and go on.
void WarnIfOthersCanAccess(int fd, const std::string& path) {
  struct stat st {};
  // Mask 077 covers the group and other permission bits; if fstat fails, no warning is given.
  if (fstat(fd, &st) != 0 || (st.st_mode & 077) == 0) return;
  char mode[8];
  // Prints the permission bits as four octal digits, for example 0644.
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  WriteLine("warning: " + Framed(path) + " holds the login password and other users can access it (mode " +
            mode + "); chmod 600 it");
}

// Reads the whole file at Path into Content. It is opened without waiting
// (a FIFO with no writer, a device) and checked on the open descriptor: a
// regular file of at most kMaxConfigBytes, read up to one byte beyond that
// should it grow meanwhile. False with Problem, the text shown under "cannot
// open": the system's message, or "not a regular file".
bool ReadConfigFile(const std::string& path, std::string& content, std::string& problem) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    problem = platform::SystemMessage(errno);
    return false;
  }
  struct stat st {};
  int error = 0;
  if (fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;  // a folder opens for reading but is no text file
  } else if (!S_ISREG(st.st_mode)) {
    // This case has no errno, so the text goes directly into Problem.
    problem = "not a regular file";
  } else if (static_cast<std::uint64_t>(st.st_size) > kMaxConfigBytes) {
    // The size is checked before any byte is read.
    error = EFBIG;
  }
  if (error == 0 && problem.empty()) {
    WarnIfOthersCanAccess(fd, path);
    char buf[4096];
    for (;;) {
      // A read interrupted by a signal is retried, and zero bytes means end of file.
      ssize_t got = read(fd, buf, sizeof buf);
      if (got > 0) {
        content.append(buf, static_cast<size_t>(got));
        // Catches a file that grew past the limit after fstat.
        if (content.size() > kMaxConfigBytes) {
          error = EFBIG;
          break;
        }
      } else if (got < 0 && errno == EINTR) {
        continue;
      } else {
        if (got < 0) error = errno;
        break;
      }
    }
  }
  // The descriptor is closed on every path once open has succeeded.
  close(fd);
  if (error != 0) problem = platform::SystemMessage(error);
  return problem.empty();
}

}  // namespace

std::string CleanConfigLine(std::string_view line) {
  // Everything from the first ';' is dropped, so no value can contain a semicolon.
  size_t semicolon = line.find(';');
  if (semicolon != std::string_view::npos) line = line.substr(0, semicolon);
  return Trim(line);
}

namespace {

// A whole number from 0 to Max: decimal, or hexadecimal behind '$', with an
// optional leading '+' or '-' (a '-' only before 0).
bool ParseNumber(std::string_view text, long long max, long long& value) {
  // Accepts "$FF" as 255 and "-0" as 0, and rejects "-5", "+" and a bare "$".
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * base + d;
    if (v > max) return false;  // also stops any overflow
  }
  if (negative && v != 0) return false;
  value = v;
  return true;
}

}  // namespace

// Range 0 to 255, the full range of one attribute byte.
bool ParseAttribute(std::string_view text, std::uint8_t& value) {
  long long v = 0;
  if (!ParseNumber(text, 255, v)) return false;
  value = static_cast<std::uint8_t>(v);
  return true;
}

bool ParsePortValue(std::string_view text, std::uint32_t& value) {
  long long v = 0;
  // Zero is refused, so ports run from 1 to 65535; "$FFFF" gives 65535.
  if (!ParseNumber(text, 65535, v) || v == 0) return false;
  value = static_cast<std::uint32_t>(v);
  return true;
}

bool ParseTlsMode(std::string_view text, protocol::TlsMode& mode) {
  using protocol::TlsMode;
  static const struct {
    const char* Name;
    TlsMode Mode;
  } kModes[] = {
      {"DISABLED", TlsMode::Disabled}, {"PREFERRED", TlsMode::Preferred},
      {"REQUIRED", TlsMode::Required}, {"VERIFY_CA", TlsMode::VerifyCa},
      {"VERIFY_IDENTITY", TlsMode::VerifyIdentity},
  };
  // Matching ignores case but must cover the whole value: "verify_ca" is accepted, "VERIFY" is
  // not.
  const std::string upper = Upper(text);
  for (const auto& m : kModes) {
    if (upper == m.Name) {
      mode = m.Mode;
      return true;
    }
  }
  return false;
}

protocol::SecurityOptions SecurityFromConfig(const AppConfig& config) {
  protocol::SecurityOptions security;
  security.Tls = config.Tls;
  security.TlsCa = config.TlsCa;
  security.TlsCert = config.TlsCert;
  security.TlsKey = config.TlsKey;
  // "request" in any case asks the server for its key; any other value, even an empty one, is kept
  // as a key file path.
  if (Upper(config.ServerKey) == "REQUEST") {
    security.RequestServerKey = true;
  } else {
    security.ServerKeyFile = config.ServerKey;
  }
  return security;
}

ConfigLineResult ApplyConfigLine(AppConfig& target, std::string_view rawLine, std::string& cleaned,
                                 std::string& upper) {
  // Cleaned and Upper are filled before anything can fail, so the caller can show the line in its
  // messages even for Unknown.
  cleaned = CleanConfigLine(rawLine);
  upper = Upper(cleaned);
  if (cleaned.empty()) return ConfigLineResult::Skipped;
  const Key* key = MatchKey(upper);
  if (key == nullptr) return ConfigLineResult::Unknown;
  // "MYPORT 3306" skips seven characters and leaves "3306"; "MYPASSWORDx" skips ten and leaves
  // "x".
  size_t skip = std::string_view(key->Name).size() + (key->NeedsBlank ? 1 : 0);
  std::string value = Trim(std::string_view(cleaned).substr(skip));
  switch (key->Kind) {
    case KeyKind::Text:
      target.*(key->Text) = CutText(value);
      return ConfigLineResult::Applied;
    case KeyKind::Privileges:
      // Each privilege is set by whether its word appears anywhere in the upper-cased line and
      // cleared otherwise, so "USERPRIV select grant" leaves only Select and Grant on.
      for (int p = 0; p < PrivilegeCount; ++p) {
        target.DefaultUser.Privs[p] = upper.find(kPrivilegeWords[p]) != std::string::npos;
      }
      return ConfigLineResult::Applied;
    case KeyKind::Colour: {
      std::uint8_t attr = 0;
      if (!ParseAttribute(value, attr)) return ConfigLineResult::WrongValue;
      target.Colors.*(key->Colour) = attr;
      return ConfigLineResult::Applied;
    }
    case KeyKind::Port: {
      std::uint32_t port = 0;
      if (!ParsePortValue(value, port)) return ConfigLineResult::WrongValue;
      target.Port = port;
      return ConfigLineResult::Applied;
    }
    case KeyKind::TlsMode:
      if (!ParseTlsMode(value, target.Tls)) return ConfigLineResult::WrongValue;
      return ConfigLineResult::Applied;
  }
  // Reached only for a kind that the switch does not list.
  return ConfigLineResult::Unknown;
}

std::vector<std::string> SplitConfigLines(std::string_view content) {
  std::vector<std::string> lines;
  std::string line;
  bool pending = false;  // a line has started
  auto end = [&] {
    // Each line is cut to MaxTextLength characters when it ends.
    lines.push_back(platform::FirstCharacters(line, MaxTextLength));
    line.clear();
  };
  for (char c : content) {
    if (c == 26) break;  // Ctrl-Z ends the file
    // A carriage return is dropped but marks a line as begun, so a final "text\r" with no newline
    // still becomes a line.
    if (c == '\r') {
      pending = true;
      continue;
    }
    if (c == '\n') {
      end();
      pending = false;
      continue;
    }
    pending = true;
    line += c;
  }
  // Keeps the last line when the file does not end with a newline.
  if (pending) end();
  return lines;
}

void ReadConfig(const std::string& path) {
  // The path as the file system spells it (UTF-8, or bytes that the screen
  // shows as placeholders); the messages about lines name the file's own
  // name.
  const std::string fileName = path.substr(path.rfind('/') + 1);
  WriteLine("reading " + Framed(path));

  // Starts from defaults, so nothing from an earlier read survives.
  Config = AppConfig{};
  std::string content;
  std::string problem;
  // When the file cannot be read, the program shows the reason and exits with 1, so no setting is
  // applied.
  if (!ReadConfigFile(path, content, problem)) {
    screen::CurrentAttr = 0x0C;
    WriteLine("cannot open " + Framed(path));
    screen::CurrentAttr = 0x07;
    WriteLine(problem);
    platform::Beep();
    platform::ExitProgram(1);
  }

  screen::CurrentAttr = 0x0F;
  bool error = false;
  int lineNumber = 0;
  std::string cleaned, upper;
  for (const std::string& raw : SplitConfigLines(content)) {
    // Every line is counted, including blank and comment lines, so the number matches the line's
    // position in the file.
    ++lineNumber;
    ConfigLineResult r = ApplyConfigLine(Config, raw, cleaned, upper);
    // The first wrong value stops reading; lineNumber and upper still describe that line for the
    // message below.
    if (r == ConfigLineResult::WrongValue) {
      error = true;
      break;
    }
    if (r == ConfigLineResult::Unknown) {
      // fileName is the part after the last '/'; when there is no slash, npos + 1 is 0 and the
      // whole path is used.
      WriteLine("Unknown token: " + Framed(cleaned) + " in file " + Framed(fileName) + " line " +
                std::to_string(lineNumber));
      platform::Beep();
      // An unknown key is reported and waits for a key, and reading then continues with the next
      // line.
      WaitForKey();
    }
  }

  if (error) {
    screen::CurrentAttr = 0x0C;
    WriteLine("Unknown or wrong token line " + std::to_string(lineNumber) + " in file " +
              Framed(fileName));
    screen::CurrentAttr = 0x07;
    // Shows the offending line upper-cased and without its comment, as ApplyConfigLine left it.
    WriteLine(upper);
    WriteLine("terminating");
    platform::Beep();
    platform::ExitProgram(1);
  }
  screen::CurrentAttr = 0x07;
}

}  // namespace app
