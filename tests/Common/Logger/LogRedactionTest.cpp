/*
 * Checks that secret values are masked, first in plain text passed straight to the redaction
 * function, then in a record sent through a logger. In the second case a backend captures what it
 * is handed, which shows that masking happens before delivery.
 */
#include <gtest/gtest.h>

#include "Common/Logger/DKLogger.h"
#include "Common/Logger/LogRedaction.h"

namespace {
struct RedactionCase {
    std::string input;
    std::string expected;
};
class LogRedactionText : public ::testing::TestWithParam<RedactionCase> {};

// Keeps only the last record and has no lock, so its fields are to be read after the logger has
// been flushed.
class CapturingBackend : public DKLoggerBackendProtocol {
public:
    void logMessage(const std::string& message, int, const nlohmann::json& params, const char*, const char*,
                    int) override
    {
        lastMessage = message;
        lastParams = params;
    }
    std::string lastMessage;
    nlohmann::json lastParams;
};
}

TEST_P(LogRedactionText, MasksSecretValues)
{
    EXPECT_EQ(LogRedaction::redactText(GetParam().input), GetParam().expected);
}

// A header loses its whole value, scheme included, up to the line end; a query value ends at "&"
// and a JSON value at its closing quote. The word "Token" in ordinary prose is left alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogRedactionText,
    ::testing::Values(
        RedactionCase{"Authorization: Bearer abc.def\nHost: x", "Authorization: <redacted>\nHost: x"},
        RedactionCase{"proxy-authorization: Basic dXNlcjpw", "proxy-authorization: <redacted>"},
        RedactionCase{"GET /x?access_token=s3cr3t&page=2", "GET /x?access_token=<redacted>&page=2"},
        RedactionCase{R"({"password":"hunter2","user":"bob"})", R"({"password":"<redacted>","user":"bob"})"},
        RedactionCase{"Token refreshed for drive", "Token refreshed for drive"},
        RedactionCase{"plain message", "plain message"}));

TEST(LogRedaction, LoggersMaskSecretParamsBeforeBackends)
{
    auto logger = std::make_shared<DKLogger>();
    auto backend = std::make_shared<CapturingBackend>();
    logger->addBackend(backend);
    // Parameters are masked by key, whatever the value looks like, and also inside nested objects;
    // "path" passes unchanged.
    logger->logMessage("sent Authorization: Bearer xyz", 200,
                       {{"refreshToken", "r"}, {"Proxy-Authorization", "p"}, {"nested", {{"password", "pw"}}}, {"path", "/a"}},
                       __FILE__, __func__, __LINE__);
    logger->flush();
    EXPECT_EQ(backend->lastMessage, "sent Authorization: <redacted>");
    EXPECT_EQ(backend->lastParams, (nlohmann::json{{"refreshToken", "<redacted>"},
                                                   {"Proxy-Authorization", "<redacted>"},
                                                   {"nested", {{"password", "<redacted>"}}},
                                                   {"path", "/a"}}));
}
