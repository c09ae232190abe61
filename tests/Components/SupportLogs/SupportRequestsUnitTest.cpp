// The support token's strict decoding, the three support requests' fields, the support backend's
// headers, the upload date text and the run's time text.
#include <gtest/gtest.h>

#include "Components/SupportLogs/Pipeline/SupportEmailLink.h"
#include "Components/SupportLogs/Pipeline/SupportLogsLocation.h"
#include "Components/SupportLogs/Pipeline/SupportLogsProvider.h"
#include "Components/SupportLogs/Pipeline/SupportLogsUploader.h"
#include "Components/SupportLogs/Token/EmailSupportRequest.h"
#include "Modules/Networking/APIClient/BackendProvider/SupportBackendConfiguration.h"
#include "Components/SupportLogs/Token/SupportTokenRequest.h"
#include "Components/SupportLogs/Token/UploadLogsRequest.h"

// The name serves as the failure text and, once cleaned of other characters, as the name of the
// generated test.
struct TokenCase {
    const char* name;
    const char* body;
    bool decodes;
};

class SupportTokenDecoding : public testing::TestWithParam<TokenCase> {};

// Both decodable bodies carry the same four values, which is why one set of fixed expectations
// serves the whole table. A failed decode must give a DecodingError, not a token with gaps.
TEST_P(SupportTokenDecoding, NeedsAllFourTextKeysWithTheirExactNames)
{
    auto token = SupportToken::decode(GetParam().body);
    EXPECT_EQ(token.has_value(), GetParam().decodes) << GetParam().name;
    if (token) {
        EXPECT_EQ(token->username(), "ann");
        EXPECT_EQ(token->email(), "ann@example.invalid");
        EXPECT_EQ(token->domain(), "https://support.example.invalid");
        EXPECT_EQ(token->accessToken(), "st-1");
    } else {
        EXPECT_EQ(token.error().domain, "DecodingError");
    }
}

// Keys beyond the four are ignored, but each of the four must be there as text in its exact
// spelling: "Domain" does not count as "domain", and the number 5 is not converted to "5".
INSTANTIATE_TEST_SUITE_P(
    Cases, SupportTokenDecoding,
    testing::Values(
        TokenCase{"complete", R"({"clientUserName":"ann","clientUserEmail":"ann@example.invalid","domain":"https://support.example.invalid","access_token":"st-1"})", true},
        TokenCase{"extra keys", R"({"clientUserName":"ann","clientUserEmail":"ann@example.invalid","domain":"https://support.example.invalid","access_token":"st-1","expires":3})", true},
        TokenCase{"no access token", R"({"clientUserName":"ann","clientUserEmail":"ann@example.invalid","domain":"https://support.example.invalid"})", false},
        TokenCase{"Domain capitalised", R"({"clientUserName":"ann","clientUserEmail":"ann@example.invalid","Domain":"https://support.example.invalid","access_token":"st-1"})", false},
        TokenCase{"number for text", R"({"clientUserName":"ann","clientUserEmail":"ann@example.invalid","domain":"https://support.example.invalid","access_token":5})", false},
        TokenCase{"not an object", R"(["ann"])", false},
        TokenCase{"not JSON", "<html>", false}),
    [](const auto& info) {
        // googletest allows only letters, digits and underscores in a parameter name, so "no
        // access token" becomes "no_access_token". The names must stay distinct after this. The
        // cast is needed because isalnum is undefined for a negative char.
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(SupportRequests, TokenRequestIsTheFixedPathFollowedByTheDeviceId)
{
    // Letters, digits and hyphens need no escaping, so both forms of the endpoint agree for this
    // id. In "../x?y" further down the slash becomes %2F and the question mark %3F, which keeps
    // the id a single path segment; the dots stay.
    SupportTokenRequest request("0F2C-77AB-device");
    EXPECT_EQ(request.endpoint(), "/rest/public/1.0/authservice/SupportTokenForLogUpload/0F2C-77AB-device");
    EXPECT_EQ(request.encodedEndpoint(), request.endpoint());
    EXPECT_EQ(request.method(), HTTPMethod::get);
    EXPECT_EQ(request.encoding(), ParameterEncoding::json);
    EXPECT_FALSE(request.parameters());
    EXPECT_TRUE(request.headers().empty());
    EXPECT_EQ(request.timeout(), std::chrono::seconds(60));
    EXPECT_TRUE(request.vortiqSupported());
    EXPECT_EQ(request.taskIdentifier(), -1);
    EXPECT_TRUE(request.excludedStatusCodes().empty());
    EXPECT_FALSE(request.additionalHeaders());
    // A device id cannot reach another endpoint.
    EXPECT_EQ(SupportTokenRequest("../x?y").encodedEndpoint(),
              "/rest/public/1.0/authservice/SupportTokenForLogUpload/..%2Fx%3Fy");
}

TEST(SupportRequests, EmailRequestCarriesTheTenFieldsAndAnEmptyContactWhenNoneWasGiven)
{
    // The link comes before the path in the argument list. Both are texts, so swapping them would
    // compile; the two distinct values here catch it.
    EmailSupportRequest request("ann", "ann@example.invalid", "It hangs", std::nullopt, "3.1.0", "Debian 12",
                                "https://s/link", "/stored/1.zip");
    EXPECT_EQ(request.endpoint(), "/rest/public/1.0/ClientSupportIssue/sendMailToSupport");
    EXPECT_EQ(request.method(), HTTPMethod::post);
    EXPECT_EQ(request.encoding(), ParameterEncoding::json);
    EXPECT_EQ(request.headers(), (HeaderMap{{"Content-Type", "application/json"}}));
    // The whole object is compared, so a missing or extra key fails as well, while the order of
    // keys does not matter. Without a contact the key stays and holds an empty text.
    nlohmann::json expected = {{"mailSubject", "OrvaneConnect Logs"}, {"mailMessage", "It hangs"},
                               {"userContact", ""},                   {"clientName", "OrvaneConnect"},
                               {"clientVersion", "3.1.0"},            {"clientOS", "Debian 12"},
                               {"logFilePath", "/stored/1.zip"},      {"logFileLink", "https://s/link"},
                               {"clientUserName", "ann"},             {"clientUserEmail", "ann@example.invalid"}};
    EXPECT_EQ(request.parameters(), expected);
    EmailSupportRequest withContact("ann", "e", "m", "+15551234", "v", "o", "l", "p");
    EXPECT_EQ((*withContact.parameters())["userContact"], "+15551234");
}

TEST(SupportRequests, UploadRequestStreamsTheArchiveWithItsSizeAndDate)
{
    // Size and date arrive as finished text and go into the headers unchanged. The body is named
    // by fileUrl while fileData stays empty, so the request itself does not hold the archive's
    // bytes.
    UploadLogsRequest request("/tmp/orvane_drive_logs_1.5.zip", "1234", "Tue, 02 Jan 2024 03:04:05 GMT");
    EXPECT_EQ(request.endpoint(), "/uploadClientLog");
    EXPECT_EQ(request.method(), HTTPMethod::post);
    EXPECT_EQ(request.headers(), (HeaderMap{{"Last-Modified", "Tue, 02 Jan 2024 03:04:05 GMT"},
                                            {"Content-Length", "1234"},
                                            {"Content-Type", "application/octet-stream"}}));
    EXPECT_EQ(request.uploadData().fileUrl, std::filesystem::path("/tmp/orvane_drive_logs_1.5.zip"));
    EXPECT_FALSE(request.uploadData().fileData);
}

TEST(SupportRequests, SupportBackendNamesTheUserAndDomainAndAuthorizesWithTheSupportToken)
{
    auto drive = Drive::make("Work", "uuid-1", "/m", "/o", "ann", "acme.example.invalid", "", "dev-1", "/", 7);
    // The empty user name shows that the header follows the token and does not fall back on the
    // drive's "ann". The address has a port and a path: Host drops both, while baseURL keeps them.
    SupportToken token("", "ann@example.invalid", "https://support.example.invalid:8443/base", "st-9");
    auto headers = SupportBackendConfiguration::headers({{"User-Agent", "ua"}}, *drive, token);
    EXPECT_EQ(headers, (HeaderMap{{"User-Agent", "ua"},
                                  {"X-Orvane-Product-Type", "OVD"},
                                  {"X-Orvane-Cust-User", ""},
                                  {"X-Orvane-Cust-Domain", "acme"},
                                  {"Host", "support.example.invalid"},
                                  {"Authorization", "OAUTH oauth_token=st-9,oauth_version=2.0"}}));
    EXPECT_EQ(SupportBackendConfiguration::baseURL(token), "https://support.example.invalid:8443/base");
}

TEST(SupportRequests, UploadDateIsAnEnglishHttpDateInGmt)
{
    using namespace std::chrono;
    // Single-digit day, hour, minute and second show the padding to two digits.
    auto time = sys_days{year{2024} / January / 2} + hours{3} + minutes{4} + seconds{5};
    EXPECT_EQ(SupportLogsUploader::httpDate(time), "Tue, 02 Jan 2024 03:04:05 GMT");
}

TEST(SupportRequests, RunTimeTextIsTheShortestRoundTripDecimal)
{
    using namespace std::chrono;
    // 1712345678123456 microseconds are 1712345678.123456 seconds. Doubles of this size lie about
    // 0.00000024 apart, so six decimals survive. Reading the text back must give exactly the same
    // double, which is why the check below compares without a tolerance.
    auto time = system_clock::time_point(microseconds(1712345678123456));
    std::string text = SupportLogsProvider::timeText(time);
    EXPECT_EQ(text, "1712345678.123456");
    EXPECT_EQ(std::stod(text), duration<double>(time.time_since_epoch()).count());
}

TEST(SupportRequests, UploadReplyNeedsPathAndLink)
{
    // The mail carries both path and link, so a reply with just one of them is refused as a whole.
    auto location = SupportLogsLocation::decode(R"({"logFilePath":"/a.zip","logFileLink":"https://l/a"})");
    ASSERT_TRUE(location);
    EXPECT_EQ(location->path, "/a.zip");
    EXPECT_EQ(location->link, "https://l/a");
    EXPECT_FALSE(SupportLogsLocation::decode(R"({"logFilePath":"/a.zip"})"));
}

TEST(SupportEmailLink, NamesItsFieldsAndEncodesEveryPart)
{
    // The recipient is encoded too: "@" becomes %40, and "?", "=" and "&" become %3F, %3D and %26,
    // so they cannot start or split the field list. Spaces in the subject turn into %20.
    EXPECT_EQ(supportEmailLink("support@orvane.example"),
              "mailto:support%40orvane.example?subject=OrvaneConnect%20support%20request&body=");
    // An address cannot smuggle in fields of its own.
    EXPECT_EQ(supportEmailLink("a@b.example?cc=x&bcc=y"),
              "mailto:a%40b.example%3Fcc%3Dx%26bcc%3Dy?subject=OrvaneConnect%20support%20request&body=");
    EXPECT_EQ(supportEmailLink(""), std::nullopt);
    // The byte 0xff occurs in no valid UTF-8 text; such an address gives no link, just like an
    // empty one.
    EXPECT_EQ(supportEmailLink(std::string("bad\xff@x")), std::nullopt);
}
