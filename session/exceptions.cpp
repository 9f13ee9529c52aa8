/*
 * Maps client error numbers to exception classes and throws them. ErrorClassTable holds one
 * throwing function for each number from 2000 to 2014, and RaiseForNumber indexes it by the number
 * minus 2000.
 */
#include "session/exceptions.h"

namespace clsMySQL {
namespace {

template <class E>
void Raise(const std::string& message) {
  throw E(message);
}

}  // namespace

const Raiser ErrorClassTable[15] = {
    Raise<EMySQL>,        // 2000
    Raise<ESocketCreate>, // 2001
    Raise<ELocalConnect>, // 2002
    Raise<EHostConnect>,  // 2003
    Raise<ESocketCreate>, // 2004
    Raise<EUnknownhost>,  // 2005
    Raise<EServerGone>,   // 2006
    Raise<EProtocol>,     // 2007
    Raise<EOutOfMemory>,  // 2008
    Raise<EBadHostInfo>,  // 2009
    Raise<ELocalhost>,    // 2010
    Raise<ERemotehost>,   // 2011
    Raise<EHandshake>,    // 2012
    Raise<EServerLost>,   // 2013
    Raise<EOutOfSync>,    // 2014
};

void RaiseForNumber(int number, const std::string& message) {
  // Every table entry throws, so the final throw runs only for numbers outside the range; 2004,
  // for example, reaches entry 4, ESocketCreate.
  if (number >= 2000 && number <= 2014) ErrorClassTable[number - 2000](message);
  throw EMySQL(message);
}

}  // namespace clsMySQL
