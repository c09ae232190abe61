// JSON from outside bytes: invalid UTF-8 is replaced (never thrown), the lossless form gives every name's
// bytes back, and malformed text parses to nothing.
#include <gtest/gtest.h>

#include "Platform/Text/JsonText.h"

namespace {

struct ByteCase {
    const char* name;
    std::string bytes;
    bool valid;
    std::string replaced;  // what validUTF8 makes of it
};

std::vector<ByteCase> byteCases()
{
    return {
        {"ascii", "/Docs/resume.txt", true, "/Docs/resume.txt"},
        {"utf8", "/Docs/r\xC3\xA9sum\xC3\xA9.txt", true, "/Docs/r\xC3\xA9sum\xC3\xA9.txt"},
        {"latin1", "/Docs/r\xE9sum\xE9.txt", false, "/Docs/r\xEF\xBF\xBDsum\xEF\xBF\xBD.txt"},
        {"truncated", "abc\xE2\x82", false, "abc\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong", "\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate", "\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"emoji", "\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
        {"nul and lone continuation", std::string("a\0b\x80", 4), false, std::string("a\0b\xEF\xBF\xBD", 6)},
    };
}

TEST(JsonText, InvalidUTF8IsReplacedAndNeverThrows)
{
    for (const auto& c : byteCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isValidUTF8(c.bytes), c.valid);
        EXPECT_EQ(validUTF8(c.bytes), c.replaced);
        nlohmann::json object{{"path", c.bytes}, {"list", {c.bytes, 1}}};
        std::string text;
        ASSERT_NO_THROW(text = jsonText(object));
        auto parsed = parseJsonText(text);
        ASSERT_TRUE(parsed.has_value());
        // The serialiser may fold a broken sequence into one U+FFFD: the text is valid, valid names unchanged.
        auto path = (*parsed)["path"].get<std::string>();
        EXPECT_TRUE(isValidUTF8(path));
        if (c.valid) {
            EXPECT_EQ(path, c.bytes);
        } else {
            EXPECT_NE(path.find("\xEF\xBF\xBD"), std::string::npos);
        }
    }
}

TEST(JsonText, LosslessFormIsValidUTF8AndGivesTheBytesBack)
{
    std::vector<std::string> names;
    for (const auto& c : byteCases())
        names.push_back(c.bytes);
    // Names that already hold the private-use characters the form uses, alone and before invalid bytes.
    names.push_back("\xEF\x9C\x80");              // U+F700
    names.push_back("x\xEF\x9E\x80y");            // U+F780
    names.push_back("\xEF\x9F\xBF\xFF");          // U+F7FF then a lone 0xFF
    names.push_back("\xEF\x9C\x80\xEF\x9E\xA9");  // U+F700 U+F7A9
    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    names.push_back(all);
    for (const auto& name : names) {
        SCOPED_TRACE(testing::PrintToString(name));
        auto text = losslessText(name);
        EXPECT_TRUE(isValidUTF8(text));
        auto parsed = parseJsonText(jsonText(nlohmann::json{{"path", text}}));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(bytesFromLosslessText((*parsed)["path"].get<std::string>()), name);
    }
    EXPECT_EQ(losslessText("/Docs/r\xC3\xA9sum\xC3\xA9.txt"), "/Docs/r\xC3\xA9sum\xC3\xA9.txt");
}

TEST(JsonText, MalformedTextParsesToNothing)
{
    for (const char* text : {"", "{", "[1,", "{\"a\":\"\xE9\"}", "nul", "\xFF\xFE"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseJsonText(text).has_value());
    }
    EXPECT_EQ(parseJsonText("{\"a\":[1,2]}"), (nlohmann::json{{"a", {1, 2}}}));
}

}  // namespace
