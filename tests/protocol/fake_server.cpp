/*
 * Runs the scripted server and builds its payloads. Each Server owns a listening socket and one
 * thread whose Run loop accepts connections one at a time and plays the script on a Peer wrapping
 * the accepted socket. Peer reads and writes packets with a 4-byte header (3-byte little-endian
 * length, then sequence), and hands each packet it reads to a callback that appends it, under the
 * mutex, to the server's list. Received() copies that list out once finished_ has caught up with
 * connections_. Most free functions just build payload strings in little-endian order, and the
 * script steps send them through Peer.
 */
#include "tests/protocol/fake_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace fake {
namespace {

// Bounds every wait for client data, so a script blocked in Read gives up after 10 seconds;
// Received() uses the same figure as its own waiting limit.
constexpr int kReadTimeoutMs = 10000;

// True only when poll reports the socket ready. A closed peer also counts as ready, so the
// following recv returns 0. Returns false on timeout or on a poll error other than EINTR; after
// EINTR the full timeout starts again.
bool WaitReadable(int socket, int timeoutMs) {
  pollfd p{socket, POLLIN, 0};
  for (;;) {
    int rc = ::poll(&p, 1, timeoutMs);
    if (rc < 0 && errno == EINTR) continue;
    return rc > 0;
  }
}

// Writes the low Bytes bytes of Value, least significant first. For example, Le(300, 2) gives 0x2C
// then 0x01, because 300 is 0x012C.
std::string Le(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

}  // namespace

bool Peer::SendRaw(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL makes a send to a client that has closed fail with an error instead of raising
    // SIGPIPE, which would end the whole test process.
    ssize_t n = ::send(socket_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // the client went away; the script goes on regardless
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The result of SendRaw is dropped, so a script that sends after the client left simply carries on
// to its next step.
void Peer::Send(std::uint8_t sequence, const std::string& payload) {
  SendRaw(Frame(sequence, payload));
}

// recv may return fewer bytes than asked for, so the loop advances Data and shrinks Count until
// all bytes are in. Each pass waits at most kReadTimeoutMs.
bool Peer::ReadExactly(char* data, std::size_t count) {
  while (count > 0) {
    if (!WaitReadable(socket_, kReadTimeoutMs)) return false;
    ssize_t n = ::recv(socket_, data, count, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<Packet> Peer::Read() {
  unsigned char header[4];
  if (!ReadExactly(reinterpret_cast<char*>(header), 4)) return std::nullopt;
  // The length is three little-endian bytes. For example, a header of 05 00 00 01 gives a 5-byte
  // payload with sequence 1.
  const std::size_t length = header[0] | header[1] << 8 | header[2] << 16;
  Packet packet;
  packet.Sequence = header[3];
  packet.Payload.resize(length);
  // A zero-length payload needs no second read. Either failed read returns nothing, and the packet
  // is not recorded.
  if (length > 0 && !ReadExactly(packet.Payload.data(), length)) return std::nullopt;
  // Only complete packets reach the callback, which is how the server's Received() list is filled.
  record_(packet);
  return packet;
}

void Peer::WaitForClose() {
  while (Read()) {
  }
}

// Safe to call twice: Run closes every Peer after its script, even if the script already closed
// it. shutdown comes before close so that the client sees the end of the stream at once.
void Peer::Close() {
  if (socket_ < 0) return;
  ::shutdown(socket_, SHUT_RDWR);
  ::close(socket_);
  socket_ = -1;
}

// SO_LINGER with a zero timeout makes close discard unsent data and reset the connection instead
// of ending it normally.
void Peer::Reset() {
  if (socket_ < 0) return;
  linger abort{1, 0};
  ::setsockopt(socket_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  ::close(socket_);
  socket_ = -1;
}

Server::Server(Script script) : script_(std::move(script)) {
  // SOCK_CLOEXEC keeps the listener from leaking into any child process started with exec.
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("fake server: socket failed");
  int on = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port; getsockname below reads the chosen port back into
  // port_.
  address.sin_port = 0;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0) {
    throw std::runtime_error("fake server: cannot listen on the loopback address");
  }
  socklen_t size = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  // The thread starts last, after every member Run reads has been set and after every check that
  // can throw.
  thread_ = std::thread([this] { Run(); });
}

Server::Server(Script script, const std::string& unixPath)
    : script_(std::move(script)), unixPath_(unixPath) {
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("fake server: socket failed");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs room for its terminator, so a path as long as sun_path is refused too.
  if (unixPath.size() >= sizeof address.sun_path) throw std::runtime_error("fake server: path too long");
  std::memcpy(address.sun_path, unixPath.c_str(), unixPath.size() + 1);
  ::unlink(unixPath.c_str());
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0) {
    throw std::runtime_error("fake server: cannot listen on " + unixPath);
  }
  thread_ = std::thread([this] { Run(); });
}

// Run checks stop_ only between connections and every 20 ms while idle, so join can wait for a
// script still running, which may be up to a read timeout per blocked Read.
Server::~Server() {
  stop_ = true;
  thread_.join();
  ::close(listener_);
  if (!unixPath_.empty()) ::unlink(unixPath_.c_str());
}

std::vector<Packet> Server::Received() const {
  // Polls every 5 ms, for at most kReadTimeoutMs in total. This gives the server thread time to
  // record the last packets of scripts that are still running when the test asks.
  for (int waited = 0; finished_ < connections_ && waited < kReadTimeoutMs; waited += 5) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

// Connections are handled strictly one after another on this thread. A second client waits in the
// listen backlog of 16 until the previous script has ended.
void Server::Run() {
  while (!stop_) {
    // The short 20 ms timeout is what lets the loop notice stop_ soon after the destructor sets
    // it.
    if (!WaitReadable(listener_, 20)) continue;
    int s = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (s < 0) continue;
    // Each Peer gets the index of its connection in accept order, starting at 0, and a callback
    // that records into received_ under mutex_.
    Peer peer(s, connections_++, [this](const Packet& p) {
      std::lock_guard<std::mutex> lock(mutex_);
      received_.push_back(p);
    });
    script_(peer);
    peer.Close();
    ++finished_;
  }
}

// Values below 251 fit in one byte. Larger values get a marker byte and then 2, 3 or 8
// little-endian bytes. For example, 300 becomes FC 2C 01.
std::string CodedLength(std::uint64_t value) {
  if (value < 251) return std::string(1, static_cast<char>(value));
  if (value < 0x10000) return "\xFC" + Le(value, 2);
  if (value < 0x1000000) return "\xFD" + Le(value, 3);
  return "\xFE" + Le(value, 8);
}

std::string CodedString(const std::string& text) { return CodedLength(text.size()) + text; }

std::string Greeting(int protocolVersion, const std::string& seed,
                     std::optional<std::uint16_t> capabilities, const std::string& version,
                     std::uint32_t threadId) {
  // Protocol byte, version text and terminator, thread id, seed and terminator, then the
  // capability word only when Capabilities holds a value, which lets a protocol-9 greeting end
  // after the seed.
  std::string g(1, static_cast<char>(protocolVersion));
  g += version;
  g += '\0';
  g += Le(threadId, 4);
  g += seed;
  g += '\0';
  if (capabilities) g += Le(*capabilities, 2);
  return g;
}

std::string Ok(std::uint64_t affectedRows, std::uint64_t insertId, const std::string& info) {
  // The payload starts with a 0 byte, then affected rows and insert id as coded lengths; the info
  // text is added only when it is not empty.
  std::string ok(1, '\0');
  ok += CodedLength(affectedRows);
  ok += CodedLength(insertId);
  if (!info.empty()) ok += CodedString(info);
  return ok;
}

std::string Error(std::uint16_t number, const std::string& text) {
  // Error number in two little-endian bytes, with the text right behind it and no terminator.
  return "\xFF" + Le(number, 2) + text;
}

std::string OldError(const std::string& text) { return "\xFF" + text; }

std::string ResultHeader(std::uint64_t columns) { return CodedLength(columns); }

std::string Field(const std::string& table, const std::string& name, std::uint32_t width,
                  std::uint8_t type, std::uint16_t flags, std::uint8_t decimals, bool longFlags) {
  std::string f = CodedString(table) + CodedString(name);
  // Each attribute is itself a coded string: the width in 3 bytes, the type in 1, then the flags
  // in 2 bytes (or 1 when LongFlags is false) together with the decimals byte.
  f += CodedString(Le(width, 3));
  f += CodedString(std::string(1, static_cast<char>(type)));
  if (longFlags) {
    f += CodedString(Le(flags, 2) + std::string(1, static_cast<char>(decimals)));
  } else {
    f += CodedString(std::string(1, static_cast<char>(flags)) +
                     std::string(1, static_cast<char>(decimals)));
  }
  return f;
}

std::string Row(const std::vector<std::optional<std::string>>& values) {
  std::string r;
  // An absent value is written as the single byte 0xFB; any other value as a coded string.
  for (const auto& v : values) r += v ? CodedString(*v) : std::string("\xFB");
  return r;
}

std::string RowOfLength(std::size_t length) {
  // Tries each possible size of the length prefix until the row comes out exactly Length bytes
  // long. For 300, prefix 1 gives 299 characters plus a 3-byte prefix, 302 bytes in all, so prefix
  // 3 is tried next: 297 characters plus 3 bytes makes exactly 300.
  for (std::size_t prefix : {1, 3, 4, 9}) {
    const std::string row = Row({std::string(length - prefix, 'v')});
    if (row.size() == length) return row;
  }
  return "";
}

std::string End() { return std::string("\xFE"); }

std::string Frame(std::uint8_t sequence, const std::string& payload) {
  // A 3-byte little-endian payload length, the sequence byte, then the payload.
  return Le(payload.size(), 3) + static_cast<char>(sequence) + payload;
}

std::string Greeting41(const std::string& nonce, std::uint32_t capabilities,
                       const std::string& method, std::uint8_t charset, std::uint16_t status,
                       const std::string& version, std::uint32_t threadId) {
  std::string g(1, '\x0A');
  g += version;
  g += '\0';
  g += Le(threadId, 4);
  // Only the first 8 bytes of the nonce go in front of the capability words. The byte after the
  // status holds the nonce length plus 1; for the default 20-byte nonce that is 21.
  g += nonce.substr(0, 8);
  g += '\0';
  g += Le(capabilities & 0xFFFF, 2);
  g += static_cast<char>(charset);
  g += Le(status, 2);
  g += Le(capabilities >> 16, 2);
  g += static_cast<char>(nonce.size() + 1);
  g += std::string(10, '\0');
  // With bit 0x8000 set, the rest of the nonce (12 bytes by default) follows with its terminator,
  // and the field is padded with zeros to at least 13 bytes.
  if ((capabilities & 0x8000) != 0) {
    std::string rest = nonce.size() > 8 ? nonce.substr(8) : "";
    rest += '\0';
    while (rest.size() < 13) rest += '\0';
    g += rest;
  }
  // The method name is written only when bit 19 is set and a name was given.
  if ((capabilities & (1u << 19)) != 0 && !method.empty()) {
    g += method;
    g += '\0';
  }
  return g;
}

std::string Ok41(std::uint64_t affectedRows, std::uint64_t insertId, std::uint16_t status,
                 std::uint16_t warnings, const std::string& info, char marker) {
  // The marker byte is normally 0. SendResult41 passes 0xFE when the result ends with an OK packet
  // instead of an EOF packet.
  std::string ok(1, marker);
  ok += CodedLength(affectedRows);
  ok += CodedLength(insertId);
  ok += Le(status, 2);
  ok += Le(warnings, 2);
  if (!info.empty()) ok += CodedString(info);
  return ok;
}

std::string Error41(std::uint16_t number, const std::string& sqlState, const std::string& text) {
  // The '#' marker comes right after the error number, then the SQL state and the text.
  return "\xFF" + Le(number, 2) + "#" + sqlState + text;
}

std::string Eof41(std::uint16_t warnings, std::uint16_t status) {
  return "\xFE" + Le(warnings, 2) + Le(status, 2);
}

std::string ColumnDefinition41(const std::string& table, const std::string& name,
                               std::uint16_t charset, std::uint32_t width, std::uint8_t type,
                               std::uint16_t flags, std::uint8_t decimals) {
  std::string d = CodedString("def") + CodedString("db") + CodedString(table) +
                  CodedString(table + "_org") + CodedString(name) + CodedString(name + "_org");
  // 0x0C is the length of the fixed part that follows: charset 2, width 4, type 1, flags 2,
  // decimals 1 and filler 2 bytes, 12 in all.
  d += '\x0C';
  d += Le(charset, 2);
  d += Le(width, 4);
  d += static_cast<char>(type);
  d += Le(flags, 2);
  d += static_cast<char>(decimals);
  d += std::string(2, '\0');
  return d;
}

void SendResult41(Peer& peer, const std::vector<std::string>& names,
                  const std::vector<std::vector<std::optional<std::string>>>& rows,
                  bool deprecateEof, std::uint16_t status) {
  // Numbering starts at 1 because the client's command was packet 0.
  std::uint8_t seq = 1;
  peer.Send(seq++, ResultHeader(names.size()));
  for (const std::string& name : names) peer.Send(seq++, ColumnDefinition41("t", name));
  if (!deprecateEof) peer.Send(seq++, Eof41(0, status));
  for (const auto& row : rows) peer.Send(seq++, Row(row));
  peer.Send(seq++, deprecateEof ? Ok41(0, 0, status, 0, "", '\xFE') : Eof41(0, status));
}

// Returns a record with Ok false, and whatever fields were filled so far, as soon as the payload
// is too short or a terminator is missing. Ok becomes true only when the parse consumes every
// byte.
HandshakeResponse41 ParseHandshakeResponse41(const std::string& p) {
  HandshakeResponse41 r;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(p[i]); };
  auto le = [&](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(byte(at + i)) << (8 * i);
    return v;
  };
  // The fixed part is 32 bytes: capabilities 4, largest packet 4, charset 1, reserved 23.
  if (p.size() < 32) return r;
  r.Capabilities = le(0, 4);
  r.MaxPacket = le(4, 4);
  r.Charset = byte(8);
  r.Reserved = p.substr(9, 23);
  std::size_t at = 32;
  std::size_t zero = p.find('\0', at);
  if (zero == std::string::npos) return r;
  r.User = p.substr(at, zero - at);
  at = zero + 1;
  // With bit 21 or bit 0x8000 set, the auth data has a length prefix; otherwise it runs up to a
  // terminator. Only with bit 21 can a 0xFC byte announce a 2-byte length.
  if ((r.Capabilities & (1u << 21)) != 0 || (r.Capabilities & 0x8000) != 0) {
    if (at >= p.size()) return r;
    std::size_t length = byte(at++);
    if ((r.Capabilities & (1u << 21)) != 0 && length == 0xFC) {
      length = le(at, 2);
      at += 2;
    }
    if (at + length > p.size()) return r;
    r.AuthData = p.substr(at, length);
    at += length;
  } else {
    zero = p.find('\0', at);
    if (zero == std::string::npos) return r;
    r.AuthData = p.substr(at, zero - at);
    at = zero + 1;
  }
  if ((r.Capabilities & (1u << 19)) != 0) {
    zero = p.find('\0', at);
    if (zero == std::string::npos) return r;
    r.Method = p.substr(at, zero - at);
    at = zero + 1;
  }
  r.Ok = at == p.size();
  return r;
}

// Answers the SET NAMES statement with OK, then the sql_mode question with a one-row result.
// Returns false if the client left before either statement arrived.
bool AnswerSessionSetUp(Peer& peer, const std::optional<std::string>& sqlMode) {
  if (!ReplyTo(peer, Ok()) || !peer.Read()) return false;
  SendResult(peer, {"@@sql_mode"}, {{sqlMode}});
  return true;
}

bool AnswerSessionSetUp41(Peer& peer, const Packet& handshakeResponse,
                          const std::optional<std::string>& sqlMode, std::uint16_t status) {
  // Bit 24 in the client's handshake response decides whether the result ends with EOF packets or
  // with an OK packet.
  const bool deprecateEof =
      (ParseHandshakeResponse41(handshakeResponse.Payload).Capabilities & (1u << 24)) != 0;
  if (!ReplyTo(peer, Ok41(0, 0, status)) || !peer.Read()) return false;
  SendResult41(peer, {"@@sql_mode"}, {{sqlMode}}, deprecateEof, status);
  return true;
}

std::optional<Packet> AcceptLogin41(Peer& peer, const std::string& greeting, SetUp setUp) {
  peer.Send(0, greeting);
  std::optional<Packet> response = peer.Read();
  if (!response) return response;
  // The OK goes out as packet 2, after the greeting (0) and the client's response (1). The
  // response is returned even when answering the set-up fails.
  peer.Send(2, Ok41());
  if (setUp == SetUp::Answer) AnswerSessionSetUp41(peer, *response);
  return response;
}

void AcceptLogin(Peer& peer, int protocolVersion) {
  peer.Send(0, Greeting(protocolVersion));
  // Replies only if the client actually sent its login packet.
  if (peer.Read()) peer.Send(2, Ok());
}

std::optional<Packet> ReplyTo(Peer& peer, const std::string& payload) {
  std::optional<Packet> command = peer.Read();
  if (command) peer.Send(1, payload);
  return command;
}

void SendResult(Peer& peer, const std::vector<std::string>& names,
                const std::vector<std::vector<std::optional<std::string>>>& rows) {
  std::uint8_t seq = 1;
  peer.Send(seq++, ResultHeader(names.size()));
  for (const std::string& name : names) peer.Send(seq++, Field("t", name));
  peer.Send(seq++, End());
  for (const auto& row : rows) peer.Send(seq++, Row(row));
  peer.Send(seq++, End());
}

std::vector<std::string> Statements(const Server& server) {
  std::vector<std::string> out;
  for (const Packet& p : server.Received()) {
    // Keeps only packets whose first byte is 0x03 and drops that command byte, leaving the
    // statement text.
    if (!p.Payload.empty() && p.Payload[0] == '\x03') out.push_back(p.Payload.substr(1));
  }
  return out;
}

}  // namespace fake
