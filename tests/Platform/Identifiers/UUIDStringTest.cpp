#include <cctype>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "Platform/Identifiers/UUIDString.h"

// Both makers: from the system's randomness, and from the per-thread generator of log labels.
TEST(UUIDString, UniqueUpperCaseVersion4Text)
{
    for (auto make : {makeUUIDString, makeLabelUUIDString}) {
        std::set<std::string> seen;
        for (int i = 0; i < 1000; ++i) {
            auto text = make();
            ASSERT_EQ(text.size(), 36u);
            EXPECT_EQ(text[8], '-');
            EXPECT_EQ(text[14], '4');
            EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);
            for (char c : text)
                EXPECT_TRUE(c == '-' || std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')) << text;
            seen.insert(text);
        }
        EXPECT_EQ(seen.size(), 1000u);
    }
}

// What the form check takes: the makers' texts and either case; not a character out of place.
TEST(UUIDString, FormCheckTakesTheMakersTextsAndRejectsEveryOtherShape)
{
    EXPECT_TRUE(isUUIDString(makeUUIDString()));
    EXPECT_TRUE(isUUIDString(makeLabelUUIDString()));
    const std::pair<const char*, bool> cases[] = {
        {"0F8FAD5B-D9CB-469F-A165-70867728950E", true},
        {"0f8fad5b-d9cb-469f-a165-70867728950e", true},
        {"0F8FAD5B-D9CB-469F-A165-70867728950", false},     // one digit short
        {"0F8FAD5B-D9CB-469F-A165-70867728950E0", false},   // one too many
        {"0F8FAD5BD-9CB-469F-A165-70867728950E", false},    // a dash out of place
        {"0F8FAD5B-D9CB-469F-A165-70867728950G", false},    // not a hexadecimal digit
        {"0F8FAD5B-D9CB-469F-A165/70867728950E", false},    // a slash (the id names a log folder)
        {"", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(isUUIDString(text), expected) << text;
}
