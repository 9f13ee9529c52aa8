/*
 * Turns the session's exceptions into refusals the caller reports. RefusalOf reads "MySQL:", a
 * number and one blank, then the text; SendRefusable sends, catches the session's exception and
 * gives back only a refusal that RefusalOf reads and Accept takes. RefusalMessage makes the
 * operator's text from it.
 */
#include "app/refusal.h"

#include "app/program.h"
#include "session/clsMySQL.h"

namespace app {

bool AnyRefusal(int) { return true; }

std::optional<Refusal> RefusalOf(const std::string& message) {
  constexpr std::string_view kPrefix = "MySQL:";
  if (message.compare(0, kPrefix.size(), kPrefix) != 0) return std::nullopt;
  std::size_t at = kPrefix.size();
  long number = 0;
  const std::size_t firstDigit = at;
  // At most 9 digits, so the number fits an int; a longer run leaves a digit where the blank must
  // be and is rejected. "MySQL:1045 Access denied" gives 1045 and "Access denied".
  while (at < message.size() && message[at] >= '0' && message[at] <= '9' && at - firstDigit < 9) {
    number = number * 10 + (message[at] - '0');
    ++at;
  }
  // The server's own errors have a blank after the number; the client's
  // numbers 2000 to 2014 a colon.
  if (at == firstDigit || at >= message.size() || message[at] != ' ') return std::nullopt;
  if (number == 0 || (number >= 2000 && number <= 2999)) return std::nullopt;
  return Refusal{static_cast<int>(number), message.substr(at + 1)};
}

std::string RefusalMessage(const std::string& what, const Refusal& refusal,
                           const std::vector<std::string>& done) {
  std::string message = "The server refused " + what + " with error " +
                        std::to_string(refusal.Number) + ": " + refusal.Text + "\n";
  if (done.empty()) return message + "Nothing was changed.";
  message += "Already carried out:";
  // Done {"CREATE USER", "GRANT"} gives "Already carried out: CREATE USER, GRANT."
  for (std::size_t i = 0; i < done.size(); ++i) message += (i == 0 ? " " : ", ") + done[i];
  return message + ".";
}

void Send(SqlLines lines) {
  Session->SQL = std::move(lines);
  Session->Execute();
}

std::optional<Refusal> SendRefusable(SqlLines lines, bool (*accept)(int number)) {
  try {
    Send(std::move(lines));
  } catch (const clsMySQL::EMySQL& e) {
    std::optional<Refusal> refusal = RefusalOf(e.Message());
    // The bare throw passes the original exception on unchanged.
    if (!refusal || !accept(refusal->Number)) throw;
    return refusal;
  }
  return std::nullopt;
}

}  // namespace app
