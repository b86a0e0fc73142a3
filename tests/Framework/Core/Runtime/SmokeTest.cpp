/*
 * Checks one short path through each of several core pieces in a single test: interning, events,
 * object pools, the map's missing-key exception and the release assertion. The steps share no
 * data.
 */
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/ObjectPool.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Containers/UnorderedMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace qrn {
namespace {

TEST(Smoke, InternEventPool)
{
    auto a = mapped_const_string_ref::Intern("Name");
    std::string buf = "Names";
    // Only four bytes of "Names" are passed, so the range reads "Name" with no terminator behind
    // it.
    auto b = mapped_const_string_ref::InternRange(buf.data(), 4);
    EXPECT_EQ(a.c_str(), b.c_str());

    Event<int> ev;
    std::vector<int> calls;
    auto c1 = ev.Connect([&](int v) { calls.push_back(v); });
    auto c2 = ev.Connect([&](int v) { calls.push_back(v * 10); });
    ev.Raise(3);
    // The handler connected last runs first: c2 adds 30, then c1 adds 3.
    EXPECT_EQ(calls, (std::vector<int>{30, 3}));

    struct P : PooledObjectThreadSafe
    {
        int x[5];
    };
    P* p = new P;
    EXPECT_NE(PooledObjectThreadSafe::FindPool(sizeof(P)), nullptr);
    delete p;
    ReleaseObjectPools();

    unordered_map<std::string, int> m;
    EXPECT_THROW(m.at("x"), std::out_of_range);
    EXPECT_THROW(ThrowAssertReleaseError("boom"), AssertReleaseError);
}

} // namespace
} // namespace qrn
