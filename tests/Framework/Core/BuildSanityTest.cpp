#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <boost/format.hpp>

// The toolchain and the core dependencies link together.
TEST(BuildSanity, DependenciesLink)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<a b=\"1\"/>"));
    EXPECT_EQ(doc.child("a").attribute("b").as_int(), 1);
    EXPECT_EQ((boost::format("%1%-%2%") % 1 % "x").str(), "1-x");
}
