// The evictable cache drops the least recently used entry beyond its limit.
#include "Common/Cache/EvictableCache.h"

#include <memory>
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

namespace {

// A value whose destruction reads the cache that held it, as an owner's clean-up may do.
struct ReadsCacheOnDestruction {
    EvictableCache<std::string, std::shared_ptr<ReadsCacheOnDestruction>>* cache = nullptr;
    int* countsSeen = nullptr;
    ~ReadsCacheOnDestruction()
    {
        if (cache)
            *countsSeen += static_cast<int>(cache->count()) + 1;
    }
};

TEST(EvictableCache, DestroysDroppedValuesOutsideItsLock)
{
    EvictableCache<std::string, std::shared_ptr<ReadsCacheOnDestruction>> cache(1);
    int countsSeen = 0;
    auto make = [&] {
        auto value = std::make_shared<ReadsCacheOnDestruction>();
        value->cache = &cache;
        value->countsSeen = &countsSeen;
        return value;
    };
    cache.setObject("a", make());
    cache.setObject("a", make());  // replaced
    cache.setObject("b", make());  // evicts a
    cache.removeObject("b");
    cache.setObject("c", make());
    cache.removeAllObjects();
    EXPECT_EQ(countsSeen, 4 + 2);  // four destructions, which saw counts 1, 1, 0, 0
}

}  // namespace
