/*
 * Exercises the value types of the integration model with JSON built in memory, without running a
 * script. Decoders return either a value or an error, so a test asserts that a value is there
 * before it dereferences the result. The cases separate three outcomes of bad input: an optional
 * field becomes absent, a list in a collection becomes empty, and a missing required key fails the
 * whole decode. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "PartnerIntegrations/FileSystemItem.h"
#include "PartnerIntegrations/FilterConfiguration.h"
#include "PartnerIntegrations/IntegrationIdentity.h"
#include "PartnerIntegrations/IntegrationsCollection.h"

using namespace partnerkit;

// The action id is given only under "id" and still arrives as entryActionId, so "id" serves as its
// fallback. An optional key of the wrong kind must not fail the decode, which is why the text
// "yes" and the mixed list ["a", 1] are in the input.
TEST(Integration, DecodesKeysWithTheirFallbacksAndDefaults)
{
    auto decoded = Integration::fromJavaScriptRepresentation({{"appId", "gdocs"},
                                                              {"id", "open-doc"},
                                                              {"text", "Open in Docs"},
                                                              {"appName", "Docs"},
                                                              {"iconUrl", "https://icons/x.png"},
                                                              {"collaboration", "yes"},
                                                              {"collaborationPriority", 3},
                                                              {"actionType", "Open"},
                                                              {"mobileDependencies", {"a", 1}}});
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->entryActionId(), "open-doc");
    EXPECT_EQ(decoded->editorName(), "Docs");
    // "appName" fills editorName only; it does not stand in for an absent "name".
    EXPECT_EQ(decoded->name(), std::nullopt);
    EXPECT_EQ(decoded->iconURL(), "https://icons/x.png");
    EXPECT_FALSE(decoded->collaboration());  // wrong kind counts as absent
    EXPECT_EQ(decoded->collaborationPriority(), 3);
    // An action type the decoder does not recognise becomes `other` instead of an error.
    EXPECT_EQ(decoded->actionType(), IntegrationType::other);
    EXPECT_EQ(decoded->mobileDependencies(), std::nullopt);
    // No key of the input holds this text, and collaboration is false, so the provider name
    // depends on neither the collaboration flag nor "appName".
    EXPECT_EQ(decoded->collaborationProviderName(), "Google");
}

TEST(Integration, MissingRequiredKeysAreReportedInOrder)
{
    struct Case {
        nlohmann::json data;
        const char* message;
    };
    // Each case lacks one required key. In the third, entryActionId is present as the number 5,
    // which counts as missing because the value must be text and there is no "id" to fall back on.
    // The message names entryActionId even though "id" would also have satisfied it.
    for (const auto& c : {Case{{{"id", "x"}, {"text", "t"}}, "Missing key: appId for type: Integration"},
                          Case{{{"appId", "a"}, {"text", "t"}}, "Missing key: entryActionId for type: Integration"},
                          Case{{{"appId", "a"}, {"entryActionId", 5}, {"text", "t"}},
                               "Missing key: entryActionId for type: Integration"},
                          Case{{{"appId", "a"}, {"id", "x"}}, "Missing key: text for type: Integration"}}) {
        auto decoded = Integration::fromJavaScriptRepresentation(c.data);
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error().message, c.message);
    }
}

TEST(Integration, OfficeBetaNamesAndIdentity)
{
    auto desktop = Integration::fromJavaScriptRepresentation(
        {{"appId", "mswopibeta"}, {"entryActionId", "msBetaExcelDesktopEdit"}, {"text", "t"}, {"name", "Other"}});
    auto online = Integration::fromJavaScriptRepresentation(
        {{"appId", "mswopibeta"}, {"entryActionId", "msBetaWordOnlineEdit"}, {"text", "t"}});
    auto plain = Integration::fromJavaScriptRepresentation(
        {{"appId", "mswopi"}, {"entryActionId", "edit"}, {"text", "t"}, {"name", "Word"}});
    ASSERT_TRUE(desktop && online && plain);
    // For the beta app id the name follows from the entry action: the Excel desktop action gives
    // the desktop name and replaces the supplied "Other", while the Word online action gives the
    // online name with no "name" in the input.
    EXPECT_EQ(desktop->name(), "Microsoft Office Desktop");
    EXPECT_EQ(online->name(), "Microsoft Office Online");
    // Both beta integrations share one app id, so the identifier adds the name to tell them apart:
    // "appId" + "mswopibeta" + "name" + the name. Outside the beta the bare app id is enough, even
    // when a name is present.
    EXPECT_EQ(uniqueIdentifier(*desktop), "appIdmswopibetanameMicrosoft Office Desktop");
    EXPECT_EQ(uniqueIdentifier(*plain), "mswopi");
    EXPECT_EQ(*desktop, *online);  // equality is by app id only
    EXPECT_FALSE(*desktop == *plain);
}

TEST(Integration, LimitationsHitNeedsAKnownKeyAndAValue)
{
    auto base = nlohmann::json{{"appId", "mswopi"}, {"id", "e"}, {"text", "t"}};
    struct Case {
        nlohmann::json extra;
        std::optional<size_t> count;
        std::optional<std::int64_t> limit;
    };
    for (const auto& c : {
             // A hit is kept only if its key is known and "limitations" has an entry for it.
             // Without that entry, or with the key "other", the list is present but empty. A key
             // that is not text makes the whole list absent. In the last case the hit counts, but
             // "big" is no number, so there is no size limit.
             Case{{{"limitationsHit", {{{"key", "sizeKB"}}}}, {"limitations", {{"sizeKB", 2048}}}}, 1, 2048},
             Case{{{"limitationsHit", {{{"key", "sizeKB"}}}}}, 0, std::nullopt},
             Case{{{"limitationsHit", {{{"key", "other"}}}}, {"limitations", {{"other", 1}}}}, 0, std::nullopt},
             Case{{{"limitationsHit", {{{"key", 1}}}}, {"limitations", {{"sizeKB", 1}}}}, std::nullopt, std::nullopt},
             Case{{{"limitationsHit", {{{"key", "sizeKB"}}}}, {"limitations", {{"sizeKB", "big"}}}}, 1, std::nullopt},
         }) {
        // Each case starts from a fresh copy, so the limitations of one case cannot reach the
        // next.
        auto data = base;
        data.update(c.extra);
        SCOPED_TRACE(data.dump());
        auto decoded = Integration::fromJavaScriptRepresentation(data);
        ASSERT_TRUE(decoded.has_value());
        if (c.count) {
            ASSERT_TRUE(decoded->limitationsHit().has_value());
            EXPECT_EQ(decoded->limitationsHit()->size(), *c.count);
        } else {
            EXPECT_FALSE(decoded->limitationsHit().has_value());
        }
        EXPECT_EQ(fileSizeLimit(*decoded), c.limit);
    }
}

TEST(IntegrationsCollection, ListsThatAreNotListsOfObjectsAreEmptyAndOneBadElementFailsAll)
{
    auto empty = IntegrationsCollection::fromJavaScriptRepresentation(nlohmann::json::object());
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->contextMenu.empty() && empty->preview.empty());

    // A list holding null is not a list of objects and decodes as empty, without affecting its
    // neighbour: preview still yields its one integration.
    auto withNull = IntegrationsCollection::fromJavaScriptRepresentation(
        {{"contextMenu", {nullptr}}, {"preview", {{{"appId", "a"}, {"id", "b"}, {"text", "c"}}}}});
    ASSERT_TRUE(withNull.has_value());
    EXPECT_TRUE(withNull->contextMenu.empty());
    EXPECT_EQ(withNull->preview.size(), 1u);

    // The link_preview entry is complete, but the more_menu entry has only an app id. That one
    // element fails the whole collection, so no partial result is returned.
    auto definitions = IntegrationDefinitionsCollection::fromJavaScriptRepresentation(
        {{"link_preview", {{{"appId", "a"}, {"id", "b"}, {"text", "c"}}}}, {"more_menu", {{{"appId", "a"}}}}});
    ASSERT_FALSE(definitions.has_value());
}

TEST(FilterConfiguration, RepresentationsCarryExactlyTheirKeys)
{
    IntegrationsFilterConfiguration desktop("acme", nlohmann::json::object());
    // Comparing the whole object also catches an extra key; empty definitions are still sent as {}
    // and not left out.
    EXPECT_EQ(*desktop.javaScriptRepresentation(),
              (nlohmann::json{{"domain", "acme"}, {"definitions", nlohmann::json::object()}}));
    MobileIntegrationsFilterConfiguration mobile("acme", {{"k", 1}}, MobileIntegrationsFilterConfiguration::MobileDevice::iOS);
    EXPECT_EQ((*mobile.javaScriptRepresentation())["mobileDevice"], "iOS");
    EXPECT_EQ(MobileIntegrationsFilterConfiguration::mobileDeviceFromText("android"), std::nullopt);
    EXPECT_EQ(fileSystemItemPermissionFromRawValue(2), FileSystemItemPermission::viewer);
    EXPECT_EQ(stringValue(FileSystemItemPermission::editor), "editor");
    // Raw values come from outside the enum, so one without a permission, such as 5, gives no
    // value instead of an invalid enumerator.
    EXPECT_EQ(fileSystemItemPermissionFromRawValue(5), std::nullopt);
}
