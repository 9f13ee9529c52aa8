#include "protocol/tls_stream.h"

#include "platform/socket.h"
#include "protocol/byte_stream.h"
#include "protocol/connection.h"
#include "protocol/errors.h"
#include "protocol/security_options.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <climits>
#include <string>

namespace protocol {
namespace {

// One TLS session: the library's object and the socket under it, with the
// socket error of the last transfer that failed (for the retry rule above).
struct TlsState {
  SSL* Ssl = nullptr;
  platform::SocketHandle Socket = platform::kNoSocket;
  int LastCode = 0;
};

TlsState& StateOf(NetBuffer& net) { return *static_cast<TlsState*>(net.StreamState); }

// The library's reads and writes of the socket: through the platform's
// calls; an interrupted call is made again, "would block" (only while input
// is drained) asks the library to try again later.
template <typename Call>
int Transfer(BIO* bio, bool reading, Call call) {
  TlsState* state = static_cast<TlsState*>(BIO_get_data(bio));
  BIO_clear_retry_flags(bio);
  for (;;) {
    const long done = call(state->Socket);
    if (done >= 0) {
      state->LastCode = 0;
      return static_cast<int>(done);
    }
    const int code = platform::LastSocketError();
    if (platform::IsInterruptedCall(code)) continue;
    state->LastCode = code;
    if (platform::IsWouldBlock(code) || platform::IsInProgress(code)) {
      if (reading) {
        BIO_set_retry_read(bio);
      } else {
        BIO_set_retry_write(bio);
      }
    }
    return -1;
  }
}

int BioRead(BIO* bio, char* data, int count) {
  return Transfer(bio, true, [&](platform::SocketHandle socket) {
    return platform::ReceiveSome(socket, data, static_cast<std::size_t>(count));
  });
}

int BioWrite(BIO* bio, const char* data, int count) {
  return Transfer(bio, false, [&](platform::SocketHandle socket) {
    return platform::SendSome(socket, data, static_cast<std::size_t>(count));
  });
}

long BioControl(BIO*, int command, long, void*) {
  // Writes go straight to the socket: there is never anything to flush.
  return command == BIO_CTRL_FLUSH ? 1 : 0;
}

const BIO_METHOD* SocketBioMethod() {
  static BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "dov socket");
    if (m != nullptr) {
      BIO_meth_set_read(m, BioRead);
      BIO_meth_set_write(m, BioWrite);
      BIO_meth_set_ctrl(m, BioControl);
    }
    return m;
  }();
  return method;
}

// One SSL_read_ex or SSL_write_ex (Call) of at most Count bytes, its outcome
// told as the byte stream tells it: the count, 0 at the end of the session
// (or of the stream under it), or -1 with the socket's error code for the
// retry rule (none for broken or forged records, which no retry mends).
template <typename Call>
long TlsTransfer(NetBuffer& net, std::size_t count, int& code, Call call) {
  TlsState& state = StateOf(net);
  if (count > INT_MAX) count = INT_MAX;
  ERR_clear_error();
  std::size_t done = 0;
  const int result = call(state.Ssl, count, done);
  code = 0;
  if (result == 1) return static_cast<long>(done);
  switch (SSL_get_error(state.Ssl, result)) {
    case SSL_ERROR_ZERO_RETURN:
      return 0;  // the server closed the session
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
      code = state.LastCode;  // the socket would block
      return -1;
    case SSL_ERROR_SYSCALL:
      // No socket error: the stream ended without the session's end.
      if (state.LastCode == 0) return 0;
      code = state.LastCode;
      return -1;
    default:
      return -1;
  }
}

long TlsReceive(NetBuffer& net, void* data, std::size_t count, int& code) {
  return TlsTransfer(net, count, code, [data](SSL* ssl, std::size_t n, std::size_t& done) {
    return SSL_read_ex(ssl, data, n, &done);
  });
}

long TlsSend(NetBuffer& net, const void* data, std::size_t count, int& code) {
  return TlsTransfer(net, count, code, [data](SSL* ssl, std::size_t n, std::size_t& done) {
    return SSL_write_ex(ssl, data, n, &done);
  });
}

void FreeState(TlsState* state) {
  SSL_free(state->Ssl);  // frees the BIO too
  delete state;
}

void TlsEnd(NetBuffer& net) {
  TlsState* state = &StateOf(net);
  // Tell the server the session ends (once, without waiting for its answer);
  // a session that already failed sends nothing.
  ERR_clear_error();
  (void)SSL_shutdown(state->Ssl);
  FreeState(state);
}

const ByteStream kTlsStream = {TlsReceive, TlsSend, TlsEnd};

// Why the library refused, in its own words.
std::string LibraryReason(const char* fallback) {
  const unsigned long error = ERR_peek_last_error();
  const char* reason = error != 0 ? ERR_reason_error_string(error) : nullptr;
  return reason != nullptr ? reason : fallback;
}

bool Refuse(ClientConnection* c, const std::string& reason) {
  SetClientError(c, kSslConnectionError);
  AppendErrorDetail(c->Net, reason);
  return false;
}

int NoPassphrase(char*, int, int, void*) { return 0; }

// The context of one session: protocol versions, how the server is checked,
// the client's certificate. None with Reason when a file cannot be used.
SSL_CTX* NewContext(const SecurityOptions& options, std::string& reason) {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (context == nullptr) {
    reason = LibraryReason("cannot set up TLS");
    return nullptr;
  }
  // A key file with a passphrase would ask for it on the terminal.
  SSL_CTX_set_default_passwd_cb(context, NoPassphrase);
  bool ok = SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) == 1;
  // A server that drops the connection without ending the session is
  // read like one that ends it.
  SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
  if (ok && (options.Tls == TlsMode::VerifyCa || options.Tls == TlsMode::VerifyIdentity)) {
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    if (!options.TlsCa.empty()) {
      ok = SSL_CTX_load_verify_locations(context, options.TlsCa.c_str(), nullptr) == 1;
      if (!ok) reason = "cannot use the CA file '" + options.TlsCa + "': " + LibraryReason("unusable");
    } else {
      ok = SSL_CTX_set_default_verify_paths(context) == 1;
      if (!ok) reason = "cannot use the system's CA store: " + LibraryReason("unusable");
    }
  } else {
    SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
  }
  if (ok && !options.TlsCert.empty()) {
    const std::string& keyFile = options.TlsKey.empty() ? options.TlsCert : options.TlsKey;
    if (SSL_CTX_use_certificate_chain_file(context, options.TlsCert.c_str()) != 1) {
      ok = false;
      reason = "cannot use the certificate file '" + options.TlsCert + "': " +
               LibraryReason("unusable");
    } else if (SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
      // Also when the key is not the certificate's.
      ok = false;
      reason = "cannot use the key file '" + keyFile + "': " + LibraryReason("unusable");
    }
  }
  if (!ok) {
    if (reason.empty()) reason = LibraryReason("cannot set up TLS");
    SSL_CTX_free(context);
    return nullptr;
  }
  return context;
}

// Makes VerifyIdentity check HostName: as an address when it is one written
// in the usual form, else as a name (no partial wildcards).
bool SetIdentity(SSL* ssl, const char* hostName) {
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  // Takes only an IPv4 address of four numbers, or an IPv6 address.
  if (X509_VERIFY_PARAM_set1_ip_asc(param, hostName) == 1) return true;
  return X509_VERIFY_PARAM_set1_host(param, hostName, 0) == 1;
}

}  // namespace

bool StartTls(ClientConnection* connection, const SecurityOptions& options, const char* hostName) {
  ClientConnection* c = connection;
  NetBuffer& net = c->Net;
  if (net.ReadStart != net.ReadEnd) {
    return Refuse(c, "the server sent more than its greeting before the TLS handshake");
  }
  static const bool started = OPENSSL_init_ssl(0, nullptr) == 1;
  const BIO_METHOD* method = SocketBioMethod();
  if (!started || method == nullptr) return Refuse(c, LibraryReason("cannot set up TLS"));

  ERR_clear_error();
  std::string reason;
  SSL_CTX* context = NewContext(options, reason);
  if (context == nullptr) return Refuse(c, reason);
  SSL* ssl = SSL_new(context);
  SSL_CTX_free(context);  // the session holds it from here
  BIO* bio = ssl != nullptr ? BIO_new(method) : nullptr;
  if (bio == nullptr) {
    SSL_free(ssl);
    return Refuse(c, LibraryReason("cannot set up TLS"));
  }
  TlsState* state = new TlsState;
  state->Ssl = ssl;
  state->Socket = net.Socket;
  BIO_set_data(bio, state);
  BIO_set_init(bio, 1);
  SSL_set_bio(ssl, bio, bio);
  if (options.Tls == TlsMode::VerifyIdentity && !SetIdentity(ssl, hostName)) {
    FreeState(state);
    return Refuse(c, "cannot check the host name '" + std::string(hostName) + "'");
  }

  const int result = SSL_connect(ssl);
  if (result != 1) {
    const long verified = SSL_get_verify_result(ssl);
    if (verified != X509_V_OK) {
      reason = std::string("certificate verify failed (") + X509_verify_cert_error_string(verified) + ")";
    } else if (ERR_peek_last_error() != 0) {
      reason = LibraryReason("TLS handshake failed");
    } else {
      reason = "the server ended the connection during the TLS handshake";
    }
    FreeState(state);
    return Refuse(c, reason);
  }
  net.Stream = &kTlsStream;
  net.StreamState = state;
  return true;
}

void SetTlsNotOffered(ClientConnection* connection) {
  (void)Refuse(connection, "SSL is required but the server doesn't support it");
}

bool UsesTls(const NetBuffer& net) { return net.Stream == &kTlsStream; }

}  // namespace protocol
