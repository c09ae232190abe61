/*
 * Sends values and model objects through KeyedArchiver and back through KeyedUnarchiver, then
 * feeds the unarchiver archives assembled by hand as JSON. TestDrive encodes and decodes itself
 * field by field, and everyValue places it among the plain value types, so one comparison covers
 * the whole graph. The hand-made archives are built by archiveWith and pass through
 * PropertyList::serialize, so the unarchiver starts from bytes there too. Decoding takes a list of
 * allowed classes, and the failure tests compare error codes, so an archive refused for a
 * different reason still fails its test.
 */
#include <gtest/gtest.h>

#include "Platform/KeyedArchive/KeyedArchiveClasses.h"
#include "Platform/KeyedArchive/KeyedArchiveDecoder.h"
#include "Platform/KeyedArchive/KeyedArchiveEncoder.h"
#include "Platform/KeyedArchive/KeyedArchiveError.h"
#include "Platform/KeyedArchive/KeyedArchiver.h"
#include "Platform/KeyedArchive/KeyedUnarchiver.h"

using nlohmann::json;
using Value = KeyedArchiveValue;

namespace {

// A model type with a field of every kind, including a nested model object and a key that needs escaping.
struct TestDrive : KeyedArchivable {
    static constexpr const char* kArchiveClassName = "OVTestDrive";
    std::string name;
    std::int64_t size = 0;
    bool enabled = false;
    double ratio = 0;
    std::optional<Value::Date> created;
    std::optional<Value::Bytes> token;
    Value tags;
    std::shared_ptr<const TestDrive> parent;
    std::string reserved;  // stored under "$reserved"

    std::string archiveClassName() const override { return kArchiveClassName; }
    // The keys and types here must match those in decodeWithCoder. A field written under one key
    // and read under another would come back as its default, and the round trip would no longer
    // compare equal.
    void encodeWithCoder(KeyedArchiveEncoder& encoder) const override
    {
        encoder.encodeObject("name", name);
        encoder.encodeInt64("size", size);
        encoder.encodeBool("enabled", enabled);
        encoder.encodeDouble("ratio", ratio);
        // An empty optional writes no key at all, and the decoder turns the absent key back into
        // an empty optional. The parent in sampleDrive takes this path for both its date and its
        // token.
        if (created)
            encoder.encodeObject("created", *created);
        if (token)
            encoder.encodeObject("token", *token);
        encoder.encodeObject("tags", tags);
        encoder.encodeObject("parent", parent);
        encoder.encodeObject("$reserved", reserved);
    }
    // TRY hands the first failure straight to the caller, so one field of the wrong type or with a
    // bad reference fails the whole drive, and no half-filled object gets out. Absent keys are no
    // failure: an archive holding only "name" and "size" still decodes, with the other fields at
    // their defaults.
    static Expected<std::shared_ptr<TestDrive>> decodeWithCoder(KeyedArchiveDecoder& decoder)
    {
        auto drive = std::make_shared<TestDrive>();
        drive->name = TRY(decoder.decodeString("name")).value_or("");
        drive->size = TRY(decoder.decodeInt64("size"));
        drive->enabled = TRY(decoder.decodeBool("enabled"));
        drive->ratio = TRY(decoder.decodeDouble("ratio"));
        drive->created = TRY(decoder.decodeDate("created"));
        drive->token = TRY(decoder.decodeData("token"));
        drive->tags = TRY(decoder.decodeObject("tags"));
        // The parent is decoded by this same method one level down, which is how a drive naming
        // itself as its parent becomes a cycle that the decoder has to detect.
        drive->parent = TRY(decoder.decodeObjectOfClass<TestDrive>("parent"));
        drive->reserved = TRY(decoder.decodeString("$reserved")).value_or("");
        return drive;
    }
    // Compares contents, because a decoded drive is a new allocation and never the same pointer as
    // the one that was encoded. The cast comes first since the other object may be of a different
    // model type.
    bool isEqual(const KeyedArchivable& other) const override
    {
        auto drive = dynamic_cast<const TestDrive*>(&other);
        if (!drive)
            return false;
        // Parents match when both are absent or when both are present and equal in turn. Testing
        // for presence first keeps the dereference valid. The recursion follows the parent chain,
        // so it ends only if that chain does.
        bool parentsEqual = (!parent && !drive->parent) ||
                            (parent && drive->parent && parent->isEqual(*drive->parent));
        return name == drive->name && size == drive->size && enabled == drive->enabled && ratio == drive->ratio &&
               created == drive->created && token == drive->token && tags == drive->tags && parentsEqual &&
               reserved == drive->reserved;
    }
};

// A model type whose encoding fails, or that refers to itself.
struct BrokenModel : KeyedArchivable {
    mutable std::shared_ptr<const BrokenModel> self;
    std::string archiveClassName() const override { return "OVBroken"; }
    // Encoding returns nothing, so a model reports failure through the encoder, and archivedData
    // then returns that error. With `self` set, the object instead asks the encoder to store it
    // while it is still being encoded.
    void encodeWithCoder(KeyedArchiveEncoder& encoder) const override
    {
        if (self)
            encoder.encodeObject("self", self);
        else
            encoder.failWithError(Error::make("test", 7, "cannot encode"));
    }
};

// The samples are whole quarter seconds: 734'567'890'250'000 is 734567890.25 s and -99'750'000 is
// -99.75 s, before the reference date. Both are exact as floating-point seconds, so the equality
// checks need no tolerance.
Value::Date dateAt(std::int64_t microseconds)
{
    return PropertyList::dateFromMicrosecondsSinceReferenceDate(microseconds);
}

// The drive fills every field while its parent sets only a name, so one graph covers optionals
// that are present and absent, and a null parent at the end of the chain. The size does not fit in
// 32 bits, which would expose a narrowing on the way.
std::shared_ptr<TestDrive> sampleDrive()
{
    auto parent = std::make_shared<TestDrive>();
    parent->name = "parent";
    auto drive = std::make_shared<TestDrive>();
    drive->name = "Work drive";
    drive->size = -1'234'567'890'123;
    drive->enabled = true;
    drive->ratio = 0.125;
    drive->created = dateAt(734'567'890'250'000);
    drive->token = Value::Bytes{0, 1, 2, 255};
    drive->tags = Value::Array{"a", nullptr, 3};
    drive->parent = parent;
    drive->reserved = "kept";
    return drive;
}

// The same drive pointer appears three times, once under "drive" and twice under "drives". The
// round-trip test relies on this to check that sharing survives. Empty text, empty data and null
// are separate entries because they must not turn into one another.
Value everyValue()
{
    auto drive = sampleDrive();
    return Value::Dictionary{
        {"null", nullptr},
        {"true", true},
        {"false", false},
        {"integer", std::int64_t(-42)},
        {"int64 max", std::numeric_limits<std::int64_t>::max()},
        {"real", 2.5},
        {"text", "héllo"},
        {"empty text", ""},
        {"date", dateAt(-99'750'000)},
        {"data", Value::Bytes{9, 8, 7}},
        {"empty data", Value::Bytes{}},
        {"array", Value::Array{1, "two", Value::Array{}, Value::Dictionary{{"k", false}}, nullptr}},
        {"dictionary", Value::Dictionary{{"nested", Value::Dictionary{{"deeper", "yes"}}}}},
        {"drive", drive},
        {"drives", Value::Array{drive, drive}},
    };
}

KeyedArchiveClasses allowDrives()
{
    return KeyedArchiveClasses().allow<TestDrive>();
}

class KeyedArchiveFormats : public testing::TestWithParam<PropertyList::Format> {};

}  // namespace

TEST_P(KeyedArchiveFormats, EveryValueTypeAndModelObjectsRoundTrip)
{
    auto value = everyValue();
    auto bytes = KeyedArchiver::archivedData(value, GetParam());
    ASSERT_TRUE(bytes) << bytes.error().description();
    auto decoded = KeyedUnarchiver::unarchive(*bytes, allowDrives());
    ASSERT_TRUE(decoded) << decoded.error().description();
    EXPECT_EQ(*decoded, value);

    // One object referenced twice is stored once and decoded as one shared object.
    const auto& drives = *decoded->dictionaryValue()->at("drives").arrayValue();
    // This compares pointers, so two equal copies would fail here although they pass the
    // comparison above.
    EXPECT_EQ(drives[0].object<TestDrive>(), drives[1].object<TestDrive>());
    EXPECT_EQ(decoded->dictionaryValue()->at("drive").object<TestDrive>(), drives[0].object<TestDrive>());
}

// The last argument names each instance "xml" or "binary", so a failure shows its format instead
// of an index.
INSTANTIATE_TEST_SUITE_P(Formats, KeyedArchiveFormats,
                         testing::Values(PropertyList::Format::xml, PropertyList::Format::binary),
                         [](const auto& info) { return info.param == PropertyList::Format::xml ? "xml" : "binary"; });

TEST(KeyedArchive, WritesThePlatformArchiveLayout)
{
    auto bytes = KeyedArchiver::archivedData(Value::Dictionary{{"drive", sampleDrive()}});
    ASSERT_TRUE(bytes);
    auto archive = PropertyList::parse(*bytes);
    ASSERT_TRUE(archive);
    EXPECT_EQ((*archive)["$archiver"], "NSKeyedArchiver");
    EXPECT_EQ((*archive)["$version"], 100000);
    const auto& objects = (*archive)["$objects"];
    ASSERT_TRUE(objects.is_array());
    EXPECT_EQ(objects[0], "$null");
    // References are indexes into "$objects": "$top" leads to the root, and the root's "$class"
    // leads to its class entry. Using at() makes an index out of range throw instead of reading
    // past the array.
    auto rootUid = (*archive)["$top"]["root"]["CF$UID"].get<std::size_t>();
    const auto& root = objects.at(rootUid);
    auto rootClass = objects.at(root["$class"]["CF$UID"].get<std::size_t>());
    EXPECT_EQ(rootClass["$classname"], "NSDictionary");
    EXPECT_EQ(rootClass["$classes"], json::array({"NSDictionary", "NSObject"}));
    // "NS.objects" holds references to the dictionary's values. The dictionary has one entry, so
    // element 0 is the drive.
    auto driveUid = root["NS.objects"][0]["CF$UID"].get<std::size_t>();
    const auto& drive = objects.at(driveUid);
    EXPECT_EQ(objects.at(drive["$class"]["CF$UID"].get<std::size_t>())["$classname"], "OVTestDrive");
    // Scalars inline, objects by reference, keys beginning with "$" escaped.
    EXPECT_EQ(drive["enabled"], true);
    EXPECT_EQ(drive["size"], -1'234'567'890'123);
    EXPECT_EQ(objects.at(drive["name"]["CF$UID"].get<std::size_t>()), "Work drive");
    // The extra dollar keeps a model's own key apart from the archive's keys, such as "$class", in
    // the same dictionary.
    EXPECT_EQ(objects.at(drive["$$reserved"]["CF$UID"].get<std::size_t>()), "kept");
}

// The same bytes are decoded twice, so only the list of allowed classes can account for the
// different results.
TEST(KeyedArchive, DecodesOnlyAllowedClasses)
{
    auto bytes = KeyedArchiver::archivedData(Value::Array{sampleDrive()});
    ASSERT_TRUE(bytes);
    auto refused = KeyedUnarchiver::unarchive(*bytes, KeyedArchiveClasses());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().domain, KeyedArchiveError::kDomain);
    EXPECT_EQ(refused.error().code, KeyedArchiveError::classNotAllowed);

    EXPECT_TRUE(KeyedUnarchiver::unarchive(*bytes, allowDrives()));
}

namespace {

// A reference is written as a dictionary with the single key "CF$UID", whose value is an index
// into "$objects".
json uid(std::uint64_t value)
{
    return json{{"CF$UID", value}};
}

// The root defaults to index 1 because index 0 holds "$null". The short cases therefore put their
// object at 1, its class at 2 and any further value at 3.
json archiveWith(json objects, json root = uid(1))
{
    return json{{"$archiver", "NSKeyedArchiver"}, {"$version", 100000}, {"$top", {{"root", root}}}, {"$objects", objects}};
}

json classEntry(const char* name)
{
    return json{{"$classname", name}, {"$classes", json::array({name, "NSObject"})}};
}

struct HostileCase {
    const char* name;
    json archive;
    int code;
};

// An array that holds the previous level twice, `levels` deep: 2^levels values when copied out.
json exponentialArchive(int levels)
{
    // The leaf sits at index 2, so the first level lands at 3 and the last at levels + 2. Ten
    // levels need 13 entries for 1024 leaves; forty need only 43 entries for 2^40, about 1.1
    // trillion. The file stays small while the decoded result does not, so a limit on input size
    // alone would not catch it.
    json objects = json::array({"$null", classEntry("NSArray"), "leaf"});
    for (int level = 0; level < levels; ++level) {
        auto previous = objects.size() - 1;
        objects.push_back(json{{"NS.objects", json::array({uid(previous), uid(previous)})}, {"$class", uid(1)}});
    }
    // The root must be named here: it is the last entry, while the default index 1 is the class
    // entry.
    return archiveWith(objects, uid(objects.size() - 1));
}

// Each array holds only the one before it, so the number of values grows by one per level. This
// reaches the depth limit without the doubling of exponentialArchive.
json deepArchive(int levels)
{
    json objects = json::array({"$null", classEntry("NSArray"), "leaf"});
    for (int level = 0; level < levels; ++level)
        objects.push_back(json{{"NS.objects", json::array({uid(objects.size() - 1)})}, {"$class", uid(1)}});
    return archiveWith(objects, uid(objects.size() - 1));
}

}  // namespace

// The archive names its class "OVOldDrive", which the usual list refuses. Passing that name to
// allow() maps it to TestDrive, whose decoder then reads the fields as usual.
TEST(KeyedArchive, ClassAllowedUnderAnOlderNameReadsArchivesWrittenUnderIt)
{
    auto archive = archiveWith(json::array({"$null", json{{"name", uid(3)}, {"size", 4}, {"$class", uid(2)}},
                                            classEntry("OVOldDrive"), "old"}));
    auto bytes = PropertyList::serialize(archive, PropertyList::Format::xml);
    ASSERT_TRUE(bytes);
    EXPECT_FALSE(KeyedUnarchiver::unarchive(*bytes, allowDrives()));
    auto decoded = KeyedUnarchiver::unarchive(*bytes, KeyedArchiveClasses().allow<TestDrive>("OVOldDrive"));
    ASSERT_TRUE(decoded) << decoded.error().description();
    auto drive = decoded->object<TestDrive>();
    ASSERT_TRUE(drive);
    EXPECT_EQ(drive->name, "old");
    EXPECT_EQ(drive->size, 4);
}

TEST(KeyedArchive, HostileArchivesAreErrors)
{
    // Each archive is meant to have one fault. In the case of the key that is not text, the number
    // 7 at index 3 serves as both key and value, so the two lists have equal length and only the
    // key's type is wrong. "OVBroken" is a model type in this test that allowDrives leaves out,
    // while "EvilClass" belongs to no type here.
    const HostileCase cases[] = {
        {"unknown class", archiveWith(json::array({"$null", json{{"$class", uid(2)}}, classEntry("EvilClass")})),
         KeyedArchiveError::classNotAllowed},
        {"model class not allowed",
         archiveWith(json::array({"$null", json{{"$class", uid(2)}}, classEntry("OVBroken")})),
         KeyedArchiveError::classNotAllowed},
        {"root out of range", archiveWith(json::array({"$null"}), uid(5)), KeyedArchiveError::badReference},
        {"element out of range",
         archiveWith(json::array({"$null", json{{"NS.objects", json::array({uid(99)})}, {"$class", uid(2)}},
                                  classEntry("NSArray")})),
         KeyedArchiveError::badReference},
        {"class out of range", archiveWith(json::array({"$null", json{{"$class", uid(40)}}})),
         KeyedArchiveError::badReference},
        {"model field out of range",
         archiveWith(json::array({"$null", json{{"name", uid(1000)}, {"$class", uid(2)}}, classEntry("OVTestDrive")})),
         KeyedArchiveError::badReference},
        {"array holding itself",
         archiveWith(json::array({"$null", json{{"NS.objects", json::array({uid(1)})}, {"$class", uid(2)}},
                                  classEntry("NSArray")})),
         KeyedArchiveError::cycle},
        {"model whose parent is itself",
         archiveWith(json::array({"$null", json{{"parent", uid(1)}, {"$class", uid(2)}}, classEntry("OVTestDrive")})),
         KeyedArchiveError::cycle},
        {"dictionary key that is not text",
         archiveWith(json::array({"$null",
                                  json{{"NS.keys", json::array({uid(3)})}, {"NS.objects", json::array({uid(3)})},
                                       {"$class", uid(2)}},
                                  classEntry("NSDictionary"), 7})),
         KeyedArchiveError::typeMismatch},
        {"model field of the wrong type",
         archiveWith(json::array({"$null", json{{"name", uid(3)}, {"$class", uid(2)}}, classEntry("OVTestDrive"), 7})),
         KeyedArchiveError::typeMismatch},
        {"object without class", archiveWith(json::array({"$null", json{{"x", 1}}})), KeyedArchiveError::invalidArchive},
        {"no archiver", json{{"$top", {{"root", uid(1)}}}, {"$objects", json::array({"$null", "x"})}},
         KeyedArchiveError::invalidArchive},
        {"no objects", archiveWith(json::array()), KeyedArchiveError::invalidArchive},
        {"exponential sharing", exponentialArchive(40), KeyedArchiveError::tooLarge},
        {"deep nesting", deepArchive(KeyedUnarchiver::kMaxDepth + 10), KeyedArchiveError::tooLarge},
    };
    for (const auto& hostile : cases) {
        auto bytes = PropertyList::serialize(hostile.archive, PropertyList::Format::xml);
        ASSERT_TRUE(bytes) << hostile.name;
        auto decoded = KeyedUnarchiver::unarchive(*bytes, allowDrives());
        ASSERT_FALSE(decoded) << hostile.name;
        EXPECT_EQ(decoded.error().domain, KeyedArchiveError::kDomain) << hostile.name;
        EXPECT_EQ(decoded.error().code, hostile.code) << hostile.name << ": " << decoded.error().message;
    }
    // Sharing within the limits is fine.
    auto shared = PropertyList::serialize(exponentialArchive(10), PropertyList::Format::xml);
    auto decoded = KeyedUnarchiver::unarchive(*shared, allowDrives());
    ASSERT_TRUE(decoded) << decoded.error().description();

    for (std::string_view bytes : {std::string_view(""), std::string_view("not a plist")})
        EXPECT_EQ(KeyedUnarchiver::unarchive(bytes, allowDrives()).error().code, KeyedArchiveError::invalidArchive);
}

TEST(KeyedArchive, EncodingFailuresAndSelfReferenceAreErrors)
{
    auto broken = std::make_shared<BrokenModel>();
    // The failing model sits inside an array inside a dictionary, so its error has to travel up
    // through both containers with its message unchanged.
    auto failed = KeyedArchiver::archivedData(Value::Dictionary{{"x", Value::Array{broken}}});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "cannot encode");

    auto looping = std::make_shared<BrokenModel>();
    looping->self = looping;
    auto cycle = KeyedArchiver::archivedData(Value(looping));
    // An object that owns itself is never freed, so the link is cut before the assertion, which
    // would leave the test early on failure.
    looping->self.reset();
    ASSERT_FALSE(cycle);
    EXPECT_EQ(cycle.error().code, KeyedArchiveError::cycle);

    // The length is given because construction from the literal alone would stop at the null
    // character and produce just "a". XML has no way to write that character.
    auto nul = KeyedArchiver::archivedData(Value(std::string("a\0b", 3)));
    ASSERT_FALSE(nul);
    EXPECT_EQ(nul.error().code, KeyedArchiveError::unsupportedValue);
}

TEST(KeyedArchive, PlainValuesConvertToAndFromJson)
{
    // JSON has no date or byte type, so makeDate and makeData wrap them in a form that fromJson
    // recognises and toJson must reproduce exactly.
    json plain = {{"date", PropertyList::makeDate(dateAt(5'000'000))},
                  {"data", PropertyList::makeData(std::string_view("xyz"))},
                  {"list", json::array({1, 2.5, "three", nullptr, true})}};
    auto value = Value::fromJson(plain);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->dictionaryValue()->at("date").dateValue(), dateAt(5'000'000));
    EXPECT_EQ(value->toJson().value(), plain);
    // A model object has no plain JSON form, so one inside an array makes the whole conversion
    // fail.
    EXPECT_FALSE(Value(Value::Array{sampleDrive()}).toJson());
}
