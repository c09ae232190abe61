/*
 * Checks the model types and their JSON forms: drives, tokens, file system items, connection
 * states, the dictionary encoder and decoder, and the atomic wrapper. Most round trips encode a
 * value, compare the result with literal JSON and decode it again, then feed in missing or
 * mistyped input to pin how strict the type is. Strictness differs by type: a drive with a bad key
 * is refused, while a token falls back to empty fields. The helper types in the unnamed namespace
 * give the dictionary coders something to convert through their to_json and from_json functions.
 */
#include <thread>
#include <unordered_set>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Common/Models/Account.h"
#include "Common/Models/Atomic.h"
#include "Common/Models/ConnectionState.h"
#include "Common/Models/DecodeError.h"
#include "Common/Models/DictionaryDecoder.h"
#include "Common/Models/DictionaryEncoder.h"
#include "Common/Models/Drive.h"
#include "Common/Models/FileSystemItem.h"
#include "Common/Models/Token.h"

namespace {
// Passing std::nullopt builds a drive without a user id, which changes both its JSON and its
// userAtDomain().
std::shared_ptr<Drive> sampleDrive(std::optional<std::uint64_t> userId = 42)
{
    // "Cafe\u0301" (decomposed) becomes "Caf\u00e9".
    return Drive::make("Cafe\xCC\x81", "U-1", "/mnt/w", "/off", "jo", "acme.example.com", "eu.example.com", "dev1",
                       "", userId);
}

// Payload for the dictionary coders: two fields that may be absent, and a time that travels as a
// floating-point number of seconds.
struct Settings {
    std::optional<int> limit;
    std::optional<std::string> name;
    std::chrono::system_clock::time_point when{};
};
void to_json(nlohmann::json& json, const Settings& value)
{
    // Starting from an object matters when both optionals are empty, and the absent ones get no
    // key at all rather than a null.
    json = nlohmann::json::object();
    if (value.limit)
        json["limit"] = *value.limit;
    if (value.name)
        json["name"] = *value.name;
    json["when"] = DictionaryEncoder::referenceDateSeconds(value.when);
}
// A missing key leaves its field untouched, so an empty object decodes to the defaults instead of
// failing.
void from_json(const nlohmann::json& json, Settings& value)
{
    if (json.contains("limit"))
        value.limit = json.at("limit").get<int>();
    if (json.contains("name"))
        value.name = json.at("name").get<std::string>();
    if (json.contains("when"))
        value.when = DictionaryDecoder::dateFromReferenceSeconds(json.at("when").get<double>());
}
// The counterpart to Settings: at() throws when "count" is missing, so decoding an empty object
// has to fail.
struct Required {
    int count = 0;
};
void from_json(const nlohmann::json& json, Required& value) { value.count = json.at("count").get<int>(); }
}

TEST(Drive, JsonRoundTripWithExactKeys)
{
    auto drive = sampleDrive();
    EXPECT_EQ(drive->driveName, "Caf\xC3\xA9");
    drive->mountStatus = true;
    drive->connectedHost = DriveHost{"Appliance", "https://10.0.0.2", 1, 0};
    auto json = drive->encode();
    ASSERT_TRUE(json.has_value());
    // The whole object is compared, so an extra, missing or renamed key fails the test as surely
    // as a wrong value.
    EXPECT_EQ(*json, (nlohmann::json{{"driveName", "Caf\xC3\xA9"},
                                    {"driveUUID", "U-1"},
                                    {"mountPoint", "/mnt/w"},
                                    {"offlinePath", "/off"},
                                    {"deviceID", "dev1"},
                                    {"mountStatus", true},
                                    {"connectedHost", {{"name", "Appliance"}, {"url", "https://10.0.0.2"}, {"type", 1}, {"state", 0}}},
                                    {"cloudStartPath", ""},
                                    {"username", "jo"},
                                    {"domainURLString", "acme.example.com"},
                                    {"actualDomainURLString", "eu.example.com"},
                                    {"userId", 42}}));
    auto decoded = Drive::decodeFrom(*json);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ((*decoded)->encode(), json);
    // The host was given type 1 and state 0, and both must survive decoding for the status to come
    // out as hybrid.
    EXPECT_EQ((*decoded)->status(), DriveStatus::hybridConnected);

    // Absent optionals are left out of the object, not written as null.
    auto withoutUser = sampleDrive(std::nullopt)->encode();
    EXPECT_FALSE(withoutUser->contains("userId"));
    EXPECT_FALSE(withoutUser->contains("connectedHost"));
}

TEST(Drive, DecodingRejectsMissingOrMistypedKeys)
{
    auto json = *sampleDrive()->encode();
    for (const char* key : {"driveName", "mountStatus", "actualDomainURLString"}) {
        // Each round erases from a fresh copy, so exactly one key is missing at a time.
        auto missing = json;
        missing.erase(key);
        EXPECT_FALSE(Drive::decodeFrom(missing).has_value()) << key;
    }
    auto mistyped = json;
    // The number 1 does not pass for true.
    mistyped["mountStatus"] = 1;
    EXPECT_FALSE(Drive::decodeFrom(mistyped).has_value());
    mistyped = json;
    // The user id is unsigned, so a negative number is refused, and so is the text "42" further
    // down.
    mistyped["userId"] = -5;
    EXPECT_FALSE(Drive::decodeFrom(mistyped).has_value());
    mistyped = json;
    mistyped["userId"] = "42";
    EXPECT_FALSE(Drive::decodeFrom(mistyped).has_value());
    // The decoding path keeps the name as sent.
    auto decomposed = json;
    decomposed["driveName"] = "Cafe\xCC\x81";
    EXPECT_EQ((*Drive::decodeFrom(decomposed))->driveName, "Cafe\xCC\x81");
}

TEST(Drive, DerivedValues)
{
    auto drive = sampleDrive();
    EXPECT_EQ(drive->domain(), "acme");
    EXPECT_EQ(drive->actualDomain(), "eu");
    // The user id is preferred over the username; without an id, as in the next check, "jo" takes
    // its place.
    EXPECT_EQ(drive->userAtDomain(), "42@acme.example.com");
    EXPECT_EQ(sampleDrive(std::nullopt)->userAtDomain(), "jo@acme.example.com");
    // The label is the first non-empty part between dots, so leading dots are skipped. Text with
    // no such part, like "...", comes back whole.
    EXPECT_EQ(domainLabel("..a.b"), "a");
    EXPECT_EQ(domainLabel("..."), "...");
    EXPECT_EQ(domainLabel(""), "");
    // The status is worked out anew on each call from mountStatus and connectedHost. Unmounted is
    // disconnected; mounted without a host is connected; a host of type 1 makes it hybrid, offline
    // here with state 1; a host of type 0 counts as plainly connected again.
    EXPECT_EQ(drive->status(), DriveStatus::disconnected);
    drive->mountStatus = true;
    EXPECT_EQ(drive->status(), DriveStatus::connected);
    drive->connectedHost = DriveHost{"a", "u", 1, 1};
    EXPECT_EQ(drive->status(), DriveStatus::hybridOffline);
    drive->connectedHost->type = 0;
    EXPECT_EQ(drive->status(), DriveStatus::connected);

    Account account{drive, std::make_shared<Token>()};
    // This form uses the username even though the drive has user id 42, and shortens the domain to
    // its first label. A domain without dots, such as "localhost", is its own label.
    EXPECT_EQ(account.usernameAtDomainLabel(), "jo@acme");
    account.drive->domainURLString = "localhost";
    EXPECT_EQ(account.usernameAtDomainLabel(), "jo@localhost");
}

TEST(Token, DetailsReplyFormRoundTrip)
{
    Token token{"U-1", "at", "acme.example.com", "rt", 7, "wg"};
    nlohmann::json json = token;
    EXPECT_EQ(json, (nlohmann::json{{"uuid", "U-1"}, {"accessToken", "at"}, {"domain", "acme.example.com"},
                                    {"refreshToken", "rt"}, {"userId", 7}, {"workgroupId", "wg"}}));
    auto back = json.get<Token>();
    EXPECT_EQ(back.accessToken, "at");
    EXPECT_EQ(back.userId, 7u);
    EXPECT_EQ(back.workgroupID, "wg");
    // Wrong types do not throw here: the numeric access token becomes "" and the negative user id
    // becomes no id.
    auto lenient = nlohmann::json{{"accessToken", 5}, {"userId", -1}}.get<Token>();
    EXPECT_EQ(lenient.accessToken, "");
    EXPECT_EQ(lenient.userId, std::nullopt);
    // A token without a user id still writes the key, with 0, whereas a drive omits it.
    EXPECT_EQ(nlohmann::json(Token{})["userId"], 0);
}

TEST(FileSystemItem, CaseInsensitiveIdentityAndAttributes)
{
    FileSystemItem folder("/A", std::nullopt, "f1", "root", FileSystemItemType::folder, "jo");
    // Everything but the type differs from the first item, the path only by case, so equality must
    // rest on the path and not on ids or owner.
    FileSystemItem same("/a", "g", "other", "p", FileSystemItemType::folder, "ann");
    EXPECT_EQ(folder, same);
    EXPECT_EQ(folder.hash(), same.hash());
    std::unordered_set<FileSystemItem> set{folder};
    EXPECT_TRUE(set.contains(same));

    // The child's path is the folder's path plus the name, and its parent id is the folder's entry
    // id.
    auto child = folder.childItemWithName("b", "g1", "e1", FileSystemItemType::file, "jo");
    EXPECT_EQ(child.path(), "/A/b");
    EXPECT_EQ(child.parentFolderID(), "f1");
    EXPECT_EQ(child.name(), "b");
    // Size and date stay absent until they are set.
    EXPECT_FALSE(child.attributes().size.has_value());
    EXPECT_FALSE(child.attributes().modificationDate.has_value());
    EXPECT_EQ(child.creationDate(), std::nullopt);

    // Both setters have to run before the first attributes() call on this folder, since later
    // changes no longer show in its attributes.
    folder.setSize(10);
    folder.setModificationDate(100.5);
    auto folderAttributes = folder.attributes();
    EXPECT_EQ(folderAttributes.fileType, static_cast<mode_t>(S_IFDIR));
    // A folder reports no size even though one was set; the file below does report its own.
    EXPECT_FALSE(folderAttributes.size.has_value());
    EXPECT_EQ(folderAttributes.posixPermissions, 0755u);
    // One date was set, and it serves as both creation and modification date.
    EXPECT_EQ(folderAttributes.creationDate, folderAttributes.modificationDate);
    // Kept after the first read.
    folder.setModificationDate(200);
    EXPECT_EQ(folder.attributes(), folderAttributes);

    FileSystemItem file("/A/c", "g", "e", "f1", FileSystemItemType::file, "jo");
    file.setSize(5);
    file.setModificationDate(50);
    EXPECT_EQ(file.attributes().size, 5u);
    EXPECT_EQ(file.attributes().fileType, static_cast<mode_t>(S_IFREG));
    // The copy takes both ids from the arguments, so passing std::nullopt clears the group id "g".
    // Size and date carry over.
    auto renamed = file.updatingWithNewEntryId("e2", std::nullopt);
    EXPECT_EQ(renamed.groupID(), std::nullopt);
    EXPECT_EQ(renamed.entryID(), "e2");
    EXPECT_EQ(renamed.creationDate(), 50.0);
    EXPECT_EQ(renamed.size(), 5u);
    // Changing the path keeps both ids, the opposite of the update above.
    auto moved = file.updatingWithNewPath("/B/c");
    EXPECT_EQ(moved.entryID(), "e");
    EXPECT_EQ(moved.groupID(), "g");
    // Raw values outside the known types give no type instead of an invalid enumerator.
    EXPECT_EQ(fileSystemItemTypeFromRawValue(2), std::nullopt);
    EXPECT_EQ(fileSystemItemTypeFromRawValue(-1), std::nullopt);
}

// Two paths name one item when they are equal without regard to case: plain ASCII letter by letter (no
// Turkish dotless i), anything else by Unicode case folding; equal items hash alike, so a set holds one.
TEST(FileSystemItem, PathIdentityAcrossScripts)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"/Stat/D1/F0001", "/stat/d1/f0001", true},
        {"/IMG", "/img", true},
        {"/a_b-9.TXT", "/A_B-9.txt", true},
        {"/a[b", "/a{b", false},     // '[' and '{' differ by the same bit as 'A' and 'a'
        {"/a@", "/a`", false},
        {"/ab", "/abc", false},
        {"/ab", "/ac", false},
        {"/K", "/\u212A", true},   // KELVIN SIGN folds to k
        {"/\u00C9t\u00E9", "/\u00E9T\u00C9", true},
        {"/\u00E9", "/e", false},
    };
    for (const auto& test : cases) {
        FileSystemItem a(test.a, std::nullopt, "1", "0", FileSystemItemType::file, "");
        FileSystemItem b(test.b, std::nullopt, "2", "0", FileSystemItemType::file, "");
        SCOPED_TRACE(std::string(test.a) + " vs " + test.b);
        EXPECT_EQ(a == b, test.same);
        // Equality is checked in both directions because the two paths may take different routes,
        // as with the ASCII "/K" against the KELVIN SIGN.
        EXPECT_EQ(b == a, test.same);
        if (test.same) {
            EXPECT_EQ(a.hash(), b.hash());
        }
        // The set finds an item by hash first and equality second, so this fails if the two
        // disagree about case.
        std::unordered_set<FileSystemItem> set{a};
        EXPECT_EQ(set.contains(b), test.same);
    }
}

TEST(ConnectionState, JsonAndReadings)
{
    EXPECT_EQ(nlohmann::json(3).get<ConnectionState>(), ConnectionState::vortiqLimitedAccess);
    // Values just outside the range on either side, and a number sent as text, throw instead of
    // mapping to some default state.
    EXPECT_THROW(nlohmann::json(4).get<ConnectionState>(), nlohmann::json::exception);
    EXPECT_THROW(nlohmann::json(-1).get<ConnectionState>(), nlohmann::json::exception);
    EXPECT_THROW(nlohmann::json("0").get<ConnectionState>(), nlohmann::json::exception);
    EXPECT_EQ(nlohmann::json(ConnectionState::vortiqConnected).dump(), "2");
    EXPECT_EQ(connectionStateForBackend(true, false), ConnectionState::vortiqLimitedAccess);
    EXPECT_EQ(connectionStateForBackend(false, false), ConnectionState::disconnected);
    // An unknown state is treated as connected here, yet below it counts as neither limited nor
    // possibly unstable.
    EXPECT_TRUE(hasConnection(std::nullopt));
    // Limited access is no full connection, but hasAnyConnection accepts it.
    EXPECT_FALSE(hasConnection(ConnectionState::vortiqLimitedAccess));
    EXPECT_TRUE(hasAnyConnection(ConnectionState::vortiqLimitedAccess));
    EXPECT_FALSE(hasAnyConnection(ConnectionState::disconnected));
    EXPECT_TRUE(hasLimitedConnection(ConnectionState::vortiqLimitedAccess));
    EXPECT_FALSE(hasLimitedConnection(std::nullopt));
    EXPECT_FALSE(canBeUnstable(std::nullopt));
    EXPECT_TRUE(canBeUnstable(ConnectionState::vortiqConnected));
}

TEST(DictionaryCoding, EncodeAndDecode)
{
    DictionaryEncoder encoder;
    // The outermost JSON value has to be an object: a list and a bare string are refused with an
    // error, while an empty map passes as {}.
    auto list = encoder.encode(std::vector<int>{1, 2});
    ASSERT_FALSE(list.has_value());
    EXPECT_EQ(list.error(), DictionaryEncoder::notADictionary());
    auto bare = encoder.encode(std::string("text"));
    ASSERT_FALSE(bare.has_value());
    EXPECT_EQ(bare.error().domain, DictionaryEncoder::kParseErrorDomain);
    EXPECT_EQ(*encoder.encode(std::map<std::string, int>{}), nlohmann::json::object());

    // The odd microseconds show whether fractions of a second survive. The time passes through a
    // double, so the comparison below allows one microsecond of rounding.
    auto when = std::chrono::system_clock::time_point(std::chrono::microseconds(1700000000123456));
    auto dictionary = encoder.encode(Settings{5, std::nullopt, when});
    ASSERT_TRUE(dictionary.has_value());
    DictionaryDecoder decoder;
    auto decoded = decoder.decode<Settings>(*dictionary);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->limit, 5);
    EXPECT_EQ(decoded->name, std::nullopt);
    EXPECT_LE(std::chrono::abs(decoded->when - when), std::chrono::microseconds(1));
    // Zero seconds must map to the reference date and back without any offset.
    EXPECT_EQ(DictionaryEncoder::referenceDateSeconds(DictionaryDecoder::dateFromReferenceSeconds(0)), 0.0);

    auto empty = decoder.decode<Settings>(nlohmann::json::object());
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(empty->limit.has_value());
    // The exception thrown by from_json reaches the caller as a result without a value.
    EXPECT_FALSE(decoder.decode<Required>(nlohmann::json::object()).has_value());
}

TEST(DictionaryCoding, Base64)
{
    const std::vector<std::uint8_t> bytes{0, 1, 2, 250, 255};
    // Lengths 0 to 5 cover every remainder modulo 3, and so every padding: 3 bytes need none, 2
    // and 5 bytes need one "=", 1 and 4 bytes need two.
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
        std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + length);
        auto text = DictionaryEncoder::base64(part);
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(DictionaryDecoder::bytesFromBase64(text), part);
    }
    EXPECT_EQ(DictionaryEncoder::base64({'M', 'a'}), "TWE=");
    // The bad inputs are, in order: missing padding, padding before data, a line break, data after
    // padding, padding alone, and a character outside the alphabet.
    for (const char* bad : {"TWE", "TW=E", "T\nWE=", "TWE=TWE=", "====", "TWE*"}) {
        auto result = DictionaryDecoder::bytesFromBase64(bad);
        ASSERT_FALSE(result.has_value()) << bad;
        EXPECT_EQ(result.error(), DecodeError::decodingBase64Failed());
        EXPECT_EQ(result.error().localizedDescription(), "Unable to decode base64 string");
    }
}

TEST(Atomic, MutateIsAtomicAcrossThreads)
{
    Atomic<int> counter(0);
    // Reading and writing back happen inside one mutate call. If two threads could interleave
    // there, increments would be lost and the total would fall short of 2 * 1000.
    auto add = [&] {
        for (int i = 0; i < 1000; ++i)
            counter.mutate([](int& value) { ++value; });
    };
    std::thread first(add);
    std::thread second(add);
    // Both threads must finish before the total is read, and a std::thread destroyed while still
    // joinable would end the program.
    first.join();
    second.join();
    EXPECT_EQ(counter.value(), 2000);
    // mutate hands back what the callback returns, here 2000 * 2; this callback only reads the
    // value.
    EXPECT_EQ(counter.mutate([](int& value) { return value * 2; }), 4000);
    counter.setValue(1);
    EXPECT_EQ(counter.value(), 1);
}
