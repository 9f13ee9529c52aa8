// Sending statements through the session, and those the server may refuse
// without ending the program: the refusal comes back to the caller, who
// tells the operator.
#pragma once

#include "app/account_sql.h"

#include <optional>
#include <string>
#include <vector>

namespace app {

// The server's answer to a statement it did not carry out.
struct Refusal {
  int Number = 0;    // the server's own error number
  std::string Text;  // its text, as the server sent it (not safe for a terminal)
};

// Sends Lines through Session (assigned to its SQL, then Execute); every
// failure raises as MySQL::Execute does. Precondition: Session is open.
void Send(SqlLines lines);

// Sends Lines through Session. None when the statement was carried out.
// When the server refuses it with an error of its own (a number outside the
// client's 2000 to 2999) for which Accept is true, that refusal comes back;
// every other failure (the connection lost, a statement that cannot be sent,
// another refusal) raises as MySQL::Execute does. Precondition: Session is
// open.
std::optional<Refusal> SendRefusable(SqlLines lines, bool (*accept)(int number));

// True for every number: any refusal of the server comes back.
bool AnyRefusal(int number);

// The message for the operator when the server refused the statement What
// ("GRANT", ...) after the statements Done had been carried out: the
// server's number and text, and on a line of its own which statements
// stay in effect ("Nothing was changed." when none).
std::string RefusalMessage(const std::string& what, const Refusal& refusal,
                           const std::vector<std::string>& done);

// The refusal read from the message of an exception of the session ("MySQL:"
// number, one blank, text, as Execute raises for the server's own errors);
// none for any other message, the client's numbers included.
std::optional<Refusal> RefusalOf(const std::string& message);

}  // namespace app
