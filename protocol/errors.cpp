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
static_assert(sizeof kTexts / sizeof kTexts[0] == kLastClientError - kFirstClientError + 1);

constexpr const char kPluginText[] = "Authentication plugin '%s' cannot be loaded";
constexpr const char kSslText[] = "SSL connection error";
constexpr const char kInsecureText[] = "Authentication requires secure connection";

// Sets the number of a new error; its text follows.
void Record(NetBuffer& net, std::int32_t number) {
  net.LastErrno = number;
  net.SqlState[0] = '\0';
}

void StoreText(NetBuffer& net, const char* text, std::size_t length) {
  if (length > static_cast<std::size_t>(kMaxErrorText)) length = kMaxErrorText;
  std::memcpy(net.LastError, text, length);
  net.LastError[length] = '\0';
}

}  // namespace

const char* ClientErrorText(std::int32_t number) {
  if (number == kAuthPluginCannotLoad) return kPluginText;
  if (number == kSslConnectionError) return kSslText;
  if (number == kAuthRequiresSecureConnection) return kInsecureText;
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

void SetClientError(NetBuffer& net, std::int32_t number, const char* name, std::size_t length) {
  Record(net, number);
  const int shown = length < sizeof net.LastError ? static_cast<int>(length)
                                                  : static_cast<int>(sizeof net.LastError);
  std::snprintf(net.LastError, sizeof net.LastError, "Authentication plugin '%.*s' cannot be loaded",
                shown, name);
}

void AppendErrorDetail(NetBuffer& net, std::string_view detail) {
  std::string text = net.LastError;
  text += ": ";
  text += detail;
  StoreText(net, text.data(), text.size());
}

void SetServerError(NetBuffer& net, std::int32_t number, const char* text, std::size_t length) {
  Record(net, number);
  StoreText(net, text, ::strnlen(text, length));
}

void ClearError(NetBuffer& net) {
  Record(net, 0);
  net.LastError[0] = '\0';
}

}  // namespace protocol
