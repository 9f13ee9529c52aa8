// Statements the server refuses: the refusal read from the session's
// exception, and sending a statement whose refusal comes back instead of
// ending the program.
#include "app/refusal.h"

#include "tests/app/edit_test_support.h"

namespace app {
namespace {

TEST(RefusalOf, OnlyTheServersOwnErrorsAreRefusals) {
  const struct {
    std::string Message;
    int Number;  // 0: no refusal
    std::string Text;
  } cases[] = {
      {"MySQL:1227 Access denied; you need the GRANT OPTION privilege", 1227,
       "Access denied; you need the GRANT OPTION privilege"},
      {"MySQL:1819 ", 1819, ""},
      {"MySQL:3009 text", 3009, "text"},
      {"MySQL:1064 two  blanks kept", 1064, "two  blanks kept"},
      // The client's own numbers: the connection, the protocol, memory.
      {"MySQL:2013:Lost connection to MySQL server during query", 0, ""},
      {"MySQL:2006 MySQL server has gone away", 0, ""},
      {"MySQL:2059 Authentication plugin cannot be loaded", 0, ""},
      {"MySQL:0 ", 0, ""},
      // What Execute raises before anything is sent, and odd forms.
      {"statement not sent: it holds a NUL byte", 0, ""},
      {"MySQL: 1227 x", 0, ""},
      {"MySQL:1227", 0, ""},
      {"MySQL:12x7 x", 0, ""},
      {"MySQL:1234567890 x", 0, ""},
      {"", 0, ""},
  };
  for (const auto& c : cases) {
    const std::optional<Refusal> r = RefusalOf(c.Message);
    if (c.Number == 0) {
      EXPECT_FALSE(r) << c.Message;
      continue;
    }
    ASSERT_TRUE(r) << c.Message;
    EXPECT_EQ(r->Number, c.Number) << c.Message;
    EXPECT_EQ(r->Text, c.Text) << c.Message;
  }
}

class SendRefusableTest : public edittest::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    OpenLegacy();
  }
};

bool OnlyNoSuchTable(int number) { return number == 1146; }

TEST_F(SendRefusableTest, AnAcceptedRefusalComesBackAndTheSessionGoesOn) {
  EXPECT_FALSE(SendRefusable({"select 1"}, AnyRefusal));
  Session->GetData();
  const std::optional<Refusal> r = SendRefusable({"select * from no_such_table"}, OnlyNoSuchTable);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Number, 1146);
  EXPECT_EQ(r->Text, "Table 'mysql.no_such_table' doesn't exist");
  EXPECT_EQ(clsMySQL::Rows(*Session, "select 2"), "2\n");
}

TEST_F(SendRefusableTest, OtherFailuresRaiseAsBefore) {
  EXPECT_THROW(SendRefusable({"select * from no_such_table"}, [](int) { return false; }),
               clsMySQL::EMySQL);
  // A statement that cannot be sent is no refusal of the server.
  EXPECT_THROW(SendRefusable({std::string("select '\0'", 10)}, AnyRefusal), clsMySQL::EMySQL);
  EXPECT_EQ(clsMySQL::Rows(*Session, "select 3"), "3\n");
}

}  // namespace
}  // namespace app
