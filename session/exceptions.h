// The exceptions of the database session. Every failure of the server or of
// the connection becomes one of these; the class tells the kind of failure,
// the message carries the error number and text.
#pragma once

#include <exception>
#include <string>

namespace clsMySQL {

// The general exception: a class name and a message.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : Exception("Exception", std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  // The class's name, for the report of an exception nobody caught.
  const char* ClassName() const noexcept { return className_; }
  const std::string& Message() const noexcept { return message_; }

 protected:
  Exception(const char* className, std::string message)
      : className_(className), message_(std::move(message)) {}

 private:
  const char* className_;
  std::string message_;
};

// One class per kind; none adds anything but its name.
#define DOV_EXCEPTION_CLASS(Name, Base)                                   \
  class Name : public Base {                                              \
   public:                                                                \
    explicit Name(std::string message) : Base(#Name, std::move(message)) {} \
                                                                          \
   protected:                                                             \
    Name(const char* className, std::string message)                      \
        : Base(className, std::move(message)) {}                          \
  };

DOV_EXCEPTION_CLASS(EMySQL, Exception)
DOV_EXCEPTION_CLASS(EOutOfMemory, EMySQL)
DOV_EXCEPTION_CLASS(EConnection, EMySQL)
DOV_EXCEPTION_CLASS(ESocketCreate, EConnection)
DOV_EXCEPTION_CLASS(ELocalConnect, EConnection)
DOV_EXCEPTION_CLASS(EHostConnect, EConnection)
DOV_EXCEPTION_CLASS(EServerGone, EConnection)
DOV_EXCEPTION_CLASS(EServerLost, EConnection)
DOV_EXCEPTION_CLASS(EBadHostInfo, EConnection)
DOV_EXCEPTION_CLASS(ELocalhost, EConnection)
DOV_EXCEPTION_CLASS(ERemotehost, EConnection)
DOV_EXCEPTION_CLASS(EUnknownhost, EConnection)
DOV_EXCEPTION_CLASS(EProtocol, EMySQL)
DOV_EXCEPTION_CLASS(EHandshake, EProtocol)
DOV_EXCEPTION_CLASS(EOutOfSync, EProtocol)

#undef DOV_EXCEPTION_CLASS

// Throws an exception of the class that belongs to a client error number.
using Raiser = void (*)(const std::string& message);

// The class for each client error number 2000 to 2014, indexed from 2000.
extern const Raiser ErrorClassTable[15];

// Throws the exception for error number Number with the already formatted
// Message: the table's class for 2000 to 2014, EMySQL for every other number.
[[noreturn]] void RaiseForNumber(int number, const std::string& message);

}  // namespace clsMySQL
