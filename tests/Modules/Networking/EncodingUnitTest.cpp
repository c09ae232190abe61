/*
 * Checks how a request description becomes a wire request and how a response body is read back.
 * Table-driven cases cover query text and path escaping, and the other tests cover parameter
 * encoders, header precedence, the refusal of credentials over plain HTTP, body parsing, byte
 * ranges and the address a configuration uses. Requests are built from plain fields and encoded in
 * memory, so nothing here is sent.
 */
#include <gtest/gtest.h>

#include "Modules/Networking/APIClient/BackendService/BackendConfiguration.h"
#include "Modules/Networking/APIClient/BackendService/ParameterEncoder.h"
#include "Modules/Networking/APIClient/BackendService/QuerySerialization.h"
#include "Modules/Networking/APIClient/BackendService/RequestEncoder.h"

namespace {
// Adds nothing to the base request, so the results depend only on the fields a test passes in.
class PlainRequest : public BaseRequest {
public:
    explicit PlainRequest(Fields fields) : BaseRequest("PlainRequest", std::move(fields)) {}
};

// Fills in the fields the tests vary and leaves the rest, such as method and timeout, at their
// defaults for a test to set afterwards.
BaseRequest::Fields fieldsFor(std::string endpoint, ParameterEncoding encoding = ParameterEncoding::url,
                              std::optional<nlohmann::json> parameters = std::nullopt, HeaderMap headers = {})
{
    BaseRequest::Fields fields;
    fields.endpoint = std::move(endpoint);
    fields.encoding = encoding;
    fields.parameters = std::move(parameters);
    fields.headers = std::move(headers);
    return fields;
}
}

// One input with both encoding options and the exact query text expected. In nlohmann::json
// braces, a list whose elements are all pairs starting with a string becomes an object and any
// other list an array, so {1, 2} is an array while {{"y", 1}} is an object.
struct QueryCase {
    nlohmann::json parameters;
    BoolEncoding boolEncoding;
    ArrayEncoding arrayEncoding;
    std::string expected;
};

class QuerySerializationCases : public testing::TestWithParam<QueryCase> {};

TEST_P(QuerySerializationCases, SerializesSortedAndEscaped)
{
    const auto& c = GetParam();
    EXPECT_EQ(QuerySerialization::query(c.parameters, c.boolEncoding, c.arrayEncoding), c.expected);
}

// Brackets in keys are escaped, so "ids[]" becomes ids%5B%5D, repeated for each element. The bool
// option affects real booleans only: the string "true" stays as it is under numeric. In values "/"
// and "?" stay, while "&", "=", "+", "@" and ":" are escaped. An empty array adds neither a key
// nor a stray "&".
INSTANTIATE_TEST_SUITE_P(
    Table, QuerySerializationCases,
    testing::Values(QueryCase{{{"b", 1}, {"a", "x y"}}, BoolEncoding::numeric, ArrayEncoding::brackets, "a=x%20y&b=1"},
                    QueryCase{{{"ids", {1, 2}}}, BoolEncoding::numeric, ArrayEncoding::brackets, "ids%5B%5D=1&ids%5B%5D=2"},
                    QueryCase{{{"ids", {1, 2}}}, BoolEncoding::numeric, ArrayEncoding::noBrackets, "ids=1&ids=2"},
                    QueryCase{{{"flag", true}}, BoolEncoding::numeric, ArrayEncoding::brackets, "flag=1"},
                    QueryCase{{{"flag", true}}, BoolEncoding::literal, ArrayEncoding::brackets, "flag=true"},
                    QueryCase{{{"flag", "true"}}, BoolEncoding::numeric, ArrayEncoding::brackets, "flag=true"},
                    QueryCase{{{"f", {{"y", 1}}}}, BoolEncoding::numeric, ArrayEncoding::brackets, "f%5By%5D=1"},
                    QueryCase{{{"v", "/a?b&c=d+e@f:g"}}, BoolEncoding::numeric, ArrayEncoding::brackets,
                              "v=/a?b%26c%3Dd%2Be%40f%3Ag"},
                    QueryCase{{{"n", 2.5}, {"e", nlohmann::json::array()}}, BoolEncoding::numeric,
                              ArrayEncoding::brackets, "n=2.5"}));

TEST(ParameterEncoders, PlaceParametersAsTheEncodingSays)
{
    URLRequest base;
    // The URL already has a query, so the encoder has to join with "&" and keep q=1 in front.
    base.url = "https://h/p?q=1";
    auto query = URLEncoding(ArrayEncoding::brackets, BoolEncoding::numeric).encode(base, nlohmann::json{{"a", 2}});
    ASSERT_TRUE(query);
    EXPECT_EQ(query->url, "https://h/p?q=1&a=2");

    auto form = URLBodyEncoding(ArrayEncoding::brackets, BoolEncoding::numeric).encode(base, nlohmann::json{{"ids", {1, 2}}});
    ASSERT_TRUE(form);
    EXPECT_EQ(*form->httpBody, "ids=1&ids=2");
    EXPECT_EQ(form->value("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");

    // The array under "payload" is sent bare, without the object around it. A missing "payload" is
    // not an error; the request just gets no body.
    auto array = JSONArrayEncoding().encode(base, nlohmann::json{{"payload", {{{"a", 1}}, {{"b", 2}}}}});
    ASSERT_TRUE(array);
    EXPECT_EQ(*array->httpBody, R"([{"a":1},{"b":2}])");
    auto noPayload = JSONArrayEncoding().encode(base, nlohmann::json{{"other", 1}});
    ASSERT_TRUE(noPayload);
    EXPECT_FALSE(noPayload->httpBody);

    URLRequest withoutURL;
    // A missing URL matters only when there is something to put in it: an empty object succeeds,
    // one parameter fails.
    EXPECT_TRUE(URLEncoding(ArrayEncoding::brackets, BoolEncoding::numeric).encode(withoutURL, nlohmann::json::object()));
    EXPECT_FALSE(URLEncoding(ArrayEncoding::brackets, BoolEncoding::numeric).encode(withoutURL, nlohmann::json{{"a", 1}}));
    // These two bytes can never occur in UTF-8, so the JSON text cannot be written. The encoder
    // has to return that as an error.
    auto invalidUTF8 = JSONEncoding().encode(base, nlohmann::json{{"a", std::string("\xff\xfe")}});
    ASSERT_FALSE(invalidUTF8);
    EXPECT_EQ(invalidUTF8.error().code, ParameterEncoderError::jsonEncodingFailed);
}

// An unescaped endpoint and the full URL expected for it.
struct EscapeCase {
    std::string endpoint;
    std::string expectedURL;
};

class EndpointEscaping : public testing::TestWithParam<EscapeCase> {};

// Slashes stay as separators while the text between them is escaped.
TEST_P(EndpointEscaping, EachPathSegmentIsEscapedOnItsOwn)
{
    PlainRequest request(fieldsFor(GetParam().endpoint));
    auto url = RequestEncoder().encode(request, "https://cloud.test", std::nullopt, false);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->url, GetParam().expectedURL);
}

// A raw "#" would begin a fragment and cut the path short, so it becomes %23. The percent sign is
// escaped as well: a file really named "%41" is sent as %2541 and is not mistaken for "A".
// Non-ASCII letters are escaped byte by byte from their UTF-8 form.
INSTANTIATE_TEST_SUITE_P(Table, EndpointEscaping,
                         testing::Values(EscapeCase{"/api/v1/fs/My Docs/#1", "https://cloud.test/api/v1/fs/My%20Docs/%231"},
                                         EscapeCase{"/api/v1/fs/%41", "https://cloud.test/api/v1/fs/%2541"},
                                         // A "?" in a cloud path is part of the name, not a query.
                                         EscapeCase{"/api/v1/fs/what?.txt", "https://cloud.test/api/v1/fs/what%3F.txt"},
                                         EscapeCase{"/api/v1/fs/Ä", "https://cloud.test/api/v1/fs/%C3%84"}));

TEST(RequestEncoder, HeadersTimeoutsAndAddressing)
{
    // "Same" is given here and again in the headers passed to the encoder, to show that the
    // request's own value wins.
    BaseRequest::Fields fields = fieldsFor("/api/v1/fs/a", ParameterEncoding::urlBody, nlohmann::json{{"k", "v"}},
                                           {{"Content-Type", "application/x-www-form-urlencoded"}, {"Same", "request"}});
    fields.additionalHeaders = HeaderMap{{"X-Orvane-Path", "/a"}};
    fields.timeout = std::chrono::seconds(300);
    fields.method = HTTPMethod::post;
    PlainRequest request(fields);

    auto url = RequestEncoder().encode(request, "https://cloud.test", HeaderMap{{"Same", "auth"}, {"User-Agent", "UA"}}, false);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->value("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(url->value("Same"), "request");
    EXPECT_EQ(url->value("User-Agent"), "UA");
    // Additional headers are left out of this encoding. The configuration further down, with the
    // option of value 1, does send them.
    EXPECT_FALSE(url->value("X-Orvane-Path"));
    EXPECT_EQ(url->timeoutInterval, std::chrono::seconds(300));
    EXPECT_EQ(url->httpMethod, "POST");

    auto configuration = BackendConfiguration("https://cloud.test", "10.0.0.5", std::nullopt, {200}, BackendType::appliance,
                                              {AdditionalParams{1}}, std::nullopt, std::nullopt);
    // From here on URLs are built from the appliance's address instead of its host name, still
    // over https.
    configuration.setConnectionType(BackendConfiguration::ConnectionType::ipBased);
    auto viaAddress = configuration.urlRequest(request);
    ASSERT_TRUE(viaAddress);
    EXPECT_EQ(viaAddress->url, "https://10.0.0.5/api/v1/fs/a");
    EXPECT_EQ(viaAddress->value("X-Orvane-Path"), "/a");

    // An element combining options does not count as the additional-headers option.
    auto combined = BackendConfiguration("https://cloud.test", "", std::nullopt, {200}, BackendType::cloud,
                                         {AdditionalParams{3}}, std::nullopt, std::nullopt);
    // 3 contains the bit of 1, so a plain bit test would send the header. The option is matched as
    // a whole element.
    EXPECT_FALSE(combined.urlRequest(request)->value("X-Orvane-Path"));
}

TEST(RequestEncoder, RefusesCredentialsOverPlainHTTPToRemoteHosts)
{
    // The secret sits in the parameters here and in a header below, since either one alone must be
    // enough to refuse plain HTTP to a remote host.
    PlainRequest withSecret(fieldsFor("/orvaneoauth/1.0/token", ParameterEncoding::urlBody, nlohmann::json{{"auth_code", "c"}}));
    PlainRequest plain(fieldsFor("/x"));
    HeaderMap authorization{{"Authorization", "OAUTH oauth_token=t,oauth_version=2.0"}};
    RequestEncoder encoder;
    EXPECT_FALSE(encoder.encode(withSecret, "http://cloud.test", std::nullopt, false));
    EXPECT_FALSE(encoder.encode(plain, "http://cloud.test", authorization, false));
    EXPECT_TRUE(encoder.encode(plain, "http://cloud.test", std::nullopt, false));
    // Loopback is the exception: plain HTTP with credentials is accepted there.
    EXPECT_TRUE(encoder.encode(plain, "http://127.0.0.1:8080", authorization, false));
    EXPECT_TRUE(encoder.encode(plain, "https://cloud.test", authorization, false));
    // Refused for the base URL itself, as this request has no credentials.
    EXPECT_FALSE(encoder.encode(plain, "not a url", std::nullopt, false));
}

TEST(BaseRequest, ParsesDictionariesAndWrapsEverythingElse)
{
    // An empty body counts as an empty dictionary, so a reply without content is not a parse
    // failure.
    EXPECT_EQ(*BaseRequest::parseBody(""), nlohmann::json::object());
    EXPECT_EQ(*BaseRequest::parseBody(R"({"a":1})"), (nlohmann::json{{"a", 1}}));
    // A list of objects is put under "payload", so callers receive a dictionary either way. An
    // empty list is wrapped too.
    EXPECT_EQ(*BaseRequest::parseBody(R"([{"a":1}])"), (nlohmann::json{{"payload", {{{"a", 1}}}}}));
    EXPECT_EQ(*BaseRequest::parseBody("[]"), (nlohmann::json{{"payload", nlohmann::json::array()}}));
    // Each of these is valid JSON, but neither a dictionary nor a list of objects, so it is
    // refused with a message that says so.
    for (std::string body : {"[1,2]", "\"text\"", "null", "5"}) {
        auto parsed = BaseRequest::parseBody(body);
        ASSERT_FALSE(parsed) << body;
        EXPECT_EQ(parsed.error().kind, ResponseError::Kind::malformedJSON);
        EXPECT_NE(parsed.error().description().find("is not supported"), std::string::npos) << body;
    }
    auto number = BaseRequest::parseBody("5");
    EXPECT_EQ(number.error().description(), "Parsing JSON failed: JSON format \"5\" is not supported");
    // Broken JSON fails as well, but its message must differ from the one for valid JSON of an
    // unsupported shape.
    auto brace = BaseRequest::parseBody("{");
    ASSERT_FALSE(brace);
    EXPECT_EQ(brace.error().description().find("is not supported"), std::string::npos);
}

TEST(BaseRequest, PathHeaderIsLowerCasedComposedAndEscaped)
{
    // "A" followed by a combining diaeresis composes into one letter.
    EXPECT_EQ(BaseRequest::pathHeaderValue("/Shared/A\xCC\x88 b.txt"), "/shared/\xC3\xA4%20b.txt");
    // "#", "[" and "]" pass through in this header, unlike "#" in a URL path, while "%" is still
    // escaped.
    EXPECT_EQ(BaseRequest::pathHeaderValue("/A#[1]%"), "/a#[1]%25");
    // A plain-ASCII path (taken without the Unicode library) is written as when it is part of a longer
    // path that needs the library: every ASCII character, and one that is not ASCII after them.
    std::string ascii;
    // Starts at 1 to leave out the NUL character. The letter added below is already lower case and
    // composed, so its bytes are expected back unchanged after the ASCII part.
    for (int c = 1; c < 128; ++c)
        ascii += static_cast<char>(c);
    EXPECT_EQ(BaseRequest::pathHeaderValue(ascii + "\xC3\xA9"), BaseRequest::pathHeaderValue(ascii) + "\xC3\xA9");
}

TEST(URLRequest, RangeHeaderCoversExactlyTheAskedBytes)
{
    URLRequest request;
    // The arguments are an offset and a length, and the header's last byte is inclusive: offset +
    // length - 1. One byte at 0 gives 0-0, and 1048576 bytes at 1048576 end at 2097151.
    ASSERT_TRUE(request.setRange(0, 1));
    EXPECT_EQ(request.value("Range"), "bytes=0-0");
    ASSERT_TRUE(request.setRange(1048576, 1048576));
    EXPECT_EQ(request.value("Range"), "bytes=1048576-2097151");
    // Zero bytes cannot be written as an inclusive range; it would come out as 5-4.
    EXPECT_FALSE(request.setRange(5, 0));
    // The last byte would lie past the largest 64-bit value and wrap round to 0, so the call has
    // to refuse.
    EXPECT_FALSE(request.setRange(UINT64_MAX, 2));
}

TEST(BackendConfiguration, EqualityGoesByEffectiveAddressAndConnectionType)
{
    // The two differ only in host name and share an address, so they are unequal by name and equal
    // once both are switched to the address.
    BackendConfiguration a("https://a.test", "10.0.0.5", std::nullopt, {200}, BackendType::appliance, {}, std::nullopt, std::nullopt);
    BackendConfiguration b("https://b.test", "10.0.0.5", std::nullopt, {200}, BackendType::appliance, {}, std::nullopt, std::nullopt);
    EXPECT_FALSE(a.isEqualToConfiguration(b));
    a.setConnectionType(BackendConfiguration::ConnectionType::ipBased);
    b.setConnectionType(BackendConfiguration::ConnectionType::ipBased);
    EXPECT_TRUE(a.isEqualToConfiguration(b));
    // The address form keeps the port the appliance's host name serves on.
    struct AddressCase {
        const char* baseURL;
        const char* address;
        const char* effective;
    };
    for (const auto& each : std::vector<AddressCase>{{"https://box.test:8443", "10.0.0.5", "https://10.0.0.5:8443"},
                                                     {"https://box.test", "10.0.0.5", "https://10.0.0.5"},
                                                     {"https://box.test:8443", "fd00::5", "https://[fd00::5]:8443"},
                                                     {"https://box.test:8443", "127.0.0.1:9000", "https://127.0.0.1:9000"}}) {
        BackendConfiguration byAddress(each.baseURL, each.address, std::nullopt, {200}, BackendType::appliance, {},
                                       std::nullopt, std::nullopt);
        byAddress.setConnectionType(BackendConfiguration::ConnectionType::ipBased);
        EXPECT_EQ(byAddress.effectiveBaseURL(), each.effective) << each.baseURL << " " << each.address;
    }
    // The short form accepts 200 to 499 by default, so a 4xx reply passes the status check while
    // 5xx does not.
    BackendConfiguration shortForm("https://a.test", std::nullopt, BackendType::cloud);
    EXPECT_TRUE(shortForm.acceptableStatusCodes().contains(200));
    EXPECT_TRUE(shortForm.acceptableStatusCodes().contains(499));
    EXPECT_FALSE(shortForm.acceptableStatusCodes().contains(199));
    EXPECT_FALSE(shortForm.acceptableStatusCodes().contains(500));
}
