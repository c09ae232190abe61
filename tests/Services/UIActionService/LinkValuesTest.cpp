// The values of a copied link: the settings decoded from the links reply and the notification they
// word, the clipboard text, the links request's body, the reasons read from a refused link's error body,
// and the language pack the file-manager extension reads.
#include <gtest/gtest.h>

#include "Platform/Localization/LocalizedStrings.h"
#include "Services/UIActionService/Links/CopyLink.h"
#include "Services/UIActionService/Links/CopyLinkErrorParser.h"
#include "Services/UIActionService/Links/CopyLinkSettings.h"
#include "Services/UIActionService/Links/LinkForFileRequest.h"
#include "Services/UIActionService/Links/UIActionLocalizedErrorFactory.h"
#include "Services/UIActionService/Strings/DKFinderExtensionLanguagePack.h"

namespace {

// One row of the decoding table. The reply is kept as JSON text so that a row can hold any shape,
// a list at the top included, and decodes says only whether a value comes back, not what it holds.
struct SettingsCase {
    const char* name;
    const char* reply;
    bool decodes;
};

TEST(CopyLinkSettings, DecodesOnlyTheReplyShapesOfTheService)
{
    // The accessibility must be present and be a known text, with the empty text counted as known.
    // An expiry field may be absent or null, but one of the wrong type rejects the whole reply:
    // the text "5" is not read as 5 clicks.
    const SettingsCase cases[] = {
        {"anyone", R"({"accessibility": "anyone", "links": [{"url": "u"}]})", true},
        {"none is the empty text", R"({"accessibility": ""})", true},
        {"null expiry counts as absent", R"({"accessibility": "domain", "expiry_date": null, "expiry_clicks": null})", true},
        {"missing accessibility", R"({"expiry_clicks": 3})", false},
        {"unknown accessibility", R"({"accessibility": "everyone"})", false},
        {"clicks as a text", R"({"accessibility": "anyone", "expiry_clicks": "5"})", false},
        {"date as a number", R"({"accessibility": "anyone", "expiry_date": 20261231})", false},
        {"not an object", R"(["anyone"])", false},
    };
    for (const auto& testCase : cases) {
        // nlohmann::json::parse throws on malformed text, so each row has to be well-formed JSON
        // even where the reply is meant to be refused.
        auto settings = CopyLinkSettings::payloadFromParams(nlohmann::json::parse(testCase.reply));
        EXPECT_EQ(settings.has_value(), testCase.decodes) << testCase.name;
    }
}

TEST(CopyLinkSettings, ClicksWinOverADayAndAnUnreadableDayExpiresNow)
{
    // Both expiry fields are set here, and the duration can hold just one of them. std::get throws
    // if the variant holds the date, so a change of precedence fails the test before the 7 is
    // compared.
    auto both = CopyLinkSettings::payloadFromParams(
        {{"accessibility", "anyone"}, {"expiry_clicks", 7}, {"expiry_date", "2030-01-02"}});
    ASSERT_TRUE(both);
    ASSERT_TRUE(both->duration());
    EXPECT_EQ(std::get<CopyLinkDurationClicks>(*both->duration()).clicks, 7);

    // The clock is read before and after the decoding, so the fallback date has to lie between the
    // two readings. The text "02/01/2030" is not in the year-first form of "2030-01-02" and gives
    // an expiry of now rather than none.
    auto before = std::chrono::system_clock::now();
    auto unreadable = CopyLinkSettings::payloadFromParams({{"accessibility", "anyone"}, {"expiry_date", "02/01/2030"}});
    ASSERT_TRUE(unreadable && unreadable->duration());
    auto date = std::get<CopyLinkDurationDate>(*unreadable->duration()).date;
    EXPECT_GE(date, before);
    EXPECT_LE(date, std::chrono::system_clock::now());

    // Without either field the settings still decode but carry no duration, which differs from the
    // unreadable day above.
    auto none = CopyLinkSettings::payloadFromParams({{"accessibility", "anyone"}});
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->duration());
}

TEST(CopyLinkSettings, NotificationTextsFollowTheAccessAndTheTable)
{
    // The result is dereferenced without a check, so a reply passed here must be one that decodes.
    auto decode = [](nlohmann::json reply) { return *CopyLinkSettings::payloadFromParams(reply); };
    // Without a translation table the English texts are filled in.
    EXPECT_EQ(decode({{"accessibility", "domain"}, {"expiry_clicks", 5}}).expirationMessage("cloud.example"),
              "cloud.example users will have access. The link will expire after 5 clicks.");
    // The day arrives year first and is worded month first: "2031-03-04" becomes 03/04/2031.
    EXPECT_EQ(decode({{"accessibility", "password"}, {"expiry_date", "2031-03-04"}}).expirationMessage("cloud.example"),
              "Anyone with this password will have access. The link will expire on 03/04/2031.");
    // An access for recipients gives no message at all, not even the sentence about access.
    EXPECT_EQ(decode({{"accessibility", "recipients"}}).expirationMessage("cloud.example"), "");
    EXPECT_EQ(decode({{"accessibility", "password"}}).expirationTitle(), "Copied to clipboard.");
    EXPECT_EQ(decode({{"accessibility", "anyone"}}).expirationTitle(), "Link copied to clipboard.");

    // The table goes into the shared main() instance, so it also affects texts read outside this
    // test until it is removed. In the access texts the expiry sentence fills the last
    // placeholder; in the serverUsers text the domain fills the one before it.
    ASSERT_TRUE(LocalizedStrings::main().installTable(
        "FinderExtension",
        {{"com.orvane.finderExtension.userNotification.information.access.serverUsers", "%@ users will have access. %@"},
         {"com.orvane.finderExtension.userNotification.information.access.clicks", "Expires after %@ clicks."},
         {"com.orvane.finderExtension.userNotification.information.access.date", "Expires on %@."},
         {"com.orvane.finderExtension.userNotification.information.access.link", "Anyone will have access. %@"}}));
    EXPECT_EQ(decode({{"accessibility", "domain"}, {"expiry_clicks", 5}}).expirationMessage("cloud.example"),
              "cloud.example users will have access. Expires after 5 clicks.");
    EXPECT_EQ(decode({{"accessibility", "anyone"}, {"expiry_date", "2031-03-04"}}).expirationMessage("cloud.example"),
              "Anyone will have access. Expires on 03/04/2031.");
    // With no expiry the last placeholder is filled with nothing, and the space before it must go
    // too: the text ends right after "access.".
    EXPECT_EQ(decode({{"accessibility", "anyone"}}).expirationMessage("cloud.example"), "Anyone will have access.");
    // Put back to the state without a table, since a later test in the same process would
    // otherwise get these texts instead of the English ones.
    LocalizedStrings::main().removeTable("FinderExtension");
}

struct PasteboardCase {
    const char* name;
    std::optional<std::string> path;
    std::optional<std::string> password;
    const char* text;
};

TEST(CopyLink, ClipboardTextCarriesThePasswordOnlyWithAPath)
{
    // The first line of the text is the last component of the path, with a trailing separator
    // ignored: "/Docs/Plans/" gives "Plans". When either the path or the password is missing, the
    // text is the bare link.
    const PasteboardCase cases[] = {
        {"link alone", "/Docs/budget.xlsx", std::nullopt, "https://l/1"},
        {"password", "/Docs/budget.xlsx", "s3cret", "budget.xlsx\nPassword: s3cret\nhttps://l/1"},
        {"folder path ending in a separator", "/Docs/Plans/", "pw", "Plans\nPassword: pw\nhttps://l/1"},
        {"password without a path", std::nullopt, "pw", "https://l/1"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(CopyLink(testCase.path, "https://l/1", testCase.password, std::nullopt).pasteboardText(), testCase.text)
            << testCase.name;
}

TEST(LinkForFileRequest, AsksForTheDefaultOptionsOfTheItemKind)
{
    // The space in the path has to reach the JSON body as it is, without URL escaping.
    LinkForFileRequest request("/Docs/a b.txt", CopyLinkItemType::file, std::nullopt);
    EXPECT_EQ(request.endpoint(), "/api/v1/links");
    EXPECT_EQ(request.method(), HTTPMethod::post);
    EXPECT_EQ(request.encoding(), ParameterEncoding::json);
    EXPECT_FALSE(request.vortiqSupported());
    // The whole body is compared, so an added or renamed key fails here.
    EXPECT_EQ(*request.parameters(), (nlohmann::json{{"path", "/Docs/a b.txt"}, {"type", "file"}, {"useDefaultSettings", true}}));
    LinkForFileRequest folder("/Docs", CopyLinkItemType::folder, std::nullopt);
    EXPECT_EQ((*folder.parameters())["type"], "folder");
}

// A body can fail in two ways: decodes is false when its shape is refused, while an empty
// description with decodes true means it was read but gave no reason.
struct ReasonCase {
    const char* name;
    const char* body;
    bool isFolder;
    bool decodes;
    std::optional<std::string> description;  // none: no reason (the user sees please-try-again)
};

TEST(CopyLinkErrorParser, ReadsTheFirstCodeAndWordsItForTheItemKind)
{
    // The wording follows isFolder and not the code, so a code about folder links on a file still
    // speaks of file links. The input errors are used when the first general error carries no
    // code. A single number among the fields of an error, such as the status 403, makes the whole
    // body undecodable, even beside a known code.
    const ReasonCase cases[] = {
        {"permission on a folder", R"({"errors": [{"code": "INSUFFICIENT_PERMISSION_ON_FILE"}]})", true, true,
         "You don't have permissions to create links for this folder."},
        {"permission on a file", R"({"errors": [{"code": "INSUFFICIENT_PERMISSION_ON_FILE"}]})", false, true,
         "You don't have permissions to create links for this file."},
        {"input error without a general code",
         R"({"errors": [{"message": "no"}], "inputErrors": {"accessibility": [{"code": "LINKS_NOACCESSTYPEALLOWED"}]}})",
         false, true, "File link sharing is disabled for this account."},
        {"folder-link code on a file follows the item",
         R"({"errors": [{"code": "LINKSETTING_USERCANNOTCREATEFOLDERLINKS"}]})", false, true,
         "File link sharing is disabled for this account."},
        {"only the first general error counts",
         R"({"errors": [{"code": "SOMETHING"}, {"code": "INSUFFICIENT_PERMISSION_ON_FILE"}]})", false, true, std::nullopt},
        {"unknown code", R"({"errors": [{"code": "RATE_LIMITED"}]})", false, true, std::nullopt},
        {"no errors at all", R"({})", false, true, std::nullopt},
        {"a number in an error object", R"({"errors": [{"code": "INSUFFICIENT_PERMISSION_ON_FILE", "status": 403}]})",
         false, false, std::nullopt},
        {"errors not a list", R"({"errors": {"code": "x"}})", false, false, std::nullopt},
    };
    for (const auto& testCase : cases) {
        auto parser = CopyLinkErrorParser::payloadFromParams(nlohmann::json::parse(testCase.body));
        // An ASSERT, as the lines below dereference the parser. Rows that are rightly refused are
        // skipped after it.
        ASSERT_EQ(parser.has_value(), testCase.decodes) << testCase.name;
        if (!parser)
            continue;
        auto reason = parser->validateWithIsDirectory(testCase.isFolder);
        ASSERT_EQ(reason.has_value(), testCase.description.has_value()) << testCase.name;
        if (reason) {
            EXPECT_EQ(reason->localizedDescription(), *testCase.description) << testCase.name;
            EXPECT_EQ(reason->domain, "com.orvane.uiactions.copyLink");
            // The parser is given only the body, so there is no status to report. An absent key
            // passes as well as a stored null, because operator[] yields null for a key that is
            // not there.
            EXPECT_TRUE(reason->userInfo["httpResponseStatusCode"].is_null()) << testCase.name;
            EXPECT_EQ(reason->userInfo["url"], "") << testCase.name;
        }
    }
}

TEST(UIActionLocalizedErrorFactory, KeepsTheStatusAndTheAddressUnderTheirKeys)
{
    URLResponse notFound;
    notFound.statusCode = 404;
    // This error keeps the address under "urlString", whereas the please-try-again error below
    // keeps it under "url". Code that reads userInfo has to know which of the two it holds.
    auto missing = UIActionLocalizedErrorFactory::localizedErrorItemNotAvailable(UIActionLocalizedErrorFactory::kShareDomain,
                                                                                &notFound, "https://c/x");
    EXPECT_EQ(missing.domain, "com.orvane.uiactions.share");
    EXPECT_EQ(missing.code, -1);
    EXPECT_EQ(missing.userInfo["urlString"], "https://c/x");
    EXPECT_EQ(missing.userInfo["httpResponseStatusCode"], 404);
    // Without a response the status is the number 0, not null, and a missing address becomes the
    // empty text.
    auto later = UIActionLocalizedErrorFactory::localizedErrorPleaseTryAgain(
        UIActionLocalizedErrorFactory::kPartnerIntegrationDomain, nullptr, std::nullopt);
    EXPECT_EQ(later.localizedDescription(), "Please try again later.");
    EXPECT_EQ(later.userInfo["httpResponseStatusCode"], 0);
    EXPECT_EQ(later.userInfo["url"], "");
}

TEST(DKFinderExtensionLanguagePack, HoldsTheTwentyThreeTextsOfTheExtension)
{
    auto pack = DKFinderExtensionLanguagePack::languagePack();
    // Adding or dropping a text in the pack means changing this count too. The loop after it
    // catches a key whose text is empty or not a string.
    ASSERT_EQ(pack.size(), 23u);
    for (const auto& [key, text] : pack.items())
        EXPECT_TRUE(text.is_string() && !text.get<std::string>().empty()) << key;
    EXPECT_EQ(pack["copyLink"], "Copy link (default options)");
    EXPECT_EQ(pack["statusError"], "Skipped");
    EXPECT_EQ(pack["searchInFolder"], "Search in this folder...");
}

}  // namespace
