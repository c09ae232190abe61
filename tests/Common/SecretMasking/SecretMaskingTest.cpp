// Every logger of the system gets the same secret-bearing inputs; no secret may show in what any of them
// writes: backends, log files, the IPC call log, the request logger's records and cURL text, script
// exceptions, standard output and standard error.
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include <gtest/gtest.h>
#include <httplib.h>

#include "Common/IPC/OrvaneDriveServer/IPCLogMasking.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/FileLogging/LogDispatcher.h"
#include "Common/Logger/GeneralActionsLogger.h"
#include "Common/Logger/LogRedaction.h"
#include "Common/Logger/Logger.h"
#include "Common/Logger/OrvaneLogger.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Modules/Networking/APIClient/BackendService/BaseRequest.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/CURLPreparingBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/LoggingBackendMiddleware.h"
#include "PartnerIntegrations/JavaScriptWrapper.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One row of the parameterized test: message and params go into every sink, and no string in
// secrets may appear in the result. The name becomes part of the test's name, so it has to be
// unique and made of letters, digits or underscores.
struct SecretCase {
    std::string name;
    std::string message;
    json params;
    std::vector<std::string> secrets;
};

// Secret values are "hunter2" and a letter; nothing else in the inputs contains "hunter2".
const std::vector<SecretCase>& secretCases()
{
    // In each case both the message and the params carry a secret, so free text and structured
    // values are both put to work. A value added here must also be listed in that case's secrets,
    // or its appearance in an output goes unnoticed. The values are plain letters and digits,
    // which neither JSON escaping nor percent-encoding changes, so a substring search finds them.
    static const std::vector<SecretCase> cases = {
        {"HeaderLines", "sent Authorization: Bearer hunter2a", {{"Proxy-Authorization", "Basic hunter2b"}},
         {"hunter2a", "hunter2b"}},
        {"QueryItems", "GET /x?access_token=hunter2c&page=2",
         {{"url", "https://h/tslv?authCode=hunter2d&deviceType=MOB"}}, {"hunter2c", "hunter2d"}},
        {"NestedInArrays", R"({"password":"hunter2e","user":"bob"})",
         {{"nested", {{"list", {{{"lock_token", "hunter2f"}}, {{"ok", 1}}}}}}}, {"hunter2e", "hunter2f"}},
        {"Cookies", "Cookie: session=hunter2g; theme=dark", {{"cookie", "hunter2h"}, {"client_secret", "hunter2i"}},
         {"hunter2g", "hunter2h", "hunter2i"}},
        {"LockTokens", "X-Orvane-Lock-Token: hunter2j",
         {{"refreshToken", "hunter2k"}, {"values", {"lock token: hunter2l"}}}, {"hunter2j", "hunter2k", "hunter2l"}},
        {"EscapedDocuments", R"(reply {\"accessToken\":\"hunter2m\"})",
         {{"auth_code", "hunter2n"}, {"Passwd", "hunter2o"}, {"form", "a%5Bpassword%5D=hunter2p&b=1"}},
         {"hunter2m", "hunter2n", "hunter2o", "hunter2p"}},
    };
    return cases;
}

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Joins the regular files at any depth below the folder, in whatever order the iterator yields
// them, so callers can search the text but not rely on its order. With the error_code a failed
// step ends the walk instead of throwing; a folder that does not exist gives an empty string.
std::string filesText(const fs::path& folder)
{
    std::string text;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file())
            text += readText(it->path());
    return text;
}

// A 127.0.0.1 server that answers every request with {} and secret-bearing response headers.
class EchoServer {
public:
    EchoServer()
    {
        auto answer = [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Set-Cookie", "sid=hunter2q");
            response.set_header("X-Orvane-Lock-Token", "hunter2r");
            response.set_content("{}", "application/json");
        };
        m_server.Get(".*", answer);
        m_server.Post(".*", answer);
        // Binding comes before the thread starts, so the port is already known when the
        // constructor returns and baseURL() can be used at once.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        EXPECT_TRUE(waitFor([this] { return m_server.is_running(); }));
    }
    // stop() makes the listening call return so that join() can finish; a std::thread destroyed
    // while still joinable would end the program.
    ~EchoServer()
    {
        m_server.stop();
        m_thread.join();
    }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

class SecretRequest : public BaseRequest {
public:
    SecretRequest(const SecretCase& secretCase, HTTPMethod method, ParameterEncoding encoding)
        : BaseRequest("SecretRequest", fields(secretCase, method, encoding))
    {
    }

private:
    // Static because it runs in the initializer of the base class, before there is a SecretRequest
    // object to call it on.
    static Fields fields(const SecretCase& secretCase, HTTPMethod method, ParameterEncoding encoding)
    {
        Fields fields;
        fields.endpoint = "/rest/secrets";
        json parameters = secretCase.params;
        // The key "note" is not a secret key, as the last test checks, so secrets in the message
        // have to be found in the text of the value.
        parameters["note"] = secretCase.message;
        fields.parameters = parameters;
        fields.headers = {{"Authorization", "Bearer hunter2s"}, {"Cookie", "sid=hunter2t"},
                          {"X-Orvane-Lock-Token", "hunter2u"}};
        fields.method = method;
        fields.encoding = encoding;
        return fields;
    }
};

// What one logger wrote for one case.
using Sink = std::function<std::string(const SecretCase&, const fs::path& folder)>;

std::string recordsText(const RecordingLogBackend& backend)
{
    std::string text;
    for (const auto& record : backend.records())
        text += record.message + " " + record.params.dump() + "\n";
    return text;
}

// Sends one request through a service with the logging middleware, waits for the answer, and
// returns the recorded log lines. The cURL text added at the end is built directly from the
// configuration's URL request, not taken from the log.
std::string requestLoggerText(const SecretCase& secretCase, HTTPMethod method, ParameterEncoding encoding)
{
    static EchoServer server;
    auto backend = std::make_shared<RecordingLogBackend>();
    auto logger = std::make_shared<Logger>(Logger::Backends{backend});
    auto configuration =
        std::make_shared<BackendConfiguration>(server.baseURL(), HeaderMap{{"User-Agent", "test"}}, BackendType::cloud);
    auto service = BackendFactory::backend(configuration, {std::make_shared<LoggingBackendMiddleware>(logger)}, logger, {});
    auto request = std::make_shared<SecretRequest>(secretCase, method, encoding);
    // Success and failure both complete the promise, since only the text written about the request
    // matters here. A second set_value() would throw, so the service has to call just one of the
    // callbacks, once.
    std::promise<void> done;
    service->jsonMetadata(
        request, [&](json, ResponsePtr) { done.set_value(); }, [&](BackendError, ResponsePtr) { done.set_value(); });
    EXPECT_EQ(done.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    logger->flush();
    std::string text = recordsText(*backend);
    if (auto urlRequest = configuration->urlRequest(*request))
        text += CURLPreparingBackendMiddleware::commandText(*urlRequest, false) + "\n";
    return text;
}

// Maps a name for failure messages to a function that passes one case through one logger and
// returns the text it wrote. Loggers are flushed before their output is read, as the search could
// otherwise run on incomplete text. An entry added here is run for every case.
std::vector<std::pair<std::string, Sink>> sinks()
{
    return {
        {"DKLogger",
         [](const SecretCase& c, const fs::path&) {
             auto logger = std::make_shared<DKLogger>();
             auto backend = std::make_shared<RecordingLogBackend>();
             logger->addBackend(backend);
             logger->logMessage(c.message, 200, c.params, __FILE__, __func__, __LINE__);
             logger->flush();
             return recordsText(*backend);
         }},
        {"Logger",
         [](const SecretCase& c, const fs::path&) {
             auto backend = std::make_shared<RecordingLogBackend>();
             Logger logger(Logger::Backends{backend});
             logger.error(c.message, c.params);
             logger.flush();
             return recordsText(*backend);
         }},
        {"LegacyFileLogger",
         [](const SecretCase& c, const fs::path&) {
             // Process-wide: the first instance fixes the folder for the whole test program.
             static TemporaryFolder legacyFolder("orvane-legacy");
             // Declared after the folder, so at program end this reference is released before the
             // folder object is destroyed. Within one process the files can also hold the lines of
             // earlier cases.
             static auto legacy = OrvaneLogger::create(legacyFolder.path());
             // The params are flattened into the text, so no keys reach the logger as structure
             // and the masking has to work on serialized JSON.
             legacy->Log(c.message + " " + c.params.dump(), 0);
             LogDispatcher::shared().flush();
             return filesText(legacyFolder.path());
         }},
        {"GeneralActionsLogger",
         [](const SecretCase& c, const fs::path& folder) {
             GeneralActionsLogger logger(folder / "general", GeneralActionsLogger::kLogFileName);
             logger.log(c.message + " " + c.params.dump(), MessageType::app);
             logger.flush();
             return filesText(folder / "general");
         }},
        {"GeneralActionsFailureReport",
         [](const SecretCase& c, const fs::path& folder) {
             // The log folder is a file: the append fails and its report names the file.
             std::ofstream(folder / "notAFolder") << "x";
             std::string reported;
             // The message becomes part of the file name, for example "sent Authorization: Bearer
             // hunter2a.log", so a secret can reach the report through the path. The variable
             // "reported" is declared first because the callback holds a reference to it.
             GeneralActionsLogger logger(folder / "notAFolder", c.message + ".log",
                                         GeneralActionsLogger::kMaximumLogfileSize,
                                         [&](const std::string& message, const json& params) {
                                             reported += message + " " + params.dump() + "\n";
                                         });
             logger.log("x", MessageType::app);
             logger.flush();
             EXPECT_FALSE(reported.empty());
             return reported;
         }},
        {"IPCCallLog",
         [](const SecretCase& c, const fs::path&) {
             json params = c.params;
             params["message"] = c.message;
             return IPCLogMasking::callLoggingParams("cli_add_drive", params).dump();
         }},
        {"RequestLoggerQuery",
         [](const SecretCase& c, const fs::path&) {
             return requestLoggerText(c, HTTPMethod::get, ParameterEncoding::url);
         }},
        {"RequestLoggerBody",
         [](const SecretCase& c, const fs::path&) {
             return requestLoggerText(c, HTTPMethod::post, ParameterEncoding::urlBody);
         }},
        {"ScriptException",
         [](const SecretCase& c, const fs::path&) {
             partnerkit::JavaScriptWrapper wrapper;
             ::testing::internal::CaptureStdout();
             // The inner dump() turns the params into text; the outer one turns the whole message
             // into a quoted, escaped string literal. A message such as
             // {"password":"hunter2e","user":"bob"} therefore cannot end the literal early and
             // break the script.
             wrapper.evaluateScript("throw new Error(" + json(c.message + " " + c.params.dump()).dump() + ");");
             return ::testing::internal::GetCapturedStdout();
         }},
    };
}

class SecretMasking : public ::testing::TestWithParam<SecretCase> {};

}  // namespace

// Standard error is captured around the whole loop, standard output only inside the
// ScriptException sink. GoogleTest allows one capture per stream at a time, so a sink must not
// capture standard error itself.
TEST_P(SecretMasking, NoLoggerWritesASecret)
{
    const SecretCase& secretCase = GetParam();
    ::testing::internal::CaptureStderr();
    for (const auto& [sinkName, sink] : sinks()) {
        TemporaryFolder folder("orvane-secrets");
        std::string output = sink(secretCase, folder.path());
        // The mask has to be there as well: an empty output would pass the search for secrets
        // without proving anything.
        EXPECT_NE(output.find(LogRedaction::kMask), std::string::npos) << sinkName << ": nothing masked in\n"
                                                                      << output;
        for (const auto& secret : secretCase.secrets)
            EXPECT_EQ(output.find(secret), std::string::npos) << sinkName << " wrote " << secret << ":\n" << output;
    }
    std::string errors = ::testing::internal::GetCapturedStderr();
    for (const auto& secret : secretCase.secrets)
        EXPECT_EQ(errors.find(secret), std::string::npos) << "standard error holds " << secret << ":\n" << errors;
}

INSTANTIATE_TEST_SUITE_P(Inputs, SecretMasking, ::testing::ValuesIn(secretCases()),
                         [](const auto& info) { return info.param.name; });

TEST(SecretMasking, KeysAndTextsThatCarryNoSecretStayAsTheyAre)
{
    // The expected answer is computed from the key: of these five only "tokenizerVersion_not"
    // contains "token", so it counts as secret, and the other four do not.
    for (const char* key : {"path", "user", "tokenizerVersion_not", "note", "Content-Type"})
        EXPECT_EQ(LogRedaction::isSecretKey(key), std::string_view(key).find("token") != std::string_view::npos)
            << key;
    // Secret words in several spellings: with hyphens, a blank, an underscore, camel case, and
    // "%5F", the percent-encoded underscore.
    for (const char* key : {"X-Orvane-Lock-Token", "lock token", "Proxy-Authorization", "Set-Cookie", "authCode",
                            "auth_code", "client_secret", "userPassword", "access%5Ftoken"})
        EXPECT_TRUE(LogRedaction::isSecretKey(key)) << key;
    // A secret word alone changes nothing: "Token refreshed for drive" has no separator after the
    // word, and "password: " has no value to replace.
    for (const char* text : {"Token refreshed for drive", "plain message", "https://h/path?page=2#top",
                             "password: ", R"({"user":"bob","ok":true})"})
        EXPECT_EQ(LogRedaction::redactText(text), text);
    // Only the value "s" is replaced, up to the "&"; the key and page=2 stay readable.
    EXPECT_EQ(LogRedaction::redactText("GET /x?access_token=s&page=2"),
              std::string("GET /x?access_token=") + LogRedaction::kMask + "&page=2");
    EXPECT_EQ(LogRedaction::redactParams(json{{"path", "/a"}, {"n", 1}, {"list", {1, "b"}}}),
              (json{{"path", "/a"}, {"n", 1}, {"list", {1, "b"}}}));
}
