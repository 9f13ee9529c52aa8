// The client protocol engine: speaks the MySQL client/server protocol
// (version 10, and 9; the 4.1 protocol with its authentication methods when
// the server offers it, else the classic one) over TCP/IP or the local
// socket, with no client library. The one header the session module
// includes.
//
// A set of plain functions on plain records. An operation reports failure by
// its result (-1, none, or a flag) and records an error number and text in
// the connection: Net.LastErrno and Net.LastError (client errors 2000..2014,
// or the server's own). Used by one thread at a time.
//
// Typical use:
//   ClientConnection c{};
//   if (Connect(&c, host, user, password) == nullptr) ... c.Net.LastError ...
//   SelectDb(&c, "mysql");
//   Query(&c, "select * from user");
//   ResultSet* r = StoreResult(&c);
//   while (char** row = FetchRow(r)) ...
//   FreeResult(r);
//   Close(&c);
#pragma once

#include "protocol/block_pool.h"
#include "protocol/capabilities.h"
#include "protocol/commands.h"
#include "protocol/connection.h"
#include "protocol/defaults.h"
#include "protocol/errors.h"
#include "protocol/field_info.h"
#include "protocol/handshake.h"
#include "protocol/net_buffer.h"
#include "protocol/result_set.h"
#include "protocol/scramble.h"
#include "protocol/security_options.h"
#include "protocol/session_setup.h"
#include "protocol/tls_stream.h"
