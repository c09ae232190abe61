#include <cctype>
#include <set>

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
