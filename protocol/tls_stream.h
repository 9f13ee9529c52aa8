// TLS over a connection's socket (OpenSSL): a ByteStream that the packet
// layer reads and writes through once the handshake is done. Its bytes go
// through the platform's socket calls, as the plain socket's do.
#pragma once

namespace protocol {

struct ClientConnection;
struct NetBuffer;
struct SecurityOptions;

// Runs the TLS handshake (TLS 1.2 or newer, OpenSSL's default ciphers) on
// the connection's open socket, as a client of HostName, and makes the
// connection's stream TLS.
//
// Precondition: the SSL request has gone out, and the receive buffer holds
// nothing unread: bytes that arrived in the clear before the handshake must
// never pass for part of the encrypted session (if any are there, the
// handshake is refused).
//
// The server's certificate is checked as Options.Tls says: not at all for
// Preferred and Required; its chain against Options.TlsCa (or the system's
// CA store) for VerifyCa; and also that it names HostName (an IP address is
// matched against the certificate's addresses) for VerifyIdentity.
// Options.TlsCert/TlsKey, when given, are the client's certificate.
//
// False with 2026 "SSL connection error: " and the reason recorded; the
// caller closes the connection.
bool StartTls(ClientConnection* connection, const SecurityOptions& options, const char* hostName);

// Records 2026 for a server that offers no TLS where the settings require
// it: "SSL connection error: SSL is required but the server doesn't support
// it".
void SetTlsNotOffered(ClientConnection* connection);

// True when the connection's bytes travel through TLS.
bool UsesTls(const NetBuffer& net);

}  // namespace protocol
