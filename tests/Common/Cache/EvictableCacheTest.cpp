// The evictable cache drops the least recently used entry beyond its limit.
#include "Common/Cache/EvictableCache.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(EvictableCache, DropsLeastRecentlyUsedBeyondItsLimit)
{
    EvictableCache<std::string, int> cache(3);
    cache.setObject("a", 1);
    cache.setObject("b", 2);
    cache.setObject("c", 3);
    ASSERT_EQ(cache.object("a"), 1);  // a is now the most recently used
    cache.setObject("d", 4);
    EXPECT_FALSE(cache.object("b").has_value());
    EXPECT_EQ(cache.object("a"), 1);
    EXPECT_EQ(cache.object("c"), 3);
    EXPECT_EQ(cache.object("d"), 4);

    cache.setObject("c", 30);  // replacing counts as a use
    cache.setCountLimit(1);
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(cache.object("c"), 30);
    EXPECT_TRUE(cache.removeObject("c"));
    EXPECT_FALSE(cache.removeObject("c"));
}

}  // namespace
