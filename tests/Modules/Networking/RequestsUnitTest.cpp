/*
 * Checks, without any network traffic, the exact text and values the client's request, retry and
 * error types produce. A request object is built from plain arguments, then either asked directly
 * for its parameters, headers and excluded codes, or passed through encoded() to see the final
 * URL, headers and body. The remaining tests call the retry, error, user-agent, curl-text and
 * error-code helpers directly with hand-made inputs. The tests share no state, so they can run in
 * any order. The expected strings are compared whole in most places, so a changed separator,
 * escape or key order shows up as a failure.
 */
#include <gtest/gtest.h>

#include "Modules/Networking/APIClient/BackendService/BackendError.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/CURLPreparingBackendMiddleware.h"
#include "Common/UserInfo/HttpHeader.h"
#include "Modules/Networking/APIClient/BackendService/RequestEncoder.h"
#include "Modules/Networking/APIClient/BackendService/Requests/DeviceRequests.h"
#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"
#include "Modules/Networking/APIClient/BackendService/Requests/SignInRequests.h"
#include "Modules/Networking/URLLoading/URLError.h"

namespace {
// Runs a request through the real encoder against a fixed host, so expected URLs can be written
// out in full. An encoding failure is recorded here without ending the test, and the empty
// URLRequest returned instead makes the caller's URL comparisons fail too.
URLRequest encoded(const OVRequest& request)
{
    auto url = RequestEncoder().encode(request, "https://cloud.test", std::nullopt, true);
    EXPECT_TRUE(url);
    return url.value_or(URLRequest{});
}
}

TEST(FileSystemRequests, CreateFolderSplitsParentAndName)
{
    // The third case covers untidy input: "A//B/" gains the missing leading slash and loses the
    // doubled and trailing ones, giving parent "/A" and name "B". A folder directly under the root
    // has "/" as its parent, not an empty string.
    struct Case {
        std::string path, parent, name;
    };
    for (const auto& c : {Case{"/A/B/New", "/A/B", "New"}, Case{"/New", "/", "New"}, Case{"A//B/", "/A", "B"}}) {
        CreateFolderRequest request(c.path);
        EXPECT_EQ((*request.parameters())["parentPath"], c.parent) << c.path;
        EXPECT_EQ((*request.parameters())["name"], c.name) << c.path;
    }
}

TEST(FileSystemRequests, ListingQueryAndExcludedCodes)
{
    FolderListingRequest bare("/Docs", false, false, false, std::nullopt);
    // Flags that are false leave no trace in the query, not even the question mark; compare
    // SingleSignOnRequest below, which writes its false out.
    EXPECT_EQ(encoded(bare).url, "https://cloud.test/api/v1/fs/Docs");
    // With every option off, 404 is among the excluded codes and 403 is not.
    EXPECT_FALSE(bare.excludedStatusCodes().contains(403));
    EXPECT_TRUE(bare.excludedStatusCodes().contains(404));
    FolderListingRequest all("/Docs", true, true, true, std::string("\"e1\""));
    auto url = encoded(all);
    EXPECT_EQ(url.url, "https://cloud.test/api/v1/fs/Docs?include_collaboration=true&include_locks=true&include_perm=true");
    // The entity tag keeps its own double quotes, which are part of the value in HTTP.
    EXPECT_EQ(url.value("If-None-Match"), "\"e1\"");
    // The header carries the path in lower case, while the URL above keeps the capital D of
    // "/Docs".
    EXPECT_EQ(url.value("X-Orvane-Path"), "/docs");
}

TEST(FileSystemRequests, LockUnlockUploadAndLinks)
{
    LockFileRequest lock("/a.docx", {"Word", "Excel"}, "tok", 30);
    // Several application names share one header, joined with a vertical bar. For an empty list
    // the header is still present with an empty value, since at() would throw on a missing key.
    EXPECT_EQ(lock.headers().at("X-Orvane-Client-App-Name"), "Word|Excel");
    EXPECT_FALSE(lock.excludedStatusCodes().contains(423));
    EXPECT_EQ(LockFileRequest("/a", {}, "t", 1).headers().at("X-Orvane-Client-App-Name"), "");
    // Fractions of the lock time are cut off, not rounded: 12.9 becomes 12.
    EXPECT_EQ((*UnlockFileRequest("/a", 12.9).parameters())["total_lock_time"], 12);
    // Comparing the whole object proves that a missing lock time drops the key, rather than
    // sending null or zero.
    EXPECT_EQ(*UnlockFileRequest("/a", std::nullopt).parameters(), (nlohmann::json{{"action", "unlock"}}));

    FileUploadRequest upload("/a.txt", "/tmp/a.txt", "2024", std::string(""));
    // An empty previous entry id counts as none: the header is left out, not sent blank.
    EXPECT_FALSE(upload.headers().contains("X-Orvane-Previous-EntryId"));
    EXPECT_EQ(upload.timeout(), std::chrono::seconds(300));
    EXPECT_EQ(upload.uploadData().fileUrl, std::filesystem::path("/tmp/a.txt"));

    ViewInCloudLinkRequest file("/Shared/a.txt", false);
    // For a file, base is the containing folder without its leading slash, and path is the full
    // path. For a folder the slashes are the other way round: base keeps it and path drops it.
    EXPECT_EQ((*file.parameters())["base"], "Shared");
    EXPECT_EQ((*file.parameters())["path"], "/Shared/a.txt");
    ViewInCloudLinkRequest folder("/Shared/My Docs", true);
    EXPECT_EQ((*folder.parameters())["base"], "/Shared/My%20Docs");
    EXPECT_EQ((*folder.parameters())["path"], "Shared/My%20Docs");
    // The space is escaped twice on its way into the body: the request turns it into "%20", then
    // the encoder escapes that percent sign, giving "%2520". Dropping either step changes what the
    // receiver decodes.
    EXPECT_NE(encoded(folder).httpBody->find("My%2520Docs"), std::string::npos);

    ShareLinkRequest share({"/a", "/b"}, "/", "PUBLIC");
    auto shareURL = encoded(share);
    EXPECT_EQ(shareURL.value("Content-Type"), "application/json");
    // A list becomes one "items" pair per element, in the order given.
    EXPECT_EQ(*shareURL.httpBody, "actionSource=OVD&base=/&items=/a&items=/b&type=PUBLIC");
    EXPECT_EQ(encoded(LinkSettingsRequest("/a", true)).url, "https://cloud.test/rest/public/1.0/links/settings/a?isFolderLink=1");
}

TEST(SignInRequests, CarryCredentialsAndParametersWhereTheServiceExpectsThem)
{
    auto authCode = encoded(GenerateAuthCodeRequest("user", "pa:ss", "dev1"));
    // The value is the Base64 form of "user:pa:ss". A colon in the password does no harm, because
    // Basic authentication splits at the first colon only.
    EXPECT_EQ(authCode.value("Authorization"), "Basic dXNlcjpwYTpzcw==");
    EXPECT_EQ(authCode.url, "https://cloud.test/orvaneoauth/1.0/authenticate?device_id=dev1");
    auto token = encoded(AccessTokenRequest("c1"));
    EXPECT_EQ(token.value("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(*token.httpBody, "auth_code=c1");
    // The user name is a single path segment, so its slash must become "%2F"; left as it is, it
    // would split the name into two segments. The device id in the revocation URL below needs the
    // same.
    EXPECT_EQ(encoded(ValidateUsernameRequest("d", "john doe/x")).url,
              "https://cloud.test/rest/public/1.0/users/john%20doe%2Fx/domaininfo?deviceId=d");
    EXPECT_NE(encoded(SingleSignOnRequest("d", false, "t")).url.find("useCustomProtocol=false"), std::string::npos);
    auto twoFactor = encoded(TwoFactorAuthenticationRequest("abc"));
    // Here the parameters travel in the query, so the request must have no body at all.
    EXPECT_EQ(twoFactor.url, "https://cloud.test/tslv?authCode=abc&deviceType=MOB");
    EXPECT_FALSE(twoFactor.httpBody);
    EXPECT_EQ(encoded(RevokeTokenRequest("7", "dev/1")).url, "https://cloud.test/rest/public/1.0/devices/user/7/device/dev%2F1");
}

TEST(DeviceRequests, BodiesAndPaths)
{
    EventsInfoRequest events(100, 149, "wg");
    // The two arguments are the first and last wanted event, both included. From 100 to 149 that
    // is 149 - 100 + 1 = 50 events, and the upper bound sent is one past the last, 150.
    EXPECT_EQ((*events.parameters())["maxBatchSize"], 50);
    EXPECT_EQ((*events.parameters())["maxEventId"], 150);
    EXPECT_EQ((*events.parameters())["minEventId"], 100);
    auto diagnostics = encoded(ConfirmNetworkDiagnosticsAction("devA", "actB", RemoteActionStatus::success));
    EXPECT_EQ(diagnostics.url, "https://cloud.test/rest/public/1.0/device/devA/actB");
    EXPECT_EQ(*diagnostics.httpBody, R"({"status":"SUCCESS"})");
    EXPECT_EQ(*encoded(ConfirmLogPullActionRequest("a1")).httpBody, "actionId=a1&contact=0000000000&message=Remote_log_pull");
    // An empty folder list is still sent as "[]", so the key is present either way.
    EXPECT_EQ(*encoded(ExecutePartnerIntegrationRequest("app", "i", {"f"}, {})).httpBody,
              R"({"files":["f"],"folders":[],"integrationId":"i"})");
    CloudConfigurationRequest configuration;
    // Having no parameters is an absent value, not an empty object.
    EXPECT_FALSE(configuration.parameters());
    EXPECT_TRUE(configuration.excludedStatusCodes().contains(404));
}

TEST(RetryPolicy, RetriesOnlyWhatItsPolicyNames)
{
    URLResponse internalError;
    internalError.statusCode = 500;
    URLResponse badGateway;
    badGateway.statusCode = 502;
    Error timeout = URLError::make(-1001, "t");
    Error offlineElsewhere = Error::make("Other", -1009, "x");
    const auto& standard = RetryPolicy::standard();
    const auto& locking = RetryPolicy::locking();
    EXPECT_TRUE(standard.shouldRetry(0, std::nullopt, &internalError));
    // The two policies differ on a 500 reply: the standard one retries it, the locking one does
    // not. Both are asked with a time-out as well, at different counts.
    EXPECT_FALSE(locking.shouldRetry(0, std::nullopt, &internalError));
    EXPECT_TRUE(locking.shouldRetry(0, timeout, nullptr));
    // The error is matched by its code alone, as the domain here is "Other". The first argument is
    // the number of retries already made: 4 still allows one more, 5 does not.
    EXPECT_TRUE(standard.shouldRetry(4, offlineElsewhere, nullptr));
    EXPECT_FALSE(standard.shouldRetry(5, timeout, nullptr));
    EXPECT_FALSE(standard.shouldRetry(0, std::nullopt, &badGateway));

    // The request counts its own retries. Five calls are granted, the sixth is refused, and the
    // refusal leaves the count at 5.
    DeleteItemRequest request("/a");
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(request.retry(&internalError, std::nullopt));
    EXPECT_FALSE(request.retry(&internalError, std::nullopt));
    EXPECT_EQ(request.retryCount(), 5);
}

TEST(BackendError, CodesDescriptionsAndWarnings)
{
    auto unavailable = BackendError::response(ResponseError::unacceptableStatusCode(HttpStatusCode::serviceUnavailable));
    EXPECT_EQ(unavailable.code(), 503);
    EXPECT_EQ(unavailable.description(), "Server responded with unacceptable status code: serviceUnavailable");
    // 209 is not a listed status, so it falls back to the undefined one, whose code is -1.
    EXPECT_EQ(BackendError::response(ResponseError::unacceptableStatusCode(httpStatusCodeOrUndefined(209))).code(), -1);
    auto timedOut = BackendError::session(URLError::make(-1001, "t")).toError();
    EXPECT_EQ(timedOut.domain, "BackendError");
    // A session error hands on the code of the error underneath, so a time-out can still be
    // recognised after conversion to a plain Error.
    EXPECT_EQ(timedOut.code, -1001);
    EXPECT_TRUE(OVBackendError::shouldLogWarning(timedOut));
    EXPECT_TRUE(OVBackendError::shouldLogWarning(
        BackendError::response(ResponseError::unacceptableStatusCode(HttpStatusCode::notFound)).toError()));
    EXPECT_FALSE(OVBackendError::shouldLogWarning(
        BackendError::response(ResponseError::unacceptableStatusCode(HttpStatusCode::unauthorised)).toError()));
    // Same code as the time-out above, but another domain: the warning check looks at both.
    EXPECT_FALSE(OVBackendError::shouldLogWarning(Error::make("Other", -1001, "x")));
    auto unknownSession = BackendError::session(std::nullopt);
    EXPECT_EQ(unknownSession.code(), -1);
    EXPECT_EQ(unknownSession.description(), "Establishing session failed due to unknown error");
    EXPECT_EQ(httpStatusCodeFromRawValue(226), HttpStatusCode::IMUsed);
    // Numbers in gaps between listed codes, and beyond them, give no value instead of an unnamed
    // enum value.
    for (int missing : {209, 427, 600})
        EXPECT_FALSE(httpStatusCodeFromRawValue(missing));
}

TEST(HttpHeader, UserAgentForms)
{
    HttpHeader header("3.14.2.12", "14.5", "64bit (Intel)", std::string("en_US"));
    // The flag changes only the second field in the brackets: a single number when true, the
    // dotted version when false.
    EXPECT_EQ(header.httpHeaderWithDSSupport(true), "Orvane/3.14.2.12 (OVD; 167236; en_US; Mac; 14.5; 64bit (Intel))");
    EXPECT_EQ(header.httpHeaderWithDSSupport(false), "Orvane/3.14.2.12 (OVD; 3.14.2.12; en_US; Mac; 14.5; 64bit (Intel))");
    // A version that is already one number passes through unchanged, and a missing locale leaves
    // its field empty but keeps the separator, so later fields stay in place.
    EXPECT_EQ(HttpHeader("200000", "1", "32bit", std::nullopt).httpHeaderWithDSSupport(true),
              "Orvane/200000 (OVD; 200000; ; Mac; 1; 32bit)");
    EXPECT_EQ(HttpHeader::architectureLabel("aarch64"), "64bit (ARM)");
}

TEST(CURLPreparing, CommandTextLeavesOutCredentials)
{
    URLRequest get;
    get.url = "https://h/a";
    get.setValue("application/json", "Accept");
    get.setValue("OAUTH oauth_token=secret,oauth_version=2.0", "Authorization");
    // The Authorization header is dropped from the text while Accept stays. GET is curl's default,
    // so no method is written.
    EXPECT_EQ(CURLPreparingBackendMiddleware::commandText(get, false), "curl https://h/a \\\n\t-H 'Accept: application/json'");
    URLRequest head;
    head.url = "https://h/a";
    head.httpMethod = "HEAD";
    // HEAD needs curl's own switch; with "-X HEAD" curl would still wait for a body.
    EXPECT_EQ(CURLPreparingBackendMiddleware::commandText(head, false), "curl https://h/a --head");
    URLRequest post;
    post.url = "https://h/t";
    post.httpMethod = "POST";
    post.httpBody = "auth_code=secret";
    // The body holds a credential and must not appear in the text; only the method does.
    EXPECT_EQ(CURLPreparingBackendMiddleware::commandText(post, false), "curl https://h/t \\\n\t-X POST");
}

TEST(URLError, CurlResultsMapOntoTheCodesCallersKeyOn)
{
    EXPECT_EQ(URLError::codeForCurlResult(28, 0), -1001);   // time-out
    EXPECT_EQ(URLError::codeForCurlResult(6, 0), -1003);    // host not found
    // For curl result 7, a failed connection, the second argument decides. It is the system's
    // errno, on Linux 111 for ECONNREFUSED and 101 for ENETUNREACH.
    EXPECT_EQ(URLError::codeForCurlResult(7, 111), -1004);  // refused
    EXPECT_EQ(URLError::codeForCurlResult(7, 101), -1009);  // network unreachable
    EXPECT_EQ(URLError::codeForCurlResult(52, 0), -1005);   // empty reply
    EXPECT_EQ(URLError::codeForCurlResult(18, 0), -1005);   // partial body
    // A failed TLS handshake (35) and a certificate that did not verify (60) keep separate codes,
    // so callers can tell them apart.
    EXPECT_EQ(URLError::codeForCurlResult(35, 0), -1200);
    EXPECT_EQ(URLError::codeForCurlResult(60, 0), -1202);
}
