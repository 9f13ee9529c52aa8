// Where dov.cfg is looked for without -c, and which one is found.
#include "app/config_search.h"

#include "tests/support/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

namespace app {
namespace {

TEST(ConfigSearch, PlacesInTheirOrder) {
  const struct {
    const char* Name;
    std::optional<std::string> Xdg, Home;
    std::vector<std::string> Files;
  } cases[] = {
      {"XDG_CONFIG_HOME set", "/x/conf", "/home/op",
       {"/opt/dov/bin/dov.cfg", "/x/conf/dov/dov.cfg", "/etc/dov/dov.cfg"}},
      {"XDG_CONFIG_HOME with a slash", "/x/conf/", "/home/op",
       {"/opt/dov/bin/dov.cfg", "/x/conf/dov/dov.cfg", "/etc/dov/dov.cfg"}},
      {"no XDG_CONFIG_HOME", std::nullopt, "/home/op",
       {"/opt/dov/bin/dov.cfg", "/home/op/.config/dov/dov.cfg", "/etc/dov/dov.cfg"}},
      {"empty XDG_CONFIG_HOME", "", "/home/op",
       {"/opt/dov/bin/dov.cfg", "/home/op/.config/dov/dov.cfg", "/etc/dov/dov.cfg"}},
      {"relative XDG_CONFIG_HOME is ignored", "conf", "/home/op",
       {"/opt/dov/bin/dov.cfg", "/home/op/.config/dov/dov.cfg", "/etc/dov/dov.cfg"}},
      {"neither", std::nullopt, std::nullopt, {"/opt/dov/bin/dov.cfg", "/etc/dov/dov.cfg"}},
      {"empty HOME", std::nullopt, "", {"/opt/dov/bin/dov.cfg", "/etc/dov/dov.cfg"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ConfigPlaces places{"/opt/dov/bin/", c.Xdg, c.Home, "/etc/dov"};
    EXPECT_EQ(ConfigCandidates(places), c.Files);
  }
  // The program's own folder unknown: the current folder.
  ConfigPlaces unknown{"", std::nullopt, std::nullopt, "/etc/dov"};
  EXPECT_EQ(ConfigCandidates(unknown).front(), "dov.cfg");
}

// The first place that has a dov.cfg wins, also when it cannot be read or
// is a folder (the reader then says why it cannot open it); with none, the
// place beside the program is named.
TEST(ConfigSearch, TheFirstThatIsThereIsFound) {
  testsupport::TempDir dir;
  const std::string d = dir.Path();
  for (const char* f : {"/bin", "/xdg", "/xdg/dov", "/etc", "/home", "/home/.config", "/home/.config/dov"}) {
    ASSERT_EQ(mkdir((d + f).c_str(), 0755), 0) << f;
  }
  ConfigPlaces places{d + "/bin/", d + "/xdg", d + "/home", d + "/etc"};
  ConfigPlaces noXdg{d + "/bin/", std::nullopt, d + "/home", d + "/etc"};
  EXPECT_EQ(FindConfigFile(places), d + "/bin/dov.cfg") << "none: the place beside the program";
  dir.WriteFile("etc/dov.cfg", "");
  EXPECT_EQ(FindConfigFile(places), d + "/etc/dov.cfg");
  dir.WriteFile("home/.config/dov/dov.cfg", "");
  EXPECT_EQ(FindConfigFile(places), d + "/etc/dov.cfg") << "XDG_CONFIG_HOME set: ~/.config not looked at";
  EXPECT_EQ(FindConfigFile(noXdg), d + "/home/.config/dov/dov.cfg");
  ASSERT_EQ(mkdir((d + "/xdg/dov/dov.cfg").c_str(), 0755), 0);
  EXPECT_EQ(FindConfigFile(places), d + "/xdg/dov/dov.cfg") << "a folder in the file's place is found";
  chmod(dir.WriteFile("bin/dov.cfg", "").c_str(), 0);
  EXPECT_EQ(FindConfigFile(places), d + "/bin/dov.cfg") << "a file that cannot be read is found";
}

}  // namespace
}  // namespace app
