// A scripted stand-in for the database server, for what a real server will
// not send: it runs in the test process (a thread and a loopback or Unix
// socket listener) and plays a script against each connection it accepts.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fake {

// One packet as it travelled: sequence number and payload.
struct Packet {
  std::uint8_t Sequence = 0;
  std::string Payload;
};

// The server's side of one accepted connection, handed to the script.
class Peer {
 public:
  Peer(int socket, int index, std::function<void(const Packet&)> record)
      : socket_(socket), index_(index), record_(std::move(record)) {}

  // Which connection this is: 0 for the first one accepted.
  int Index() const { return index_; }

  // Sends a packet: the payload framed with its length and Sequence.
  void Send(std::uint8_t sequence, const std::string& payload);
  // Sends bytes as they stand (for broken framing); false when the client
  // went away first.
  bool SendRaw(const std::string& bytes);
  // Reads the client's next packet (recorded for Received()); none when the
  // client closed the connection or sent nothing for 10 seconds.
  std::optional<Packet> Read();
  // Reads (and records) packets until the client closes its side, or sends
  // nothing for 10 seconds.
  void WaitForClose();
  // Closes the connection at once.
  void Close();
  // Aborts the connection: the client's next send finds it reset.
  void Reset();

 private:
  bool ReadExactly(char* data, std::size_t count);

  int socket_;
  int index_;
  std::function<void(const Packet&)> record_;
};

// Listens until destroyed; every connection is played by Script (with its
// Peer) on the server's thread, then closed.
class Server {
 public:
  using Script = std::function<void(Peer&)>;

  // Listens on 127.0.0.1 at a free port.
  explicit Server(Script script);
  // Listens on a Unix socket at UnixPath.
  Server(Script script, const std::string& unixPath);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int Port() const { return port_; }
  // Connections accepted so far.
  int Connections() const { return connections_.load(); }
  // Every packet the client sent, in order, over all connections; first
  // waits (up to 10 seconds) until the scripts of all connections accepted
  // so far have ended.
  std::vector<Packet> Received() const;

 private:
  void Run();

  Script script_;
  int listener_ = -1;
  int port_ = 0;
  std::string unixPath_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> finished_{0};
  mutable std::mutex mutex_;
  std::vector<Packet> received_;
  std::thread thread_;
};

// Payload builders (protocol 10 unless named otherwise).
std::string CodedLength(std::uint64_t value);
std::string CodedString(const std::string& text);
// Greeting: protocol byte, version text, thread id, seed and terminator,
// then the capability word unless Capabilities is none.
std::string Greeting(int protocolVersion = 10, const std::string& seed = "ABCDefgh",
                     std::optional<std::uint16_t> capabilities = 0x0004,
                     const std::string& version = "3.23.58-fake", std::uint32_t threadId = 42);
std::string Ok(std::uint64_t affectedRows = 0, std::uint64_t insertId = 0,
               const std::string& info = "");
std::string Error(std::uint16_t number, const std::string& text);
// A protocol-9 error packet: the text right behind 0xFF.
std::string OldError(const std::string& text);
std::string ResultHeader(std::uint64_t columns);
// A column description; LongFlags selects the 2-byte flag word.
std::string Field(const std::string& table, const std::string& name, std::uint32_t width = 10,
                  std::uint8_t type = 254, std::uint16_t flags = 0, std::uint8_t decimals = 0,
                  bool longFlags = true);
std::string Row(const std::vector<std::optional<std::string>>& values);
// A row of one text column whose payload has exactly Length bytes (at least
// 2), the text's length in front.
std::string RowOfLength(std::size_t length);
std::string End();
// A whole packet on the wire.
std::string Frame(std::uint8_t sequence, const std::string& payload);

// The 4.1 protocol.
// Capability bits of a 4.1 greeting.
constexpr std::uint32_t kCaps41 = 0x0001 | 0x0004 | 0x0008 | 0x0200 | 0x2000 | 0x8000 |
                                  (1u << 19) | (1u << 21) | (1u << 24);
// A greeting of the 4.1 protocol: the first 8 bytes of Nonce as the seed,
// the rest (usually 12) behind the reserved bytes with a terminator, then
// the method's name (none when Method is empty).
std::string Greeting41(const std::string& nonce = "ABCDefghijklMNOPqrst",
                       std::uint32_t capabilities = kCaps41,
                       const std::string& method = "mysql_native_password",
                       std::uint8_t charset = 8, std::uint16_t status = 2,
                       const std::string& version = "10.11.99-MariaDB-fake",
                       std::uint32_t threadId = 77);
std::string Ok41(std::uint64_t affectedRows = 0, std::uint64_t insertId = 0,
                 std::uint16_t status = 2, std::uint16_t warnings = 0,
                 const std::string& info = "", char marker = '\0');
std::string Error41(std::uint16_t number, const std::string& sqlState, const std::string& text);
std::string Eof41(std::uint16_t warnings = 0, std::uint16_t status = 2);
std::string ColumnDefinition41(const std::string& table, const std::string& name,
                               std::uint16_t charset = 33, std::uint32_t width = 180,
                               std::uint8_t type = 253, std::uint16_t flags = 0,
                               std::uint8_t decimals = 0);
// A whole result of the 4.1 protocol, numbered from 1: header, definitions,
// then (without DeprecateEof) an EOF, rows, and an EOF, both with Status,
// or (with DeprecateEof) no EOF behind the definitions and an OK packet
// with Status and the marker 0xFE at the end.
void SendResult41(Peer& peer, const std::vector<std::string>& names,
                  const std::vector<std::vector<std::optional<std::string>>>& rows,
                  bool deprecateEof, std::uint16_t status = 2);

// The client's handshake response of the 4.1 protocol, taken apart (for
// the capabilities it announces: long method data, secure connection).
struct HandshakeResponse41 {
  bool Ok = false;  // it had the form
  std::uint32_t Capabilities = 0;
  std::uint32_t MaxPacket = 0;
  std::uint8_t Charset = 0;
  std::string Reserved;  // the 23 bytes
  std::string User;
  std::string AuthData;
  std::string Method;  // empty when none was sent
};
HandshakeResponse41 ParseHandshakeResponse41(const std::string& payload);

// Every login of a server of 4.1 or newer is followed by the session's
// set-up, kSetUpStatements statements: "SET NAMES ..." and "SELECT
// @@sql_mode". AnswerSessionSetUp(41) answer them as such a server does:
// SET NAMES with an OK packet, the question with a one-row result of
// SqlMode (NULL when none). False when the client went away first.
constexpr int kSetUpStatements = 2;
// In the classic protocol.
bool AnswerSessionSetUp(Peer& peer, const std::optional<std::string>& sqlMode = "");
// In the 4.1 protocol, every reply with Status: the result closed with EOF
// packets, or with an OK packet when HandshakeResponse (the client's first
// packet) announced DEPRECATE_EOF.
bool AnswerSessionSetUp41(Peer& peer, const Packet& handshakeResponse,
                          const std::optional<std::string>& sqlMode = "", std::uint16_t status = 2);

// Whether a script step answers the session's set-up behind the login, or
// leaves it to the script.
enum class SetUp { Answer, Leave };

// Greets with Greeting (a 4.1 one by default), reads the handshake
// response, accepts it (OK, sequence 2), answers the session's set-up
// unless told to leave it, and returns the response.
std::optional<Packet> AcceptLogin41(Peer& peer, const std::string& greeting = Greeting41(),
                                    SetUp setUp = SetUp::Answer);

// Script steps: greets and accepts any login (greeting 0, reply 2).
void AcceptLogin(Peer& peer, int protocolVersion = 10);
// Reads one command and answers it with Payload as packet 1.
std::optional<Packet> ReplyTo(Peer& peer, const std::string& payload);
// Sends a whole result: header, descriptions, end, rows, end, numbered from 1.
void SendResult(Peer& peer, const std::vector<std::string>& names,
                const std::vector<std::vector<std::optional<std::string>>>& rows);

// The statements (COM_QUERY) the client sent, in order, over all
// connections (waits as Server::Received does).
std::vector<std::string> Statements(const Server& server);

}  // namespace fake
