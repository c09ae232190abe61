// The owner, co-editing and remote-lock types that leave the locking engine: their dictionary and JSON
// forms, the older single-integration form, base64, and which statuses are a remote lock.
#include <gtest/gtest.h>

#include "Common/Models/DecodeError.h"
#include "Common/Models/DictionaryEncoder.h"
#include "Components/Locking/RemoteFileLockBridge.h"

using nlohmann::json;

namespace {

// Encodes plain text, so a test can hand the decoder input whose base64 is valid and whose fault,
// if any, lies in the JSON behind it.
std::string base64Of(const std::string& text)
{
    return DictionaryEncoder::base64(std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace

TEST(FileLockOwnerBridge, DecodesTheDictionaryFormStrictly)
{
    struct Case {
        const char* name;
        json dictionary;
        bool decodes;
        std::optional<std::string> email;
    };
    // An absent email and a null email both decode to an owner without one, whereas a missing last
    // name fails the whole decode. Ids must be text: the number 42 is refused, not turned into
    // "42".
    const Case cases[] = {
        {"complete", {{"id", "42"}, {"firstName", "Ann"}, {"lastName", "Lee"}, {"email", "ann@x.test"}}, true, "ann@x.test"},
        {"no email", {{"id", "42"}, {"firstName", "Ann"}, {"lastName", "Lee"}}, true, std::nullopt},
        {"null email", {{"id", "42"}, {"firstName", "Ann"}, {"lastName", "Lee"}, {"email", nullptr}}, true, std::nullopt},
        {"numeric id", {{"id", 42}, {"firstName", "Ann"}, {"lastName", "Lee"}}, false, std::nullopt},
        {"no last name", {{"id", "42"}, {"firstName", "Ann"}}, false, std::nullopt},
        {"empty", json::object(), false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = FileLockOwnerBridge::decodeFrom(c.dictionary);
        ASSERT_EQ(owner.has_value(), c.decodes);
        if (c.decodes) {
            EXPECT_EQ(owner->id, "42");
            EXPECT_EQ(owner->lastName, "Lee");
            EXPECT_EQ(owner->email, c.email);
        }
    }
}

TEST(FileLockOwnerBridge, OwnerWithoutEmailEncodesThreeKeysAndReadsBack)
{
    OVFileLockOwner owner{"7", "Ada", "Byron", std::nullopt};
    auto dictionary = owner.encode();
    ASSERT_TRUE(dictionary);
    // The comparison covers the whole object, so writing an email key for an absent email, even
    // with null as its value, would fail here.
    EXPECT_EQ(*dictionary, (json{{"id", "7"}, {"firstName", "Ada"}, {"lastName", "Byron"}}));
    EXPECT_EQ(FileLockOwnerBridge::decodeFrom(*dictionary).value(), owner);
}

TEST(CollaborationBridge, ReadsNewAndOlderFormsAndWritesTheNewOne)
{
    struct Case {
        const char* name;
        json form;
        std::optional<std::vector<std::string>> ids;  // none: fails
    };
    // integrationIds decides when it has entries; the single integrationId steps in when the list
    // is absent or empty. When neither gives an id the decode fails, so what decodes here has at
    // least one.
    const Case cases[] = {
        {"list", {{"appId", "w"}, {"integrationIds", {"a", "b"}}}, std::vector<std::string>{"a", "b"}},
        {"older single id", {{"appId", "w"}, {"integrationId", "a"}}, std::vector<std::string>{"a"}},
        {"empty list and older id", {{"appId", "w"}, {"integrationIds", json::array()}, {"integrationId", "a"}},
         std::vector<std::string>{"a"}},
        {"list wins over older id", {{"appId", "w"}, {"integrationIds", {"b"}}, {"integrationId", "a"}},
         std::vector<std::string>{"b"}},
        {"empty list alone", {{"appId", "w"}, {"integrationIds", json::array()}}, std::nullopt},
        {"no app id", {{"integrationIds", {"a"}}}, std::nullopt},
        {"ids not a list", {{"appId", "w"}, {"integrationIds", "a"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bridge = CollaborationBridge::fromJson(c.form);
        ASSERT_EQ(bridge.has_value(), c.ids.has_value());
        if (bridge) {
            EXPECT_EQ(bridge->integrationIds, *c.ids);
            // Writing does not depend on the form that was read: {"appId":"w","integrationId":"a"}
            // comes back as {"appId":"w","integrationIds":["a"]}.
            EXPECT_EQ(bridge->toJson(), (json{{"appId", "w"}, {"integrationIds", *c.ids}}));
        }
    }
}

TEST(CollaborationBridge, Base64TellsBadAlphabetFromBadJson)
{
    OVCollaboration bridge{"office", {"i1"}};
    EXPECT_EQ(CollaborationBridge::decodeFromBase64(bridge.base64()).value(), bridge);

    // The percent sign is outside the base64 alphabet, so this must fail in the base64 step, which
    // the error's domain shows.
    auto percent = CollaborationBridge::decodeFromBase64("eyJh%");
    ASSERT_FALSE(percent);
    EXPECT_EQ(percent.error().domain, DecodeError::kDomain);
    // Four characters form one whole base64 group, so the line break falls between groups and is
    // the sole defect. A decoder that skipped whitespace would accept this text.
    auto lineBreak = CollaborationBridge::decodeFromBase64(bridge.base64().insert(4, "\n"));
    ASSERT_FALSE(lineBreak);
    EXPECT_EQ(lineBreak.error().domain, DecodeError::kDomain);

    // Here the base64 step succeeds and yields hello, which is not JSON; the different error
    // domain lets a caller tell the two failures apart.
    auto notJson = CollaborationBridge::decodeFromBase64(base64Of("hello"));
    ASSERT_FALSE(notJson);
    EXPECT_NE(notJson.error().domain, DecodeError::kDomain);
    // Valid base64 and valid JSON can still fail, since the object has no appId.
    EXPECT_FALSE(CollaborationBridge::decodeFromBase64(base64Of(R"({"integrationIds":["a"]})")));
}

TEST(RemoteFileLockBridge, OnlyLocksOfOtherPartiesAreRemoteLocks)
{
    using namespace locking;
    FileLockOwner owner{"42", "Ann", "Lee", std::nullopt};
    // The constructor arguments decide the kind: a token with a timeout makes this client's own
    // lock, an owner makes another party's.
    auto local = FileLockStatus::locked(FileLock("/a.docx", "token", Seconds(60), TimePoint()));
    auto plain = FileLockStatus::locked(FileLock("/a.docx", owner, std::nullopt));
    auto coEdited = FileLockStatus::locked(FileLock("/a.docx", owner, Collaboration{"office", {"i1"}}));

    EXPECT_FALSE(RemoteFileLockBridge::fromStatus(FileLockStatus::unlocked()));
    EXPECT_FALSE(RemoteFileLockBridge::fromStatus(local));

    auto remote = RemoteFileLockBridge::fromStatus(plain);
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->owner(), FileLockOwnerBridge::fromEngine(owner));
    EXPECT_FALSE(remote->collaboration());
    // Neither a collaboration key nor an email key may appear for a lock that has none; the
    // comparison would catch a null member too.
    EXPECT_EQ(remote->toJson(), (json{{"owner", {{"id", "42"}, {"firstName", "Ann"}, {"lastName", "Lee"}}}}));

    auto session = RemoteFileLockBridge::fromStatus(coEdited);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->collaboration(), (OVCollaboration{"office", {"i1"}}));
    EXPECT_EQ(RemoteFileLockBridge::fromJson(session->toJson()).value(), *session);
}

TEST(RemoteFileLockBridge, ReadsTheScenarioForm)
{
    auto nobody = RemoteFileLockBridge::fromJson(json::object());
    ASSERT_TRUE(nobody);
    EXPECT_FALSE(nobody->owner());
    EXPECT_FALSE(nobody->collaboration());
    // An absent member is fine, but a malformed one fails the whole lock: here the id is a number,
    // and below the collaboration has no appId.
    EXPECT_FALSE(RemoteFileLockBridge::fromJson({{"owner", {{"id", 1}}}}));
    EXPECT_FALSE(RemoteFileLockBridge::fromJson({{"collaboration", {{"integrationIds", {"a"}}}}}));
}
