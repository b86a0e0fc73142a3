#include "Framework/Code/Common/Containers/UnorderedMap.h"
#include "Framework/Code/Common/Core/Hash.h"

#include <gtest/gtest.h>

#include <string>

namespace qrn {
namespace {

TEST(UnorderedMap, AtThrowsWithItsOwnMessage)
{
    unordered_map<std::string, unsigned, StringRefsHash, StringRefsEqual> map;
    map["one"] = 1;
    EXPECT_EQ(map.at("one"), 1u);
    map.at("one") = 11;
    EXPECT_EQ(map["one"], 11u);
    try
    {
        map.at("two");
        FAIL() << "no exception";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "qrn::unordered_map::at");
    }
    const auto& constMap = map;
    EXPECT_THROW(constMap.at("two"), std::out_of_range);
    EXPECT_EQ(map.size(), 1u); // a failed at() inserts nothing
}

TEST(UnorderedMap, FindValue)
{
    unordered_map<int, std::string> map;
    map.emplace(3, "three");
    ASSERT_NE(map.find_value(3), nullptr);
    EXPECT_EQ(*map.find_value(3), "three");
    EXPECT_EQ(map.find_value(4), nullptr);
    const auto& constMap = map;
    EXPECT_EQ(constMap.find_value(4), nullptr);
}

} // namespace
} // namespace qrn
