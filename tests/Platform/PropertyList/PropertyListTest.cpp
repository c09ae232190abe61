/*
 * Checks that JSON values survive the way into property list bytes or files and back, in the XML
 * and the binary format, and that what has no such form is refused with a specific error code.
 * Dates and data have no JSON type of their own, so they go in through makeDate and makeData and
 * are read back with dateValue and dataValue. The round trip runs once per format; the tests after
 * it cover date precision, refused values, broken input and nesting depth.
 */
#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Platform/PropertyList/PropertyList.h"
#include "tests/support/TemporaryFolder.h"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

// The count is signed: negative values are dates before the start of 2001.
PropertyList::Date dateAt(std::int64_t microsecondsSince2001)
{
    return PropertyList::dateFromMicrosecondsSinceReferenceDate(microsecondsSince2001);
}

// Every type a property list holds, nested, with edge values.
json everyType(PropertyList::Date date)
{
    // The data entry gives its length, 10, because it begins with a zero byte at which a plain C
    // string would end.
    return json{
        {"true", true},
        {"false", false},
        {"zero", 0},
        {"negative", -42},
        {"int64 max", std::numeric_limits<std::int64_t>::max()},
        {"int64 min", std::numeric_limits<std::int64_t>::min()},
        {"real", 3.25},
        {"text", "héllo <&> wörld"},
        {"empty text", ""},
        {"data", PropertyList::makeData(std::string_view("\x00\x01\xff binary", 10))},
        {"empty data", PropertyList::makeData(PropertyList::Bytes{})},
        {"date", PropertyList::makeDate(date)},
        {"array", json::array({1, "two", json::array({3.5}), json::object({{"k", false}})})},
        {"empty array", json::array()},
        {"dictionary", {{"nested", {{"deeper", "yes"}}}}},
        {"empty dictionary", json::object()},
    };
}

class PropertyListFormats : public testing::TestWithParam<PropertyList::Format> {};

}  // namespace

TEST_P(PropertyListFormats, EveryTypeRoundTripsThroughBytesAndFiles)
{
    // Whole seconds: XML keeps no fraction.
    auto value = everyType(dateAt(700'000'000'000'000));
    auto bytes = PropertyList::serialize(value, GetParam());
    ASSERT_TRUE(bytes) << bytes.error().description();
    // The format is not passed here, so parse has to recognise it from the bytes.
    auto parsed = PropertyList::parse(*bytes);
    ASSERT_TRUE(parsed) << parsed.error().description();
    EXPECT_EQ(*parsed, value);

    TemporaryFolder folder;
    auto path = folder / "values.plist";
    ASSERT_TRUE(PropertyList::writeFile(path, value, GetParam()));
    auto read = PropertyList::readFile(path);
    ASSERT_TRUE(read) << read.error().description();
    EXPECT_EQ(*read, value);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The file must be readable and writable by its owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

INSTANTIATE_TEST_SUITE_P(Formats, PropertyListFormats,
                         testing::Values(PropertyList::Format::xml, PropertyList::Format::binary),
                         [](const auto& info) { return info.param == PropertyList::Format::xml ? "xml" : "binary"; });

TEST(PropertyList, BinaryDatesKeepMicrosecondsOnBothSidesOfTheReferenceDate)
{
    // The binary format stores a date as a double of seconds. 734567890.123456 has no exact
    // double, but neighbouring doubles there are about 0.12 microseconds apart, so rounding to the
    // nearest microsecond gives the same count back. The negative values include fractions, such
    // as -99.75 s, where rounding towards zero and rounding down differ.
    for (std::int64_t microseconds :
         {std::int64_t(0), std::int64_t(1), std::int64_t(734'567'890'123'456), std::int64_t(-99'750'000),
          std::int64_t(-100'000'000), std::int64_t(-1'000'000'000'250'000)}) {
        json value = json::array({PropertyList::makeDate(dateAt(microseconds))});
        auto bytes = PropertyList::serialize(value, PropertyList::Format::binary);
        ASSERT_TRUE(bytes);
        auto parsed = PropertyList::parse(*bytes);
        ASSERT_TRUE(parsed);
        auto date = PropertyList::dateValue(parsed->at(0));
        ASSERT_TRUE(date);
        EXPECT_EQ(PropertyList::microsecondsSinceReferenceDate(*date), microseconds);
    }
}

TEST(PropertyList, DateAndDataAreDistinctFromOtherValues)
{
    auto date = PropertyList::makeDate(dateAt(5));
    auto data = PropertyList::makeData(std::string_view("abc"));
    EXPECT_TRUE(PropertyList::isDate(date));
    EXPECT_FALSE(PropertyList::isData(date));
    EXPECT_TRUE(PropertyList::isData(data));
    EXPECT_FALSE(PropertyList::isDate(data));
    // Text that looks like a date stays text; the type decides, not the content.
    EXPECT_FALSE(PropertyList::dateValue(json("2001-01-01")));
    EXPECT_EQ(PropertyList::dataValue(data), (PropertyList::Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(PropertyList::dateValue(date), dateAt(5));
}

TEST(PropertyList, RefusesValuesWithoutPropertyListForm)
{
    // In order: null alone and inside a dictionary, an integer above the signed 64-bit range, text
    // with a zero byte inside, binary data with a subtype, and a date 36,500 days after the
    // reference date.
    const json cases[] = {
        json(nullptr),
        json{{"key", nullptr}},
        json(std::numeric_limits<std::uint64_t>::max()),
        json(std::string("a\0b", 3)),
        json::binary({1, 2}, 7),
        PropertyList::makeDate(PropertyList::Date(PropertyList::kReferenceDate) + std::chrono::hours(24 * 365 * 100)),
    };
    for (const auto& value : cases) {
        auto bytes = PropertyList::serialize(value, PropertyList::Format::binary);
        ASSERT_FALSE(bytes) << value.dump();
        EXPECT_EQ(bytes.error().domain, PropertyList::kErrorDomain);
        EXPECT_EQ(bytes.error().code, PropertyList::kUnsupportedValue);
    }
}

TEST(PropertyList, RefusesBytesThatAreNotAPropertyListAndDeepNesting)
{
    // The third case has the header of the binary format but no valid content, and the last is XML
    // cut off inside a dictionary.
    for (std::string_view bytes : {std::string_view(""), std::string_view("garbage"),
                                   std::string_view("bplist00\x01\x02"), std::string_view("<plist><dict><key>")}) {
        auto parsed = PropertyList::parse(bytes);
        EXPECT_FALSE(parsed) << bytes;
    }

    // Starting from one array, kMaxDepth + 5 wraps give kMaxDepth + 6 levels, clearly past the
    // limit.
    json deep = json::array();
    for (int level = 0; level < PropertyList::kMaxDepth + 5; ++level)
        deep = json::array({std::move(deep)});
    auto bytes = PropertyList::serialize(deep, PropertyList::Format::binary);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().code, PropertyList::kTooDeep);
}

TEST(PropertyList, ReadingAMissingFileOrAFolderFails)
{
    TemporaryFolder folder;
    EXPECT_FALSE(PropertyList::readFile(folder / "missing.plist"));
    // On Linux a folder can be opened for reading and fails only when read, so this takes another
    // path than the missing file.
    EXPECT_FALSE(PropertyList::readFile(folder.path()));
}
