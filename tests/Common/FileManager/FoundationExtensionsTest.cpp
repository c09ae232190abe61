#include <gtest/gtest.h>

#include <set>

#include "Common/FileManager/DKByteCountFormatter.h"
#include "Common/FileManager/PathPredicates.h"
#include "Common/FileManager/PropertyTypes.h"
#include "Common/FileManager/SetExtensions.h"
#include "Common/FileManager/TextExtensions.h"

using Clock = std::chrono::system_clock;

TEST(PathPredicates, PrefixAncestorChildAndEquality)
{
    EXPECT_TRUE(hasPrefixPath("/Private/a/b", std::string("Private")));
    EXPECT_TRUE(hasPrefixPath("/Private/a/b", std::string("/private/")));
    EXPECT_TRUE(hasPrefixPath("/a/b", std::string("/a/b")));
    EXPECT_FALSE(hasPrefixPath("/a/bc", std::string("/a/b")));
    EXPECT_FALSE(hasPrefixPath("/a", std::string("/a/b")));
    EXPECT_FALSE(hasPrefixPath("/a", std::nullopt));

    EXPECT_FALSE(isAncestorOfPath("/a/b", std::string("/a/b")));
    EXPECT_TRUE(isAncestorOfPath("/A", std::string("/a/b")));
    EXPECT_FALSE(isAncestorOfPath("/a", std::nullopt));

    EXPECT_TRUE(isEqualToPath("/A/b/", "/a/B"));
    EXPECT_FALSE(isEqualToPath("/a/b", "/a/b/c"));
    // Case folding is Unicode's, not only ASCII's.
    EXPECT_TRUE(isEqualToPath("/\xC3\x84rger", "/\xC3\xA4RGER"));

    EXPECT_TRUE(isChildOfPath("/a/b", std::string("/A/")));
    EXPECT_TRUE(isChildOfPath("/a", std::string("/")));
    EXPECT_FALSE(isChildOfPath("/a/b/c", std::string("/a")));
    EXPECT_FALSE(isChildOfPath("a", std::string("")));
}

TEST(PathPredicates, Rewrites)
{
    EXPECT_EQ(pathByReplacingPrefixPath("/Volumes/X/a/b", "/Volumes/X/", "/Users/u/Y"), "/Users/u/Y/a/b");
    EXPECT_EQ(pathByReplacingPrefixPath("/Volumes/X", "/Volumes/X/", "/Users/u/Y/"), "/Users/u/Y");
    EXPECT_EQ(pathByReplacingPrefixPath("/Other/a", "/Volumes/X", "/Users/u/Y"), "/Other/a");
    EXPECT_EQ(removingTrailingSlash("/a//"), "/a/");
    EXPECT_EQ(removingTrailingSlash(""), "");
    EXPECT_EQ(removingTrailingSlash("/"), "");
    EXPECT_EQ(removingTrailingSlash("/a"), "/a");
    EXPECT_EQ(appendingSlash("/a"), "/a/");
    EXPECT_EQ(appendingSlash("/a/"), "/a/");
}

TEST(TextExtensions, EmailCheckMatchesTheWholeText)
{
    EXPECT_TRUE(isValidEmail("first.last+tag@example.co.uk"));
    EXPECT_FALSE(isValidEmail("no-at-sign.example.com"));
    EXPECT_FALSE(isValidEmail("a@b.c"));
    EXPECT_FALSE(isValidEmail(" a@example.com"));
    EXPECT_FALSE(isValidEmail("a@example.com trailing"));
    EXPECT_FALSE(isValidEmail(std::string(100000, 'a') + "@example.com"));  // no stack exhaustion
}

TEST(TextExtensions, HttpDates)
{
    const auto expected = Clock::from_time_t(784111777);  // 1994-11-06 08:49:37 GMT
    EXPECT_EQ(dateFromRFC1123(std::string("Sun, 06 Nov 1994 08:49:37 GMT")), expected);
    EXPECT_EQ(dateFromRFC1123(std::string("Sunday, 06-Nov-94 08:49:37 GMT")), expected);
    EXPECT_EQ(dateFromRFC1123(std::string("Sun, 06 Nov 1994 10:49:37 +0200")), expected);
    EXPECT_FALSE(dateFromRFC1123(std::string("yesterday")));
    EXPECT_FALSE(dateFromRFC1123(std::string("Sun, 06 Nov 1994 08:49:37 GMT and more")));
    EXPECT_FALSE(dateFromRFC1123(std::nullopt));
    // asctime names no zone: local time, whatever it is here.
    struct tm local {};
    time_t seconds = 784111777;
    ::localtime_r(&seconds, &local);
    char asctimeText[64];
    std::strftime(asctimeText, sizeof asctimeText, "%a %b %e %H:%M:%S %Y", &local);
    EXPECT_EQ(dateFromRFC1123(std::string(asctimeText)), expected);

    EXPECT_EQ(RFC823Date(expected), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(dateFromRFC1123(RFC823Date(Clock::from_time_t(1700000000))), Clock::from_time_t(1700000000));
}

TEST(TextExtensions, DictionaryConveniences)
{
    nlohmann::json dictionary = {{"number", 5}, {"null", nullptr}, {"text", "t"}};
    EXPECT_EQ(ov_stringValueForKey(dictionary, "number"), 5);
    EXPECT_EQ(ov_stringValueForKey(dictionary, "null"), "");
    EXPECT_EQ(ov_stringValueForKey(dictionary, "absent"), "");
    EXPECT_EQ(ov_stringValueForKey(dictionary, "text"), "t");
    EXPECT_EQ(jsonString(nlohmann::json{{"a", 1}}), R"({"a":1})");
    EXPECT_EQ(jsonString(nlohmann::json{{"bad", std::string("\xff")}}), "{}");
}

TEST(ByteCounts, FormatterPostProcessing)
{
    struct Case {
        std::int64_t bytes;
        const char* text;
    };
    for (const auto& [bytes, text] : {Case{1'500'000, "1.50 MB"}, Case{2'000'000'000, "2.00 GB"},
                                      Case{12'340, "12.34 KB"}, Case{0, "0 B"}, Case{999, "999 B"},
                                      Case{999'999, "1.00 MB"}})
        EXPECT_EQ(DKByteCountFormatter::stringFromByteCount(bytes), text) << bytes;
    EXPECT_EQ(DKByteCountFormatter::zeroPaddedFractionsOfString("1,5 MB", ","), "1,50 MB");
    EXPECT_EQ(DKByteCountFormatter::zeroPaddedFractionsOfString("12.34 KB", "."), "12.34 KB");
    EXPECT_EQ(DKByteCountFormatter::zeroPaddedFractionsOfString("7 B", "."), "7 B");

    EXPECT_EQ(DKByteCountFormatter::memoryStringFromByteCount(17'179'869'184ull), "16 GB");
    EXPECT_EQ(DKByteCountFormatter::memoryStringFromByteCount(1'572'864), "1.5 MB");
    EXPECT_EQ(DKByteCountFormatter::memoryStringFromByteCount(0), "0 bytes");
}

TEST(ByteCounts, UnitChoice)
{
    const std::vector<ByteCountUnit> units = {{1'000'000'000, "GB", 10}, {1'000'000, "MB", 10}, {1000, "KB", 1}};
    struct Case {
        std::int64_t bytes;
        ByteCountValue expected;
    };
    for (const auto& [bytes, expected] :
         {Case{1'550'000'000, {"GB", 1.6}}, Case{950'000, {"MB", 1}}, Case{949'999, {"KB", 950}},
          Case{999, {"KB", 1}}, Case{400, {"KB", 1}}, Case{0, {"KB", 1}}, Case{-5'000'000, {"KB", 1}}})
        EXPECT_EQ(byteCountUnitFor(bytes, units), expected) << bytes;
    EXPECT_EQ(byteCountUnitFor(5000, {{0, "XX", 1}, {1000, "KB", 1}}), (ByteCountValue{"KB", 5}));
}

TEST(SetExtensions, AddOrReplaceKeepsTheNewInstance)
{
    struct Item {
        int key;
        std::string payload;
        bool operator<(const Item& other) const { return key < other.key; }
    };
    std::set<Item> items = {{1, "old"}, {2, "two"}};
    auto copy = setByAddingOrReplacingObject(items, Item{1, "new"});
    EXPECT_EQ(items.begin()->payload, "old");
    EXPECT_EQ(copy.begin()->payload, "new");
    EXPECT_EQ(copy.size(), 2u);
    addOrReplaceObject(items, Item{3, "three"});
    EXPECT_EQ(items.size(), 3u);
}

TEST(PropertyTypes, TableLookups)
{
    EXPECT_EQ(typeOfPropertyWithText("Tc"), 2);
    EXPECT_EQ(typeOfPropertyWithText("TQ"), 5);
    EXPECT_EQ(typeOfPropertyWithText("T@\"NSDictionary\""), 20);
    EXPECT_EQ(typeOfPropertyWithText("T@\"NSData\""), 0);
    EXPECT_EQ(typesMap().size(), 17u);
}
