// dov: maintains the accounts of a MySQL-family server from a text console.
#include "app/command_line.h"
#include "app/config_search.h"
#include "app/program.h"
#include "platform/console.h"
#include "session/clsMySQL.h"

#include <cxxabi.h>

#include <cstdio>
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

// The system's folder for dov.cfg, set when building.
#ifndef DOV_SYSTEM_CONFIG_DIR
#define DOV_SYSTEM_CONFIG_DIR "/etc/dov"
#endif

// Writes Text to To and gives Code back, or 1 instead of 0 when the text
// could not be written (a full disk, say).
int Print(std::FILE* to, const std::string& text, int code) {
  bool written = std::fputs(text.c_str(), to) >= 0 && std::fflush(to) == 0;
  return written || code != 0 ? code : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The command line is settled before the terminal is touched: --help and
  // --version need neither a terminal nor a dov.cfg.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  app::CommandLine cl = app::ParseCommandLine(args);
  switch (cl.What) {
    case app::CommandLine::Action::Help:
      return Print(stdout, app::HelpText(DOV_SYSTEM_CONFIG_DIR), 0);
    case app::CommandLine::Action::Version:
      return Print(stdout, app::VersionText(), 0);
    case app::CommandLine::Action::Error:
      return Print(stderr, "dov: " + cl.Error + "\n" + app::UsageText(), app::kExitUsage);
    case app::CommandLine::Action::Run:
      break;
  }
  std::string configFile = cl.ConfigFile.empty()
                               ? app::FindConfigFile(app::PlacesOfThisProgram(DOV_SYSTEM_CONFIG_DIR))
                               : cl.ConfigFile;
  try {
    int code = app::MainSequence(configFile);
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
