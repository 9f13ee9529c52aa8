// The settings of dov.cfg: connection values, the template for new users and
// the eleven screen colours. Read once at start-up, read-only afterwards.
// The file is UTF-8 (ASCII files read as they always did); values are kept
// as the file spells them.
#pragma once

#include "app/user_record.h"
#include "protocol/security_options.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct ColorScheme {
  std::uint8_t Normal = 0x1F;     // title bar, background, status bar, the list
  std::uint8_t NormalHi1 = 0x1E;  // product name in the title bar
  std::uint8_t Invers = 0x4E;     // cursor bar of the list
  std::uint8_t NormalHi2 = 0x1A;  // text of the status bar
  std::uint8_t Edit = 0x0F;       // input fields of the edit dialog
  std::uint8_t Help = 0x2F;       // help window
  std::uint8_t HelpHi = 0x2E;     // key names in the help window
  std::uint8_t EditWin = 0x5F;    // edit dialog window
  std::uint8_t EditWinHi = 0x5E;  // highlighted texts of the edit dialog
  std::uint8_t Error = 0x4F;      // error box and delete dialog
  std::uint8_t ErrorHi = 0x4E;    // message of the error box, delete dialog highlights
};

struct AppConfig {
  std::string User;
  std::string Host;
  std::string Password;
  std::uint32_t Port = 0;  // MYPORT; 0 when not set (the default port)
  std::string SocketPath;  // MYSOCKET; empty when not set (the default path)
  protocol::TlsMode Tls = protocol::TlsMode::Preferred;  // MYTLS
  std::string TlsCa;       // MYTLSCA: CA file for VERIFY_*; empty: the system's store
  std::string TlsCert;     // MYTLSCERT: client certificate file; empty: none
  std::string TlsKey;      // MYTLSKEY: its key file; empty: the certificate's file
  std::string ServerKey;   // MYSERVERKEY: the server's RSA public key file, or REQUEST
  UserRecord DefaultUser;  // only its privileges are ever set
  ColorScheme Colors;
};

// The program's settings (owned by the main sequence).
extern AppConfig Config;

// What one line of the file did.
enum class ConfigLineResult {
  Skipped,     // empty once the comment is removed and the line trimmed
  Applied,     // a key with an acceptable value
  Unknown,     // no key matches
  WrongValue,  // a colour key whose value is not a number from 0 to 255, a
               // port that is not one from 1 to 65535, or a TLS mode that is
               // none of DISABLED, PREFERRED, REQUIRED, VERIFY_CA and
               // VERIFY_IDENTITY
};

// Removes the comment (from the first ';') and every character of code 32 or
// less at both ends.
std::string CleanConfigLine(std::string_view line);

// A colour attribute: decimal, or hexadecimal behind '$', with an optional
// leading '+' or '-'; false unless the value is a whole number from 0 to 255.
bool ParseAttribute(std::string_view text, std::uint8_t& value);

// A TCP port written like an attribute; false unless it is a whole number
// from 1 to 65535.
bool ParsePortValue(std::string_view text, std::uint32_t& value);

// A TLS mode by its name, in any case of its letters; false for any other
// text.
bool ParseTlsMode(std::string_view text, protocol::TlsMode& mode);

// The connection's protection as Config says: the TLS mode and files, and
// the server's public key (MYSERVERKEY REQUEST, in any case, asks the server
// for it; any other value names its file).
protocol::SecurityOptions SecurityFromConfig(const AppConfig& config);

// Applies one raw line (without its line end) to Target. Cleaned receives the
// line as cleaned and Upper its upper-cased copy (both used in messages). A
// wrong colour value or port leaves the setting unchanged.
ConfigLineResult ApplyConfigLine(AppConfig& target, std::string_view rawLine,
                                 std::string& cleaned, std::string& upper);

// Splits the file's bytes into lines as the reader sees them: a line feed ends
// a line, carriage returns are dropped wherever they stand, Ctrl-Z ends the
// file, and only the first 255 characters (UTF-8; a byte that is not UTF-8
// counts as one) of a line are kept.
std::vector<std::string> SplitConfigLines(std::string_view content);

// Reads the configuration file Path (see app/config_search.h) into Config,
// writing the progress line (naming Path) and any messages (naming the
// file's own name) to the console. Ends the program with exit code 1 when
// the file cannot be opened or holds a wrong colour value.
void ReadConfig(const std::string& path);

}  // namespace app
