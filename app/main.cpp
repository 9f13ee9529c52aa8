// dov: maintains the accounts of a MySQL-family server from a text console.
#include "app/program.h"
#include "platform/console.h"
#include "session/clsMySQL.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

namespace {

std::string TypeName(const std::exception& e) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
  std::string result = status == 0 && name != nullptr ? name : typeid(e).name();
  std::free(name);
  return result;
}

}  // namespace

int main() {
  try {
    int code = app::MainSequence();
    platform::ExitProgram(code);
  } catch (const clsMySQL::Exception& e) {
    app::ReportFatal(e.ClassName(), e.what());
  } catch (const std::bad_alloc&) {
    app::ReportFatal("EOutOfMemory", "out of memory");
  } catch (const std::exception& e) {
    app::ReportFatal(TypeName(e), e.what());
  } catch (...) {
    app::ReportFatal("Exception", "unknown exception");
  }
}
