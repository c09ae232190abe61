// The scanner's split of a JSON text into structure and string bytes, on the texts where a hand-written
// walk goes wrong: escaped quotes, an escaped backslash before a closing quote, brackets and colons
// inside strings, and a string left open.
#include <gtest/gtest.h>

#include <string>

#include "Common/JSON/JSONTextScanner.h"

namespace {

// The text with every byte inside a string replaced by '.'.
std::string structureOf(const std::string& text)
{
    JSONTextScanner scanner;
    std::string out;
    for (char c : text)
        out.push_back(scanner.isStructure(c) ? c : '.');
    return out;
}

}  // namespace

TEST(JSONTextScanner, MarksOnlyTheBytesOutsideStrings)
{
    struct Case {
        const char* text;
        const char* structure;
    };
    const Case cases[] = {
        {R"({"a": 1})", R"({...: 1})"},
        {R"(["[", "{"])", R"([..., ...])"},
        {R"({"k:v": "x"})", R"({.....: ...})"},
        {R"(["a\"b", 2])", R"([......, 2])"},
        {R"(["a\\", ":"])", R"([....., ...])"},
        {R"(["\\\"", []])", R"([......, []])"},
        {R"(["open [ : )", R"([..........)"},
        {"", ""},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(structureOf(testCase.text), testCase.structure) << testCase.text;
}
