// The exception family: which class each error number raises.
#include "session/exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

namespace clsMySQL {
namespace {

// Numbers 2000 to 2014 each map to a class, 2001 and 2004 to the same one; any other number,
// below, above, a server number or negative, falls back to EMySQL.
TEST(ErrorClass, EachClientNumberRaisesItsClass) {
  const struct {
    int Number;
    const char* Class;
  } cases[] = {
      {2000, "EMySQL"},        {2001, "ESocketCreate"}, {2002, "ELocalConnect"},
      {2003, "EHostConnect"},  {2004, "ESocketCreate"}, {2005, "EUnknownhost"},
      {2006, "EServerGone"},   {2007, "EProtocol"},     {2008, "EOutOfMemory"},
      {2009, "EBadHostInfo"},  {2010, "ELocalhost"},    {2011, "ERemotehost"},
      {2012, "EHandshake"},    {2013, "EServerLost"},   {2014, "EOutOfSync"},
      {0, "EMySQL"},           {1999, "EMySQL"},        {2015, "EMySQL"},
      {1045, "EMySQL"},        {-1, "EMySQL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Number);
    try {
      RaiseForNumber(c.Number, "text");
      // FAIL() is fatal and returns from the test, so the first number that raises nothing ends
      // the loop.
      FAIL() << "nothing raised";
    } catch (const Exception& e) {
      // The text passed in must come back unchanged as what().
      EXPECT_STREQ(e.ClassName(), c.Class);
      EXPECT_STREQ(e.what(), "text");
    }
  }
}

// Each EXPECT_THROW passes if the raised class is the named one or derives from it.
TEST(ErrorClass, FamilyTreeLetsCallersCatchByKind) {
  EXPECT_THROW(RaiseForNumber(2006, "x"), EConnection);
  EXPECT_THROW(RaiseForNumber(2013, "x"), EServerLost);
  EXPECT_THROW(RaiseForNumber(2014, "x"), EProtocol);
  EXPECT_THROW(RaiseForNumber(2012, "x"), EProtocol);
  EXPECT_THROW(RaiseForNumber(2008, "x"), EMySQL);
  EXPECT_THROW(RaiseForNumber(1064, "x"), Exception);
  // 2001 and 2004 share one class; 2006 is not a protocol failure.
  try {
    RaiseForNumber(2004, "x");
  } catch (const Exception& e) {
    // typeid on a polymorphic reference gives the dynamic type, so only the exact class passes.
    EXPECT_EQ(typeid(e), typeid(ESocketCreate));
  }
  try {
    RaiseForNumber(2006, "x");
  } catch (const EProtocol&) {
    ADD_FAILURE() << "2006 caught as a protocol failure";
  } catch (const EConnection&) {
  }
  // The server's own numbers are plain EMySQL, never a child class.
  try {
    RaiseForNumber(1146, "x");
  } catch (const Exception& e) {
    EXPECT_EQ(typeid(e), typeid(EMySQL));
  }
}

}  // namespace
}  // namespace clsMySQL
