// The value-type case-insensitive dictionary under both rules for canonically equivalent keys, and the
// older object dictionary built on it.
#include "Common/Collections/CaseInsensitiveDictionary.h"
#include "Common/Collections/OVCaseInsensitiveDictionary.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::UnorderedElementsAre;

// Both constants display as the same text but differ in bytes: here é is one code point in two
// bytes, while below it is a plain e followed by a two-byte combining accent. Folding letter case
// leaves them different, and only canonical normalization makes them equal.
const std::string kPrecomposed = "/Caf\xC3\xA9";  // é
const std::string kDecomposed = "/Cafe\xCC\x81";  // e + combining acute

template <typename Dictionary>
class CaseInsensitiveDictionaryBoth : public testing::Test {};

using BothRules = testing::Types<CaseInsensitiveDictionary<int>, CanonicalCaseInsensitiveDictionary<int>>;
// Every TYPED_TEST below runs once per listed type, so it may only expect what both rules share.
// Behaviour that depends on canonical equivalence has its own TEST for each rule further down.
TYPED_TEST_SUITE(CaseInsensitiveDictionaryBoth, BothRules);

TYPED_TEST(CaseInsensitiveDictionaryBoth, LastStoreWinsValueAndSpelling)
{
    TypeParam dictionary;
    dictionary.set("DOCS", 1);
    dictionary.set("docs", 2);
    ASSERT_EQ(dictionary.count(), 1u);
    // A miss is a null pointer, so this check has to be fatal: the next lines dereference the
    // result.
    ASSERT_NE(dictionary.find("DoCs"), nullptr);
    EXPECT_EQ(*dictionary.find("DoCs"), 2);
    EXPECT_EQ(dictionary.element("Docs")->key, "docs");
    EXPECT_THAT(dictionary.keys(), UnorderedElementsAre("docs"));
}

TYPED_TEST(CaseInsensitiveDictionaryBoth, RemovesThroughAnySpellingAndAnswersThePair)
{
    TypeParam dictionary;
    dictionary.set("/Shared/Report.PDF", 7);
    dictionary.set("/other", 8);
    // The removed pair carries the spelling that was stored, not the one used for the lookup, so a
    // caller can learn the original key.
    auto removed = dictionary.remove("/shared/report.pdf");
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(removed->key, "/Shared/Report.PDF");
    EXPECT_EQ(removed->value, 7);
    EXPECT_FALSE(dictionary.contains("/SHARED/REPORT.PDF"));
    EXPECT_FALSE(dictionary.remove("/shared/report.pdf").has_value());
    // An update without a value removes the entry. Only "/other" is left at this point, so an
    // empty dictionary proves that the removal also matched through the other spelling.
    dictionary.update("/OTHER", std::nullopt);
    EXPECT_TRUE(dictionary.isEmpty());
}

TYPED_TEST(CaseInsensitiveDictionaryBoth, IterationGivesStoredSpellingsAndDescriptionFoldedKeys)
{
    TypeParam dictionary{{"/A/Report", 1}, {"/B/Plan", 2}};
    std::vector<std::string> keys;
    for (const auto& element : dictionary)
        keys.push_back(element.key + "=" + std::to_string(element.value));
    // The order of iteration is not part of the contract, hence the unordered match. The
    // description below is searched for parts for the same reason.
    EXPECT_THAT(keys, UnorderedElementsAre("/A/Report=1", "/B/Plan=2"));
    const auto description = dictionary.description();
    // An entry is described as the folded key, then the stored spelling and the value in
    // parentheses.
    EXPECT_NE(description.find("\"/a/report\": (\"/A/Report\", 1)"), std::string::npos) << description;
    EXPECT_NE(description.find("\"/b/plan\": (\"/B/Plan\", 2)"), std::string::npos) << description;
}

TYPED_TEST(CaseInsensitiveDictionaryBoth, SharpSAndDoubleSAreTwoKeys)
{
    TypeParam dictionary;
    // The literal is split because a hex escape takes as many hex digits as follow: without the
    // break, the e would be read as part of \x9F. Full case folding would turn ß into ss and merge
    // the two keys, so a count of 2 shows that the fold maps letters one to one here.
    dictionary.set("/Stra\xC3\x9F" "e", 1);
    dictionary.set("/STRASSE", 2);
    EXPECT_EQ(dictionary.count(), 2u);
}

TYPED_TEST(CaseInsensitiveDictionaryBoth, CopiesAreIndependent)
{
    TypeParam original;
    original.set("a", 1);
    TypeParam copy = original;
    // This replaces both the value and the spelling in the copy. If the two shared storage, the
    // original would answer 10 for "a" instead of 1.
    copy.set("A", 10);
    copy.set("b", 2);
    original.set("c", 3);
    EXPECT_EQ(*original.find("a"), 1);
    EXPECT_FALSE(original.contains("b"));
    EXPECT_FALSE(copy.contains("c"));
    EXPECT_EQ(copy.element("a")->key, "A");
}

TEST(CaseInsensitiveDictionary, ReplacingStoresTheNewValueOfAMovableType)
{
    CaseInsensitiveDictionary<std::string> dictionary;
    // Sixty-four characters exceed the inline buffer of the common string implementations, so the
    // value owns heap memory and a mistake in moving or replacing it would show in the comparison.
    dictionary.set("/Docs", std::string(64, 'a'));
    dictionary.set("/DOCS", std::string(64, 'b'));
    ASSERT_NE(dictionary.find("/docs"), nullptr);
    EXPECT_EQ(*dictionary.find("/docs"), std::string(64, 'b'));
    EXPECT_EQ(dictionary.element("/docs")->key, "/DOCS");
}

TEST(CaseInsensitiveDictionary, CanonicallyEquivalentKeysStayApartUnderTheFoundationRule)
{
    CaseInsensitiveDictionary<int> dictionary;
    dictionary.set(kPrecomposed, 1);
    dictionary.set(kDecomposed, 2);
    EXPECT_EQ(dictionary.count(), 2u);
    // The first value must survive the second store; the count alone would not show which entry
    // holds which number.
    EXPECT_EQ(*dictionary.find(kPrecomposed), 1);
}

TEST(CaseInsensitiveDictionary, CanonicallyEquivalentKeysMeetUnderTheCanonicalRule)
{
    CanonicalCaseInsensitiveDictionary<int> dictionary;
    dictionary.set(kPrecomposed, 1);
    // This key differs from the first in letter case and in composition, so it meets it only if
    // the lookup key is both folded and normalized. The store then replaces value 1 with 2, and
    // either composition finds it.
    dictionary.set("/CAFE\xCC\x81", 2);
    ASSERT_EQ(dictionary.count(), 1u);
    EXPECT_EQ(*dictionary.find(kDecomposed), 2);
    // The stored spelling is the one given, not a normalized one.
    EXPECT_EQ(dictionary.element(kPrecomposed)->key, "/CAFE\xCC\x81");
}

TEST(OVCaseInsensitiveDictionary, KeepsOneEntryWithTheLastSpelling)
{
    OVCaseInsensitiveDictionary<int> dictionary;
    dictionary.setObject(1, "Docs");
    dictionary.setObject(2, "DOCS");
    ASSERT_EQ(dictionary.count(), 1u);
    EXPECT_EQ(*dictionary.objectForKey("docs"), 2);
    EXPECT_THAT(dictionary.allKeys(), UnorderedElementsAre("DOCS"));
    EXPECT_THAT(dictionary.allValues(), UnorderedElementsAre(2));
    // Unlike the value type's description, this one shows the folded key and the value without the
    // stored spelling "DOCS".
    EXPECT_EQ(dictionary.description(), "{\"docs\": 2}");
}

TEST(OVCaseInsensitiveDictionary, SubscriptWithNoObjectRemoves)
{
    OVCaseInsensitiveDictionary<std::string> dictionary;
    dictionary.setObject("x", "a");
    // Storing nothing through the subscript is a removal, and it matches the entry stored as "a"
    // although the key given is "A".
    dictionary.setObjectForKeyedSubscript(std::nullopt, "A");
    EXPECT_EQ(dictionary.count(), 0u);
    EXPECT_EQ(dictionary.objectForKey("a"), nullptr);
}

TEST(OVCaseInsensitiveDictionary, CompositionVariantsAreTwoEntries)
{
    OVCaseInsensitiveDictionary<int> dictionary;
    dictionary.setObject(1, kPrecomposed);
    dictionary.setObject(2, kDecomposed);
    EXPECT_EQ(dictionary.count(), 2u);
}

TEST(OVCaseInsensitiveDictionary, CopiesAreSnapshots)
{
    OVCaseInsensitiveDictionary<int> dictionary;
    dictionary.setObject(1, "a");
    auto frozen = dictionary.copy();
    auto mutableCopy = dictionary.mutableCopy();
    mutableCopy.setObject(5, "b");
    // Storing under "A" replaces the original's only entry after both copies were taken. The
    // copies must still answer 1, and the "b" added to the mutable copy must not appear in the
    // original.
    dictionary.setObject(9, "A");
    EXPECT_EQ(*frozen->objectForKey("a"), 1);
    EXPECT_EQ(frozen->count(), 1u);
    EXPECT_EQ(*mutableCopy.objectForKey("a"), 1);
    EXPECT_EQ(dictionary.objectForKey("b"), nullptr);
}

}  // namespace
