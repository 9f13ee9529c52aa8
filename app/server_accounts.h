// What the session's server keeps about accounts, learned once per session
// right after login: how long its Host and User columns are.
#pragma once

namespace app {

// Reads the lengths of the Host and User columns of the server's mysql.user
// from information_schema into Limits (app/field_limits.h); a column the
// server reports no length for keeps its default. A server older than 5.0,
// which has no information_schema, keeps the defaults (the classic table's).
// Precondition: Session is open and database `mysql` current. Server errors
// raise the session's exceptions.
void LearnServerAccounts();

}  // namespace app
