// The configuration file's lines: what each one sets, and how the file is cut
// into lines.
#include "app/config.h"
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace app {
namespace {

using R = ConfigLineResult;

// Each case starts from a fresh AppConfig, applies its lines in order and checks only the result
// of the last line; Check may be null when only that result matters.
struct LineCase {
  const char* Name;
  std::vector<std::string> Lines;  // applied in order to a fresh configuration
  R LastResult;
  std::function<void(const AppConfig&)> Check;
};

// One letter per privilege flag, in the order of DefaultUser.Privs: the cases below show select,
// insert, update and delete first, create and drop fifth and sixth, shutdown eighth, and file,
// grant and references tenth to twelfth.
std::string PrivString(const AppConfig& c) {
  std::string s;
  for (bool b : c.DefaultUser.Privs) s += b ? 'Y' : 'N';
  return s;
}

// Earlier lines in a case set up state, so a refused last line can be checked for leaving the
// earlier value alone. An example is "port 0 is wrong", which keeps 3306.
const std::vector<LineCase> kLineCases = {
    {"key case and comment and trimming", {"myuser  Admin  ; the account"}, R::Applied,
     [](const AppConfig& c) { EXPECT_EQ(c.User, "Admin"); }},
    {"host keeps its case", {"MyHost DB1.Example.com"}, R::Applied,
     [](const AppConfig& c) { EXPECT_EQ(c.Host, "DB1.Example.com"); }},
    {"key alone is unknown", {"MYUSER"}, R::Unknown,
     [](const AppConfig& c) { EXPECT_EQ(c.User, ""); }},
    {"key with trailing blanks only is unknown", {"MYUSER   "}, R::Unknown, nullptr},
    {"tab after the key is not the blank", {"MYUSER\troot"}, R::Unknown,
     [](const AppConfig& c) { EXPECT_EQ(c.User, ""); }},
    {"password key alone sets empty", {"MYPASSWORD x", "MYPASSWORD"}, R::Applied,
     [](const AppConfig& c) { EXPECT_EQ(c.Password, ""); }},
    {"password directly behind the key", {"MYPASSWORDsecret"}, R::Applied,
     [](const AppConfig& c) { EXPECT_EQ(c.Password, "secret"); }},
    {"password after a tab", {"mypassword\tse cret  "}, R::Applied,
     [](const AppConfig& c) { EXPECT_EQ(c.Password, "se cret"); }},
    {"password cut at the semicolon", {"MYPASSWORD ab;cd"}, R::Applied,
     [](const AppConfig& c) { EXPECT_EQ(c.Password, "ab"); }},
    {"last occurrence wins", {"MYHOST a", "MYHOST b"}, R::Applied,
     [](const AppConfig& c) { EXPECT_EQ(c.Host, "b"); }},
    {"control characters trimmed at both ends", {"\x01\x02 MYHOST h1\x7f\x1f\x03"}, R::Applied,
     [](const AppConfig& c) { EXPECT_EQ(c.Host, "h1\x7f"); }},
    {"comment only", {"   ; nothing here"}, R::Skipped, nullptr},
    {"empty line", {""}, R::Skipped, nullptr},
    {"blanks and control characters only", {" \t\x01\x1f "}, R::Skipped, nullptr},
    {"unknown key", {"FOO bar"}, R::Unknown, nullptr},
    {"privileges from keywords", {"USERPRIV select, insert, update, delete"}, R::Applied,
     [](const AppConfig& c) { EXPECT_EQ(PrivString(c), "YYYYNNNNNNNNNN"); }},
    {"privileges set anew by each line", {"USERPRIV select alter", "USERPRIV create,drop"},
     R::Applied, [](const AppConfig& c) { EXPECT_EQ(PrivString(c), "NNNNYYNNNNNNNN"); }},
    {"privilege keywords as substrings, any case, no separators",
     {"userpriv grants,Shutdownreferences/filex"}, R::Applied,
     [](const AppConfig& c) { EXPECT_EQ(PrivString(c), "NNNNNNNYNYYYNN"); }},
    {"privileges all fourteen",
     {"USERPRIV SELECT INSERT UPDATE DELETE CREATE DROP RELOAD SHUTDOWN PROCESS FILE GRANT "
      "REFERENCES INDEX ALTER"},
     R::Applied, [](const AppConfig& c) { EXPECT_EQ(PrivString(c), "YYYYYYYYYYYYYY"); }},
    {"privileges none", {"USERPRIV select", "USERPRIV nothing"}, R::Applied,
     [](const AppConfig& c) { EXPECT_EQ(PrivString(c), "NNNNNNNNNNNNNN"); }},
    {"privilege key alone is unknown", {"USERPRIV"}, R::Unknown, nullptr},
    {"colour in hexadecimal", {"COLORHELP $2f"}, R::Applied,
     [](const AppConfig& c) { EXPECT_EQ(c.Colors.Help, 47); }},
    {"colour with a comment", {"COLORINVERS $70 ; black on light grey"}, R::Applied,
     [](const AppConfig& c) { EXPECT_EQ(c.Colors.Invers, 112); }},
    {"colour key in any case", {"ColorNormalHi1 7"}, R::Applied,
     [](const AppConfig& c) {
       // Setting NormalHi1 must not touch the neighbouring attributes; Normal keeps its default of
       // 0x1F (31, as in DefaultsWhenNothingIsSet).
       EXPECT_EQ(c.Colors.NormalHi1, 7);
       EXPECT_EQ(c.Colors.Normal, 0x1F);
     }},
    {"colour key alone is unknown, not wrong", {"COLORHELP"}, R::Unknown, nullptr},
    {"colour with C hex prefix is wrong", {"COLORHELP 0x2F"}, R::WrongValue,
     [](const AppConfig& c) { EXPECT_EQ(c.Colors.Help, 0x2F); }},
    {"colour 256 is wrong", {"COLORHELP 256"}, R::WrongValue, nullptr},
    {"colour -1 is wrong", {"COLORHELP -1"}, R::WrongValue, nullptr},
    {"wrong colour leaves the colour", {"COLOREDIT 1", "COLOREDIT x"}, R::WrongValue,
     [](const AppConfig& c) { EXPECT_EQ(c.Colors.Edit, 1); }},
    {"port", {"myport 3307 ; the second server"}, R::Applied,
     [](const AppConfig& c) { EXPECT_EQ(c.Port, 3307u); }},
    {"port in hexadecimal", {"MYPORT $CEB"}, R::Applied,
     [](const AppConfig& c) { EXPECT_EQ(c.Port, 3307u); }},
    {"port 0 is wrong", {"MYPORT 3306", "MYPORT 0"}, R::WrongValue,
     [](const AppConfig& c) { EXPECT_EQ(c.Port, 3306u); }},
    {"port beyond 65535 is wrong", {"MYPORT 65536"}, R::WrongValue,
     [](const AppConfig& c) { EXPECT_EQ(c.Port, 0u); }},
    {"port as a name is wrong", {"MYPORT mysql"}, R::WrongValue, nullptr},
    {"port key alone is unknown", {"MYPORT"}, R::Unknown, nullptr},
    {"socket path keeps its case and blanks inside", {"MySocket  /run/My SQL/mysqld.sock "},
     R::Applied, [](const AppConfig& c) { EXPECT_EQ(c.SocketPath, "/run/My SQL/mysqld.sock"); }},
    {"socket key alone is unknown", {"MYSOCKET"}, R::Unknown,
     [](const AppConfig& c) { EXPECT_EQ(c.SocketPath, ""); }},
    {"TLS mode in any case", {"mytls verify_identity ; check the name"}, R::Applied,
     [](const AppConfig& c) { EXPECT_EQ(c.Tls, protocol::TlsMode::VerifyIdentity); }},
    {"TLS disabled", {"MYTLS DISABLED"}, R::Applied,
     [](const AppConfig& c) { EXPECT_EQ(c.Tls, protocol::TlsMode::Disabled); }},
    {"a TLS mode that does not exist is wrong", {"MYTLS REQUIRED", "MYTLS YES"}, R::WrongValue,
     [](const AppConfig& c) { EXPECT_EQ(c.Tls, protocol::TlsMode::Required); }},
    {"a TLS mode cut short is wrong", {"MYTLS VERIFY"}, R::WrongValue,
     [](const AppConfig& c) { EXPECT_EQ(c.Tls, protocol::TlsMode::Preferred); }},
    {"TLS key alone is unknown", {"MYTLS"}, R::Unknown, nullptr},
    {"TLS files keep their case", {"MYTLSCA /etc/My CA.pem", "mytlscert Cert.pem", "MyTlsKey K.pem"},
     R::Applied,
     [](const AppConfig& c) {
       // Setting the TLS file paths leaves the mode at its default, Preferred.
       EXPECT_EQ(c.TlsCa, "/etc/My CA.pem");
       EXPECT_EQ(c.TlsCert, "Cert.pem");
       EXPECT_EQ(c.TlsKey, "K.pem");
       EXPECT_EQ(c.Tls, protocol::TlsMode::Preferred);
     }},
    {"server key file", {"MYSERVERKEY /etc/mysql/public_key.pem"}, R::Applied,
     [](const AppConfig& c) { EXPECT_EQ(c.ServerKey, "/etc/mysql/public_key.pem"); }},
};

// What the connection is given: the TLS settings as they stand, and the
// server's key as a file or a request.
TEST(ConfigSecurity, TheSettingsBecomeTheConnectionsProtection) {
  // A fresh configuration yields Preferred TLS, no key request and an empty key file.
  AppConfig c;
  EXPECT_EQ(SecurityFromConfig(c).Tls, protocol::TlsMode::Preferred);
  EXPECT_FALSE(SecurityFromConfig(c).RequestServerKey);
  EXPECT_EQ(SecurityFromConfig(c).ServerKeyFile, "");
  // These are output buffers that ApplyConfigLine fills on every call; the same pair is reused
  // across calls here.
  std::string cleaned, upper;
  for (const char* line : {"MYTLS VERIFY_CA", "MYTLSCA ca.pem", "MYTLSCERT c.pem", "MYTLSKEY k.pem",
                           "MYSERVERKEY key.pem"}) {
    ASSERT_EQ(ApplyConfigLine(c, line, cleaned, upper), R::Applied) << line;
  }
  protocol::SecurityOptions s = SecurityFromConfig(c);
  EXPECT_EQ(s.Tls, protocol::TlsMode::VerifyCa);
  EXPECT_EQ(s.TlsCa, "ca.pem");
  EXPECT_EQ(s.TlsCert, "c.pem");
  EXPECT_EQ(s.TlsKey, "k.pem");
  EXPECT_EQ(s.ServerKeyFile, "key.pem");
  EXPECT_FALSE(s.RequestServerKey);
  // The word REQUEST, in any case, turns into a request for the server's key and empties
  // ServerKeyFile, although key.pem was set before.
  for (const char* request : {"MYSERVERKEY REQUEST", "MYSERVERKEY request"}) {
    ASSERT_EQ(ApplyConfigLine(c, request, cleaned, upper), R::Applied);
    s = SecurityFromConfig(c);
    EXPECT_TRUE(s.RequestServerKey) << request;
    EXPECT_EQ(s.ServerKeyFile, "") << request;
  }
}

// For each case there is a fresh configuration, and the per-case trace names the failing case.
TEST(ConfigLine, EachLineHasItsEffect) {
  for (const LineCase& tc : kLineCases) {
    SCOPED_TRACE(tc.Name);
    AppConfig c;
    std::string cleaned, upper;
    // The loop overwrites this on the first line; every case has at least one line.
    R last = R::Skipped;
    for (const std::string& line : tc.Lines) last = ApplyConfigLine(c, line, cleaned, upper);
    EXPECT_EQ(last, tc.LastResult);
    if (tc.Check) tc.Check(c);
  }
}

// ApplyConfigLine fills cleaned and upper for Unknown and WrongValue lines too, so the caller can
// quote them in a message.
TEST(ConfigLine, MessagesGetTheLineAsWrittenAndUpperCased) {
  AppConfig c;
  std::string cleaned, upper;
  // Leading blanks and the comment after ';' are stripped; cleaned keeps the letters' case, and
  // upper is the same text upper-cased.
  EXPECT_EQ(ApplyConfigLine(c, "  Foo Bar ; x", cleaned, upper), R::Unknown);
  EXPECT_EQ(cleaned, "Foo Bar");
  EXPECT_EQ(upper, "FOO BAR");
  // A refused value still leaves the upper-cased line in upper.
  EXPECT_EQ(ApplyConfigLine(c, "colorhelp $zz", cleaned, upper), R::WrongValue);
  EXPECT_EQ(upper, "COLORHELP $ZZ");
}

// The accepted forms are decimal or '$' hexadecimal, with one optional leading sign. A minus is
// accepted only for zero ("-0" passes, "-$10" does not). Blanks inside or in front, C-style "0x",
// and values that overflow are all refused.
TEST(ConfigAttribute, AcceptsExactlyZeroTo255) {
  struct Case {
    const char* Text;
    bool Ok;
    int Value;
  };
  const Case cases[] = {
      {"0", true, 0},       {"255", true, 255},  {"00255", true, 255}, {"+31", true, 31},
      {"-0", true, 0},      {"$0", true, 0},     {"$ff", true, 255},   {"$FF", true, 255},
      {"$2f", true, 47},    {"+$10", true, 16},  {"256", false, 0},    {"-1", false, 0},
      {"$100", false, 0},   {"-$10", false, 0},  {"0x2F", false, 0},   {"", false, 0},
      {"+", false, 0},      {"$", false, 0},     {"1 2", false, 0},    {"12a", false, 0},
      {"$g", false, 0},     {"99999999999999999999", false, 0},        {" 1", false, 0},
      {"++1", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // Starting v at 77 makes a successful parse that writes nothing visible; v is compared only
    // for accepted texts.
    std::uint8_t v = 77;
    EXPECT_EQ(ParseAttribute(c.Text, v), c.Ok);
    if (c.Ok) {
      EXPECT_EQ(v, c.Value);
    }
  }
}

// Ports use the same number syntax as attributes, limited to 1 to 65535, so "0" and "-0" are
// refused.
TEST(ConfigPort, AcceptsExactlyOneTo65535) {
  struct Case {
    const char* Text;
    bool Ok;
    std::uint32_t Value;
  };
  const Case cases[] = {
      {"1", true, 1},      {"65535", true, 65535}, {"+3306", true, 3306}, {"$FFFF", true, 65535},
      {"0", false, 0},     {"-0", false, 0},       {"65536", false, 0},   {"-1", false, 0},
      {"", false, 0},      {"33 06", false, 0},    {"0x0CEA", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // With 77 set beforehand, the check below proves that a refused text leaves the output
    // untouched.
    std::uint32_t v = 77;
    EXPECT_EQ(ParsePortValue(c.Text, v), c.Ok);
    EXPECT_EQ(v, c.Ok ? c.Value : 77u);
  }
}

// SplitConfigLines ends lines at LF, drops every CR wherever it stands, and stops at the first
// Ctrl-Z, discarding the rest of the content.
TEST(ConfigFile, LinesEndAtLineFeedsCarriageReturnsVanishCtrlZEnds) {
  struct Case {
    const char* Name;
    std::string Content;
    std::vector<std::string> Lines;
  };
  // "a\n\r" yields a final empty line, because the CR after the last LF starts a line that is
  // empty once the CR is dropped. A Ctrl-Z at a line start, by contrast, adds no empty line.
  const Case cases[] = {
      {"empty file", "", {}},
      {"CR LF endings", "a\r\nb\r\n", {"a", "b"}},
      {"no final line feed", "a\nb", {"a", "b"}},
      {"CR inside a line is dropped", "a\rb\n", {"ab"}},
      {"CR alone at the end", "a\n\r", {"a", ""}},
      {"blank lines count", "a\n\nb\n", {"a", "", "b"}},
      {"Ctrl-Z ends the file", "a\nb\x1a" "c\nd\n", {"a", "b"}},
      {"Ctrl-Z at a line start", "a\n\x1a" "b\n", {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(SplitConfigLines(c.Content), c.Lines);
  }
}

// "MYHOST " takes 7 of the 255 kept characters, so the host value is 255 - 7 = 248 characters
// long. The second line is not affected by the cut of the first.
TEST(ConfigFile, OnlyTheFirst255CharactersOfALineCount) {
  std::string longLine = "MYHOST " + std::string(300, 'h');
  auto lines = SplitConfigLines(longLine + "\nMYUSER u\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 255u);
  AppConfig c;
  std::string cleaned, upper;
  EXPECT_EQ(ApplyConfigLine(c, lines[0], cleaned, upper), R::Applied);
  EXPECT_EQ(c.Host, std::string(248, 'h'));
  EXPECT_EQ(ApplyConfigLine(c, lines[1], cleaned, upper), R::Applied);
  EXPECT_EQ(c.User, "u");
}

// The file is UTF-8: a line keeps its first 255 characters, not bytes, and
// values keep their characters (and any byte that is not UTF-8) as written.
TEST(ConfigFile, Utf8LinesAndValues) {
  // The line is 7 ASCII bytes plus 300 two-byte characters. Cutting at 255 characters keeps 248 of
  // the two-byte ones, which is 7 + 496 = 503 bytes.
  std::string longLine = "MYHOST ";
  for (int i = 0; i < 300; ++i) longLine += "\xc3\xa9";
  auto lines = SplitConfigLines(longLine + "\nMYPASSWORD p\xc3\xa4ssw\xc3\xb6rd ; \xc2\xbb" "comment\xc2\xab\r\nMYUSER m\xfcller\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(platform::CharacterCount(lines[0]), 255u);
  EXPECT_EQ(lines[0].size(), 7u + 248u * 2u) << "never a character cut in two";
  AppConfig c;
  std::string cleaned, upper;
  // The value ends before " ; " and the comment, with its non-ASCII characters, is dropped with
  // it.
  EXPECT_EQ(ApplyConfigLine(c, lines[1], cleaned, upper), R::Applied);
  EXPECT_EQ(c.Password, "p\xc3\xa4ssw\xc3\xb6rd");
  EXPECT_EQ(ApplyConfigLine(c, lines[2], cleaned, upper), R::Applied);
  // The value's bytes are stored unchanged even where they do not form valid UTF-8.
  EXPECT_EQ(c.User, "m\xfcller");
  EXPECT_EQ(ApplyConfigLine(c, "myhost h\xc3\xb6st", cleaned, upper), R::Applied);
  EXPECT_EQ(c.Host, "h\xc3\xb6st");
  // Upper-casing touches only ASCII letters, so the two-byte character in the host passes into
  // upper unchanged.
  EXPECT_EQ(upper, "MYHOST H\xc3\xb6ST") << "only a to z are upper-cased";
}

// A default-constructed AppConfig carries these colour attributes, no privileges, and empty user,
// host and password.
TEST(ConfigFile, DefaultsWhenNothingIsSet) {
  AppConfig c;
  EXPECT_EQ(c.Colors.Normal, 31);
  EXPECT_EQ(c.Colors.NormalHi1, 30);
  EXPECT_EQ(c.Colors.NormalHi2, 26);
  EXPECT_EQ(c.Colors.Invers, 78);
  EXPECT_EQ(c.Colors.Edit, 15);
  EXPECT_EQ(c.Colors.Help, 47);
  EXPECT_EQ(c.Colors.HelpHi, 46);
  EXPECT_EQ(c.Colors.EditWin, 95);
  EXPECT_EQ(c.Colors.EditWinHi, 94);
  EXPECT_EQ(c.Colors.Error, 79);
  EXPECT_EQ(c.Colors.ErrorHi, 78);
  EXPECT_EQ(PrivString(c), "NNNNNNNNNNNNNN");
  EXPECT_TRUE(c.User.empty() && c.Host.empty() && c.Password.empty());
}

}  // namespace
}  // namespace app
