// The listing body's decoding: the document nlohmann would build, without the top-level "items" value.
#include <gtest/gtest.h>

#include "FileSystem/Metadata/Providers/ListingBodyDecoder.h"

TEST(ListingBodyDecoder, LeavesOutOnlyTheTopLevelItems)
{
    // An expected value of nullopt means the decoder gives nothing at all, which is not the same
    // as a JSON null.
    struct Case {
        const char* name;
        std::string body;
        std::optional<nlohmann::json> expected;
    };
    // The first row has an items key nested inside the dropped value, which must not end the
    // skipping early, and another inside lock_info, which stays. In a top-level array the objects
    // are already one level down, so they keep theirs. Text that does not parse comes back whole
    // as a JSON string, even when the break comes after items was passed: the broken listing still
    // shows [1,2].
    const std::vector<Case> cases{
        {"a listing", R"({"etag":"\"1\"","items":[{"path":"/a","size":1},{"path":"/b","nested":{"items":[1,[2,{}]]}}],)"
                      R"("files":[{"path":"/a","size":1,"lock_info":{"items":[3]}}],"folders":[],"folder_id":"7"})",
         nlohmann::json::parse(R"({"etag":"\"1\"","files":[{"path":"/a","size":1,"lock_info":{"items":[3]}}],)"
                               R"("folders":[],"folder_id":"7"})")},
        {"items of every kind", R"({"items":null,"a":1})", nlohmann::json{{"a", 1}}},
        {"a scalar", R"({"a":[true,false],"items":"text","b":2.5})", nlohmann::json{{"a", {true, false}}, {"b", 2.5}}},
        {"an empty object", R"({"items":{},"files":[]})", nlohmann::json{{"files", nlohmann::json::array()}}},
        {"items below the top level", R"([{"items":[1]},{"x":{"items":2}}])",
         nlohmann::json::parse(R"([{"items":[1]},{"x":{"items":2}}])")},
        {"numbers and texts around", R"({"n":-3,"u":18446744073709551615,"s":"\u00e9","items":[[[]]],"z":null})",
         nlohmann::json::parse(R"({"n":-3,"u":18446744073709551615,"s":"\u00e9","z":null})")},
        {"no JSON", "<html>busy</html>", nlohmann::json("<html>busy</html>")},
        {"a broken listing", R"({"items":[1,2],"files":[)", nlohmann::json(R"({"items":[1,2],"files":[)")},
        {"empty", "", std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto decoded = ListingBodyDecoder::decoded(test.body);
        // Ends the test when only one side holds a value, so the comparison below never reads an
        // empty optional.
        ASSERT_EQ(decoded.has_value(), test.expected.has_value());
        if (decoded) {
            EXPECT_EQ(*decoded, *test.expected) << decoded->dump();
        }
    }
}
