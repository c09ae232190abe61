/*
 * Checks Base64 in both directions, against known texts and with malformed input that decode must
 * answer with nullopt.
 */
#include <gtest/gtest.h>

#include "Platform/Text/Base64.h"

TEST(Base64, RoundTripsEveryLengthAndByte)
{
    // Lengths 0 to 6 cover each remainder modulo 3, so no padding, one and two padding signs all
    // occur.
    for (std::string bytes : {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
                              std::string("foob"), std::string("fooba"), std::string("foobar"),
                              std::string("\0\xff\x10", 3)})
        EXPECT_EQ(Base64::decode(Base64::encode(bytes)), bytes);
    std::string all;
    for (int value = 0; value < 256; ++value)
        all.push_back(static_cast<char>(value));
    EXPECT_EQ(Base64::decode(Base64::encode(all)), all);
    EXPECT_EQ(Base64::encode("foobar"), "Zm9vYmFy");
    EXPECT_EQ(Base64::encode("fo"), "Zm8=");
    EXPECT_EQ(Base64::encode("Ma"), "TWE=");
    EXPECT_EQ(Base64::encode("user:pass"), "dXNlcjpwYXNz");
}

TEST(Base64, RefusesAnythingButStrictPaddedText)
{
    // Covers missing or misplaced padding, whitespace, foreign characters and text after the
    // padding.
    for (const char* bad : {"Zm8", "Zm9", "Zm8=\n", "Zm9v\n", " Zm9v", "Zm 8=", "Zm-8", "Zm9*", "Z===", "=m8=",
                            "Zm=v", "Zm8=Zm8=", "===="})
        EXPECT_EQ(Base64::decode(bad), std::nullopt) << bad;
}
