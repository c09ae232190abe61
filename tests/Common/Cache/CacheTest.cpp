// Simple and path-keyed caches with the time-based expiration policy, driven by a manual clock.
#include "Common/Cache/DKCacheLRUPolicy.h"
#include "Common/Cache/DKCacheTimeBasedExpirationPolicy.h"
#include "Common/Cache/DKPathsBasedCache.h"
#include "Common/Cache/DKSimpleCache.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using Policy = DKCacheTimeBasedExpirationPolicy<std::string>;

// A clock that moves only when a test sets it, so expiry can be checked at exact times without
// sleeping. The function from source() captures this object, so the clock must outlive any policy
// that uses it. The tests declare it first for that reason.
class ManualClock {
public:
    Policy::Now source()
    {
        // Times are given in fractional seconds such as 9.9, so they need an explicit cast to the
        // clock's own duration.
        return [this] { return Policy::Clock::time_point(std::chrono::duration_cast<Policy::Clock::duration>(
                            std::chrono::duration<double>(m_seconds.load()))); };
    }
    void set(double seconds) { m_seconds = seconds; }

private:
    std::atomic<double> m_seconds{0};
};

std::shared_ptr<std::string> text(const char* value) { return std::make_shared<std::string>(value); }

struct ExpiryCase {
    const char* name;
    Policy::ResetOnAccess reset;
    std::vector<std::pair<double, bool>> reads;  // time of a read, whether it answers the object
    // GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
    // raw bytes.
    friend void PrintTo(const ExpiryCase& expiry, std::ostream* out) { *out << expiry.name; }
};

class TimeBasedExpiry : public testing::TestWithParam<ExpiryCase> {};

// One table, run through both caches: they must answer alike on every read.
TEST_P(TimeBasedExpiry, AnswersWithinTheWindowOnly)
{
    ManualClock clock;
    // Each cache gets its own policy because both hold the same object and stamps belong to
    // objects. With one shared policy, a read through the first cache could restamp the object
    // before the second is asked.
    auto simplePolicy = Policy::policyWithExpireTime(10s, GetParam().reset, clock.source());
    auto pathPolicy = Policy::policyWithExpireTime(10s, GetParam().reset, clock.source());
    DKSimpleCache<std::string> simple;
    simple.setPolicy(simplePolicy);
    DKPathsBasedCache<std::string> paths;
    paths.setPolicy(pathPolicy);
    auto object = text("listing");
    simple.setObject(object, "key");
    paths.setObject(object, "/Docs/Listing");
    for (const auto& [time, answered] : GetParam().reads) {
        clock.set(time);
        SCOPED_TRACE(time);
        EXPECT_EQ(simple.objectForKey("key") != nullptr, answered);
        // Read with other casing than it was stored under, since this cache ignores case in paths.
        EXPECT_EQ(paths.objectForKey("/docs/LISTING") != nullptr, answered);
    }
}

// Both objects are stored at time 0 with a window of 10 seconds. Without reset, 9.9 is inside and
// exactly 10.0 is already outside. With reset, the read at 9 restamps, so 18 is only 9 seconds
// later and answers again. The next read at 28 is a full 10 seconds after that and is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, TimeBasedExpiry,
    testing::Values(ExpiryCase{"WithoutReset", Policy::ResetOnAccess::no, {{9.9, true}, {10.0, false}}},
                    ExpiryCase{"ResetOnAccess", Policy::ResetOnAccess::yes, {{9, true}, {18, true}, {28, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DKSimpleCache, ExpiredObjectStaysStoredButIsNotAnswered)
{
    ManualClock clock;
    DKSimpleCache<std::string> cache;
    cache.setPolicy(Policy::policyWithExpireTime(10s, Policy::ResetOnAccess::no, clock.source()));
    cache.setObject(text("a"), "Key");
    EXPECT_EQ(cache.objectForKey("key"), nullptr);  // keys compare exactly
    clock.set(10);
    // The policy is consulted here as well, while count() below reports what is stored, expired or
    // not.
    EXPECT_FALSE(cache.containsObjectForKey("Key"));
    EXPECT_EQ(cache.count(), 1u);
    // With the policy off the entry is answered again, which proves that expiry hid it without
    // removing it.
    cache.disablePolicy();
    EXPECT_EQ(*cache.objectForKey("Key"), "a");
}

TEST(DKSimpleCache, RefusedStoreKeepsTheEarlierEntry)
{
    DKSimpleCache<std::string> cache;
    cache.setObject(text("first"), "k");
    // The policy is set after "first" is stored, so only the second store is subject to its
    // refusal.
    cache.setPolicy(std::make_shared<DKCacheLRUPolicy<std::string>>());
    cache.setObject(text("second"), "k");
    // Switched off before reading, so the result shows what is stored and not what the policy lets
    // through.
    cache.disablePolicy();
    EXPECT_EQ(*cache.objectForKey("k"), "first");
}

TEST(DKSimpleCache, StampIsSharedByAnObjectStoredUnderTwoKeys)
{
    ManualClock clock;
    auto policy = Policy::policyWithExpireTime(10s, Policy::ResetOnAccess::no, clock.source());
    DKSimpleCache<std::string> cache;
    cache.setPolicy(policy);
    auto object = text("shared");
    cache.setObject(object, "a");
    clock.set(8);
    cache.setObject(object, "b");  // restamps the object, so "a" lives on too
    clock.set(12);
    // At 12 the object is 4 seconds past its new stamp from time 8. Under the first stamp it would
    // have expired at 10.
    EXPECT_NE(cache.objectForKey("a"), nullptr);
    clock.set(18);
    // 18 is exactly 10 seconds after the restamp, so the window has closed for "a" too.
    EXPECT_EQ(cache.objectForKey("a"), nullptr);
}

TEST(DKCacheTimeBasedExpirationPolicy, NeverKeepsObjectsAliveAndSweepsTheirStamps)
{
    auto policy = Policy::policyWithExpireTime(10s, Policy::ResetOnAccess::no);
    std::weak_ptr<std::string> watched;
    for (int i = 0; i < 1000; ++i) {
        auto object = std::make_shared<std::string>(std::to_string(i));
        if (i == 0)
            watched = object;
        // The policy is used without a cache, so the loop variable is the only owner and each
        // object dies at the end of its pass.
        EXPECT_TRUE(policy->canStoreObject(object, "k"));
    }
    EXPECT_TRUE(watched.expired());
    // 1000 objects were stamped, so a count below 200 shows that stamps of dead objects are swept
    // along the way.
    EXPECT_LT(policy->stampCount(), 200u);
    // An object without a stamp is refused, however new it is.
    EXPECT_FALSE(policy->validateObject(std::make_shared<std::string>("never stored"), "k"));
}

TEST(DKSimpleCache, StoresAndReadsFromManyThreadsUnderOneLock)
{
    DKSimpleCache<std::string> cache;
    // An hour is far longer than the test runs, so expiry can't affect the count.
    cache.setPolicy(Policy::policyWithExpireTime(3600s, Policy::ResetOnAccess::yes));
    std::vector<std::thread> threads;
    std::atomic<int> answered{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                cache.setObject(std::make_shared<std::string>("v"), "k" + std::to_string(i % 20));
                // Reads a key seven places ahead, which may not be stored yet during the first
                // passes. By i = 13 a thread reads "k0", which it stored itself at i = 0, so some
                // reads are bound to answer.
                if (cache.objectForKey("k" + std::to_string((i + 7) % 20)))
                    answered.fetch_add(1);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_GT(answered.load(), 0);
}

TEST(DKPathsBasedCache, CachesOnlyAbsolutePathsWithoutRegardToCase)
{
    DKPathsBasedCache<std::string> cache;
    // A relative or empty path is ignored without an error, so the caller learns of it only when
    // the read finds nothing.
    cache.setObject(text("rel"), "docs/a");
    cache.setObject(text("empty"), "");
    EXPECT_EQ(cache.objectForKey("docs/a"), nullptr);
    EXPECT_EQ(cache.objectForKey(""), nullptr);
    cache.setObject(text("ab"), "/A/b");
    EXPECT_EQ(*cache.objectForKey("/a/B"), "ab");
    // A trailing slash makes it a different path.
    EXPECT_EQ(cache.objectForKey("/a/b/"), nullptr);
    cache.setObject(text("root"), "/");
    EXPECT_EQ(*cache.objectForKey("/"), "root");
}

TEST(DKPathsBasedCache, RemovingAPathRemovesEverythingBelowIt)
{
    DKPathsBasedCache<std::string> cache;
    cache.setObject(text("a"), "/a");
    cache.setObject(text("ab"), "/a/b");
    cache.setObject(text("c"), "/c");
    cache.removeObjectForKey("/A");
    EXPECT_EQ(cache.objectForKey("/a"), nullptr);
    EXPECT_EQ(cache.objectForKey("/a/b"), nullptr);
    EXPECT_EQ(*cache.objectForKey("/c"), "c");
    // The removed branch can be built again from a path below it.
    cache.setObject(text("ab2"), "/a/b");
    EXPECT_EQ(*cache.objectForKey("/a/b"), "ab2");
    cache.removeAllObjects();
    EXPECT_EQ(cache.objectForKey("/c"), nullptr);
}

TEST(DKPathsBasedCache, ObjectRefusedOnReadIsClearedFromItsLevel)
{
    ManualClock clock;
    DKPathsBasedCache<std::string> cache;
    cache.setPolicy(Policy::policyWithExpireTime(5s, Policy::ResetOnAccess::no, clock.source()));
    std::weak_ptr<std::string> watched;
    {
        // The inner scope drops the test's own reference, leaving the cache as the only owner.
        auto object = text("events");
        watched = object;
        cache.setObject(object, "/x");
    }
    clock.set(5);
    EXPECT_EQ(cache.objectForKey("/x"), nullptr);
    cache.disablePolicy();
    // In the simple cache an expired entry comes back once the policy is off. Here the refused
    // read has already cleared it, and the expired weak pointer confirms that the object was
    // released.
    EXPECT_EQ(cache.objectForKey("/x"), nullptr);
    EXPECT_TRUE(watched.expired());
}

}  // namespace
