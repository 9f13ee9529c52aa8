/*
 * Records client and server errors into a NetBuffer's LastErrno, LastError and SqlState. Every
 * setter first calls Record, which stores the number and empties the SQL state, and then writes
 * the text. The text comes either from the fixed tables through StoreText or through snprintf for
 * the formats that need a host, a code or versions.
 */
#include "protocol/errors.h"

#include "protocol/connection.h"
#include "protocol/net_buffer.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace protocol {
namespace {

// Indexed by number - 2000. The texts are exact, including the two blanks
// after the semicolon of 2014.
constexpr const char* kTexts[] = {
    "Unknown MySQL error",
    "Can't create UNIX socket",
    "Can't connect to local MySQL server",
    "Can't connect to MySQL server on %s (%d)",
    "Can't create IP socket",
    "Unknown MySQL Server Host (%s) (%d)",
    "MySQL server has gone away",
    "Protocol mismatch. Server Version = %d Client Version = %d",
    "MySQL client got out of memory",
    "Wrong host info",
    "Localhost via UNIX socket",
    "%s via TCP/IP",
    "Error in server handshake",
    "Lost connection to MySQL server during query",
    "Commands out of sync;  You can't run this command now",
};
// Ties the table to the range: 2000..2014 is 15 texts, so a number added without its text fails to
// compile.
static_assert(sizeof kTexts / sizeof kTexts[0] == kLastClientError - kFirstClientError + 1);

// The numbers beyond the classic range.
struct LaterText {
  std::int32_t Number;
  const char* Text;
};
constexpr LaterText kLaterTexts[] = {
    {kSslConnectionError, "SSL connection error"},
    {kAuthPluginCannotLoad, "Authentication plugin '%s' cannot be loaded"},
    {kAuthRequiresSecureConnection, "Authentication requires secure connection"},
};

// Sets the number of a new error; its text follows.
void Record(NetBuffer& net, std::int32_t number) {
  net.LastErrno = number;
  net.SqlState[0] = '\0';
}

void StoreText(NetBuffer& net, const char* text, std::size_t length) {
  // LastError needs kMaxErrorText + 1 bytes. A 250-byte text keeps its first 199 bytes, and the
  // terminator goes at index 199.
  if (length > static_cast<std::size_t>(kMaxErrorText)) length = kMaxErrorText;
  std::memcpy(net.LastError, text, length);
  net.LastError[length] = '\0';
}

}  // namespace

const char* ClientErrorText(std::int32_t number) {
  // The later numbers are looked up first. Only then is a number outside 2000..2014 mapped to the
  // text of 2000, so 2013 gives kTexts[13] and 1045 gives "Unknown MySQL error".
  for (const LaterText& later : kLaterTexts) {
    if (later.Number == number) return later.Text;
  }
  if (number < kFirstClientError || number > kLastClientError) number = kFirstClientError;
  return kTexts[number - kFirstClientError];
}

void SetClientError(NetBuffer& net, std::int32_t number) {
  Record(net, number);
  const char* text = ClientErrorText(number);
  StoreText(net, text, std::strlen(text));
}

void SetClientError(ClientConnection* connection, std::int32_t number) {
  SetClientError(connection->Net, number);
}

void SetClientError(NetBuffer& net, std::int32_t number, const char* host, int code) {
  Record(net, number);
  // snprintf cuts the text to the field and always terminates it.
  std::snprintf(net.LastError, sizeof net.LastError,
                number == kUnknownHost ? "Unknown MySQL Server Host (%s) (%d)"
                                       : "Can't connect to MySQL server on %s (%d)",
                host != nullptr ? host : "", code);
}

void SetClientError(NetBuffer& net, std::int32_t number, int serverVersion, int clientVersion) {
  Record(net, number);
  std::snprintf(net.LastError, sizeof net.LastError,
                "Protocol mismatch. Server Version = %d Client Version = %d", serverVersion,
                clientVersion);
}

void SetPluginError(NetBuffer& net, const char* name, std::size_t length) {
  Record(net, kAuthPluginCannotLoad);
  const std::string_view format = ClientErrorText(kAuthPluginCannotLoad);
  // Splits the format at its "%s" and puts exactly Length bytes of Name there, so Name need not be
  // terminated. "ed25519" gives "Authentication plugin 'ed25519' cannot be loaded".
  const std::size_t at = format.find("%s");
  std::string text(format.substr(0, at));
  text.append(name, length);
  text += format.substr(at + 2);
  StoreText(net, text.data(), text.size());
}

void AppendErrorDetail(NetBuffer& net, std::string_view detail) {
  // Reads the current text back before appending, so it belongs after a setter. "SSL connection
  // error" with detail "x" becomes "SSL connection error: x".
  std::string text = net.LastError;
  text += ": ";
  text += detail;
  StoreText(net, text.data(), text.size());
}

void SetServerError(NetBuffer& net, std::int32_t number, const char* text, std::size_t length) {
  Record(net, number);
  // strnlen stops at the first zero byte within Length, so a terminated text shorter than Length
  // is not read past its end.
  StoreText(net, text, ::strnlen(text, length));
}

void ClearError(NetBuffer& net) {
  Record(net, 0);
  net.LastError[0] = '\0';
}

}  // namespace protocol
