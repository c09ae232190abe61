// The value-type case-insensitive set (last spelling stays) under both rules, the older set (first
// spelling stays) and the case-insensitive evictable cache.
#include "Common/Collections/CaseInsensitiveSet.h"
#include "Common/Collections/OVCaseInsensitiveCache.h"
#include "Common/Collections/OVCaseInsensitiveSet.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

// The two spellings look alike but differ in bytes. The accented letter occurs twice, so a rule
// that normalized only the first occurrence would still keep them apart.
const std::string kPrecomposed = "r\xC3\xA9sum\xC3\xA9";   // résumé
const std::string kDecomposed = "re\xCC\x81sume\xCC\x81";  // e + combining acute, twice

TEST(CaseInsensitiveSet, LastInsertedSpellingStays)
{
    CaseInsensitiveSet set;
    set.insert("Report");
    set.insert("REPORT");
    EXPECT_THAT(set.allObjects(), ElementsAre("REPORT"));
    EXPECT_TRUE(set.contains("report"));
    EXPECT_EQ(set.description(), "{\"report\": \"REPORT\"}");
    EXPECT_TRUE(set.remove("rePort"));
    EXPECT_TRUE(set.isEmpty());
}

TEST(CaseInsensitiveSet, RuleDecidesWhetherCanonicallyEquivalentTextsMeet)
{
    // Neither spelling contains an upper-case letter, so the count depends on the treatment of
    // composition alone.
    CaseInsensitiveSet foundation{kPrecomposed, kDecomposed};
    EXPECT_EQ(foundation.count(), 2u);

    CanonicalCaseInsensitiveSet canonical{kPrecomposed, kDecomposed};
    ASSERT_EQ(canonical.count(), 1u);
    // The lookup is upper case and precomposed, yet the answer is the decomposed text: it was
    // inserted last, and the set returns the stored spelling rather than the one asked for.
    EXPECT_EQ(*canonical.member("R\xC3\x89SUM\xC3\x89"), kDecomposed);
    EXPECT_TRUE(canonical.remove("RE\xCC\x81SUME\xCC\x81"));

    CanonicalCaseInsensitiveSet sharpS{"stra\xC3\x9F" "e", "STRASSE"};
    EXPECT_EQ(sharpS.count(), 2u);
}

TEST(OVCaseInsensitiveSet, FirstAddedSpellingStays)
{
    // "REPORT" meets "Report" and is ignored, leaving two entries. This is the opposite of
    // CaseInsensitiveSet, where the later spelling would replace the earlier one.
    auto set = OVCaseInsensitiveSet::setWithArray({"Report", "REPORT", "Plan"});
    EXPECT_EQ(set.count(), 2u);
    EXPECT_THAT(set.allObjects(), UnorderedElementsAre("Report", "Plan"));
    set.addObject("PLAN");
    EXPECT_THAT(set.allObjects(), UnorderedElementsAre("Report", "Plan"));
    set.removeObject("REPORT");
    set.removeObject("plan");
    EXPECT_EQ(set.count(), 0u);
}

TEST(OVCaseInsensitiveSet, CopiesAreIndependent)
{
    auto set = OVCaseInsensitiveSet::setWithArray({"a"});
    auto frozen = set.copy();
    auto copy = set.mutableCopy();
    copy.addObject("b");
    // Removing "a" from the source through another spelling must not reach either copy, just as
    // the "b" added to the copy must not reach the source.
    set.removeObject("A");
    EXPECT_TRUE(frozen->containsObject("a"));
    EXPECT_TRUE(copy.containsObject("A"));
    EXPECT_FALSE(set.containsObject("b"));
}

TEST(OVCaseInsensitiveCache, FindsAnySpellingAndMayDiscardEntries)
{
    // With a limit of 2, the third store pushes one entry out. The photo was read before "/b" and
    // "/c" were stored, so it is the oldest by use and goes.
    OVCaseInsensitiveCache<int> cache(2);
    cache.setObject(std::make_shared<int>(1), "/Photos/A.jpg");
    EXPECT_EQ(*cache.objectForKey("/photos/a.JPG"), 1);
    cache.setObject(std::make_shared<int>(2), "/b");
    cache.setObject(std::make_shared<int>(3), "/c");
    // The least recently used entry went beyond the limit: a miss is a normal answer.
    EXPECT_EQ(cache.objectForKey("/PHOTOS/A.JPG"), nullptr);
    EXPECT_EQ(*cache.objectForKey("/B"), 2);
    cache.removeObjectForKey("/C");
    EXPECT_EQ(cache.objectForKey("/c"), nullptr);
    cache.removeAllObjects();
    EXPECT_EQ(cache.count(), 0u);
}

TEST(OVCaseInsensitiveCache, SharedBetweenThreadsWithoutALockOfTheCaller)
{
    OVCaseInsensitiveCache<int> cache(64);
    std::atomic<int> hits{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The cache and the counter are shared by reference, which is sound because the threads
        // are joined before either goes out of scope. The thread number is copied, since the loop
        // changes it.
        threads.emplace_back([&cache, &hits, t] {
            for (int i = 0; i < 500; ++i) {
                // One hundred keys compete for 64 places, so entries are evicted while other
                // threads read and store. Thread 0 looks up the key it has just stored and the
                // others look 1 to 3 keys ahead, so hits are expected but their number is not
                // fixed.
                const auto key = "/Folder/" + std::to_string(i % 100);
                cache.setObject(std::make_shared<int>(i), key);
                if (auto object = cache.objectForKey("/FOLDER/" + std::to_string((i + t) % 100)))
                    hits.fetch_add(1);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_LE(cache.count(), 64u);
    EXPECT_GT(hits.load(), 0);
}

}  // namespace
