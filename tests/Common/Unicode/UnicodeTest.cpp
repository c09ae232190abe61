// Unicode helpers: locale-independent full lower-casing, folding, normalization forms, and that text
// which is not valid UTF-8 is never rewritten into another name.
#include "Common/Unicode/Unicode.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/utf8.h>

namespace {

struct Mapping {
    const char* name;
    std::string input;
    std::string expected;
    friend void PrintTo(const Mapping& mapping, std::ostream* out) { *out << mapping.name; }
};

class UnicodeLowercased : public testing::TestWithParam<Mapping> {};

TEST_P(UnicodeLowercased, MapsWithFullLowerCaseMapping)
{
    EXPECT_EQ(Unicode::lowercased(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnicodeLowercased,
    testing::Values(Mapping{"Ascii", "/Docs/REPORT.txt", "/docs/report.txt"},
                    Mapping{"Latin1", "\xC3\x84" "BC", "\xC3\xA4" "bc"},                       // ÄBC -> äbc
                    Mapping{"DottedCapitalI", "\xC4\xB0", "i\xCC\x87"},                          // İ -> i + dot above
                    Mapping{"FinalSigma", "\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83\xCE\xB1\xCF\x82"},  // ΣΑΣ -> σας
                    Mapping{"SharpSStays", "STRA\xC3\x9F" "E", "stra\xC3\x9F" "e"},              // STRAßE -> straße
                    Mapping{"DecomposedStaysDecomposed", "E\xCC\x81", "e\xCC\x81"},               // É (decomposed)
                    Mapping{"InvalidBytesPassThrough", "A\xFF" "B", "a\xFF" "b"}),
    [](const testing::TestParamInfo<Mapping>& info) { return info.param.name; });

// The code-point-wise fast path must agree with ICU's full mapping on every code point it handles itself.
TEST(Unicode, LowercasingAgreesWithIcuOnEveryCodePoint)
{
    std::string all;
    for (UChar32 c = 1; c <= 0x10FFFF; ++c) {
        if ((c >= 0xD800 && c <= 0xDFFF) || c == 0x03A3 || c == 0x0130)
            continue;
        char encoded[U8_MAX_LENGTH];
        int32_t length = 0;
        U8_APPEND_UNSAFE(encoded, length, c);
        all.append(encoded, static_cast<std::size_t>(length));
        all.push_back(' ');
    }
    EXPECT_TRUE(Unicode::lowercased(all) == Unicode::icuLowercased(all));
}

// The comparison without regard to case answers as a comparison of the lower-cased texts would, also where
// it stops early: a difference between ASCII letters, one text a prefix of the other, and non-ASCII letters
// after a shared ASCII start (the Kelvin sign lower-cases to an ASCII k, a final sigma by what precedes it).
TEST(Unicode, ComparesIgnoringCaseAsTheLowerCasedTexts)
{
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"/Docs/tree/file-1.c", "/docs/TREE/FILE-1.C"},
        {"/Docs/tree/file-1.c", "/Docs/tree/file-2.c"},
        {"/Docs/tree", "/Docs/tree/file-1.c"},
        {"/Docs/tree/file-1.c", "/Docs/tree"},
        {"", ""},
        {"", "a"},
        {"/Docs/\xE2\x84\xAA" "elvin", "/docs/kelvin"},             // KELVIN SIGN + elvin
        {"/Docs/k", "/Docs/\xE2\x84\xAA"},
        {"/Docs/\xC3\x84" "BC", "/docs/\xC3\xA4" "bc"},               // ÄBC, äbc
        {"/Docs/\xC3\x84" "BC", "/docs/\xC3\xA4" "bd"},
        {"/Docs/\xC4\xB0", "/docs/i\xCC\x87"},                        // İ, i + dot above
        {"/Docs/\xC4\xB0", "/docs/i"},
        {"/X\xCE\xA3\xCE\x91\xCE\xA3", "/x\xCF\x83\xCE\xB1\xCF\x82"},  // ΣΑΣ, σας
        {"/Docs/A\xFF" "B", "/docs/a\xFF" "b"},
        {"/Docs/A\xFF" "B", "/docs/a\xFE" "b"},
    };
    for (const auto& [a, b] : pairs) {
        EXPECT_EQ(Unicode::equalIgnoringCase(a, b), Unicode::lowercased(a) == Unicode::lowercased(b)) << a << " / " << b;
        EXPECT_EQ(Unicode::equalIgnoringCase(b, a), Unicode::lowercased(a) == Unicode::lowercased(b)) << b << " / " << a;
    }
    EXPECT_TRUE(Unicode::equalIgnoringCase("/Docs/\xE2\x84\xAA" "elvin", "/docs/kelvin"));
    EXPECT_FALSE(Unicode::equalIgnoringCase("/Docs/tree", "/Docs/tree/file-1.c"));
}

TEST(Unicode, CaseFoldingGoesBeyondLowerCasing)
{
    EXPECT_EQ(Unicode::caseFolded("STRA\xC3\x9F" "E"), "strasse");
    EXPECT_EQ(Unicode::caseFolded("Docs"), "docs");
}

TEST(Unicode, ComposesAndDecomposesCanonically)
{
    const std::string decomposed = "Cafe\xCC\x81";  // e + combining acute
    const std::string precomposed = "Caf\xC3\xA9";  // é
    EXPECT_EQ(Unicode::precomposed(decomposed), precomposed);
    EXPECT_EQ(Unicode::decomposed(precomposed), decomposed);
    EXPECT_EQ(Unicode::precomposed(precomposed), precomposed);
    EXPECT_TRUE(Unicode::isPrecomposed(precomposed));
    EXPECT_FALSE(Unicode::isPrecomposed(decomposed));
    EXPECT_EQ(Unicode::lowercasedPrecomposed("CAFE\xCC\x81"), "caf\xC3\xA9");
}

TEST(Unicode, NormalizationLeavesInvalidUtf8Unchanged)
{
    const std::string invalid = "name\xC3(\xFF";
    EXPECT_FALSE(Unicode::isValidUTF8(invalid));
    EXPECT_EQ(Unicode::precomposed(invalid), invalid);
    EXPECT_EQ(Unicode::decomposed(invalid), invalid);
    EXPECT_TRUE(Unicode::isValidUTF8("Caf\xC3\xA9"));
}

TEST(Unicode, CountsGraphemeClusters)
{
    EXPECT_EQ(Unicode::graphemeCount(""), 0u);
    EXPECT_EQ(Unicode::graphemeCount("abc"), 3u);
    EXPECT_EQ(Unicode::graphemeCount("e\xCC\x81"), 1u);
    // Family: man, zero-width joiner, woman, zero-width joiner, girl.
    EXPECT_EQ(Unicode::graphemeCount("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"), 1u);
}

}  // namespace
