// A bounded random test of what a hostile or broken peer can send: mutated and random request frames go
// through the request parser and the server's dispatch in process, and over the wire. Every reply is
// the empty refusal or a response that parses, and the server must answer a good call afterwards. The seed is fixed so a failure repeats.
#include <gtest/gtest.h>

#include <random>

#include <zmq.h>

#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportJSONRPCResponse.h"
#include "tests/Common/IPC/support/InProcessServer.h"

using namespace std::chrono_literals;

namespace {

const std::vector<std::string> kSeeds = {
    R"({"method":"drives_details","params":{"driveId":"d1"},"jsonrpc":"2.0","id":"id"})",
    R"({"method":"cli_add","params":{"password":"p","list":[1,2.5,null,true,"x"]}})",
    R"({"method":"upload_x","params":[{"token":{"a":{}}}]})",
    R"({"method":"connection_status","params":null})",
    R"([{"method":"a"}])",
    R"({"method":"\u00e9\ud83d\ude00","params":{"k":"\\\"q"}})",
};

std::string mutate(std::mt19937& random, std::string text)
{
    const std::string alphabet = "{}[]\",:\\0123456789.eE+-tfnul \xff\xc3\x80";
    int edits = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < edits; ++i) {
        size_t position = text.empty() ? 0 : random() % (text.size() + 1);
        switch (random() % 5) {
        case 0:  // insert a character
            text.insert(position, 1, alphabet[random() % alphabet.size()]);
            break;
        case 1:  // delete a run
            if (!text.empty())
                text.erase(std::min(position, text.size() - 1), 1 + random() % 4);
            break;
        case 2:  // replace a byte with any byte
            if (!text.empty())
                text[std::min(position, text.size() - 1)] = static_cast<char>(random() % 256);
            break;
        case 3:  // duplicate a slice
            if (!text.empty()) {
                size_t start = random() % text.size();
                text.insert(position, text.substr(start, 1 + random() % 16));
            }
            break;
        default:  // deep nesting
            text.insert(position, std::string(1 + random() % 400, random() % 2 ? '[' : '{'));
            break;
        }
    }
    return text;
}

std::optional<nlohmann::json> strictService(const std::string& method, const nlohmann::json& params,
                                            std::optional<Error>& error)
{
    // Reads its params the way a careless handler might; a throw must not take the server down.
    if (method.starts_with("cli"))
        return nlohmann::json{{"echo", params.at("password").get<std::string>()}};
    return nlohmann::json{{"method", method}, {"params", params}};
}

// The text of one whole message of the socket, or none when none came within its receive time-out.
std::optional<std::string> receiveMessage(void* socket)
{
    zmq_msg_t message;
    zmq_msg_init(&message);
    if (zmq_msg_recv(&message, socket, 0) < 0) {
        zmq_msg_close(&message);
        return std::nullopt;
    }
    std::string text(static_cast<const char*>(zmq_msg_data(&message)), zmq_msg_size(&message));
    zmq_msg_close(&message);
    return text;
}

}  // namespace

TEST(IPCFuzz, RandomFramesThroughParserAndDispatchGiveParsableRepliesOrRefusals)
{
    InProcessServer fixture(strictService);
    auto dispatcher = OrvaneDriveServerIncomingCallsDispatcher::dispatcherWithServer(fixture.server);
    dispatcher->setDelegate(fixture.delegate, "cli");
    dispatcher->setDefaultDelegate(fixture.delegate);
    std::mt19937 random(20261217);
    constexpr int kIterations = 3000;
    int refused = 0;
    int answered = 0;
    for (int i = 0; i < kIterations; ++i) {
        std::string frame = mutate(random, kSeeds[random() % kSeeds.size()]);
        auto request = DKIPCTransportJSONRPCRequest::initWithRawData(frame);
        if (!request) {
            ++refused;
            continue;
        }
        auto result = fixture.server->handleIncomingData(request->requestDataObject());
        if (!result)
            continue;
        auto response = request->generateResponseWithObject(result);
        ASSERT_TRUE(response) << "no response for frame " << i;
        auto raw = response->rawData();
        ASSERT_TRUE(raw) << "response of frame " << i << " cannot be written";
        EXPECT_TRUE(nlohmann::json::accept(*raw)) << "frame " << i << " got " << *raw;
        EXPECT_TRUE(DKIPCTransportJSONRPCResponse::initWithRawData(*raw)) << "frame " << i << " got " << *raw;
        ++answered;
    }
    // Both paths ran: mutations that still parse reach the dispatch, the rest is refused by the parser.
    EXPECT_GT(refused, kIterations / 10);
    EXPECT_GT(answered, kIterations / 100);

    auto good = DKIPCTransportJSONRPCRequest::initWithRawData(R"({"method":"drives_ok","params":{"a":1}})");
    ASSERT_TRUE(good);
    auto result = fixture.server->handleIncomingData(good->requestDataObject());
    ASSERT_TRUE(result) << "the dispatch no longer answers after the fuzzing";
    EXPECT_NE(result->dump().find("drives_ok"), std::string::npos) << result->dump();
}

TEST(IPCFuzz, RandomFramesOverTheWireEachGetAParsableReplyAndTheServerStillAnswers)
{
    InProcessServer fixture(strictService);
    ASSERT_TRUE(fixture.server->startServer());
    void* context = zmq_ctx_new();
    void* socket = zmq_socket(context, ZMQ_REQ);
    int timeout = 10000;
    zmq_setsockopt(socket, ZMQ_RCVTIMEO, &timeout, sizeof(timeout));
    int linger = 0;
    zmq_setsockopt(socket, ZMQ_LINGER, &linger, sizeof(linger));
    zmq_connect(socket, fixture.api.c_str());
    std::mt19937 random(4242);
    constexpr int kFrames = 400;
    int answered = 0;
    for (int i = 0; i < kFrames; ++i) {
        std::string frame = mutate(random, kSeeds[random() % kSeeds.size()]);
        ASSERT_GE(zmq_send(socket, frame.data(), frame.size(), 0), 0);
        auto reply = receiveMessage(socket);
        ASSERT_TRUE(reply) << "no reply to frame " << i;
        if (reply->empty())
            continue;  // the server's refusal of a frame it cannot read or answer
        EXPECT_TRUE(nlohmann::json::accept(*reply)) << "frame " << i << " got " << *reply;
        EXPECT_TRUE(DKIPCTransportJSONRPCResponse::initWithRawData(*reply)) << "frame " << i << " got " << *reply;
        ++answered;
    }
    EXPECT_GT(answered, 0) << "no mutated frame reached a handler";
    std::string good = R"({"method":"drives_ok"})";
    ASSERT_GE(zmq_send(socket, good.data(), good.size(), 0), 0);
    auto reply = receiveMessage(socket);
    ASSERT_TRUE(reply) << "the server no longer answers";
    auto response = DKIPCTransportJSONRPCResponse::initWithRawData(*reply);
    ASSERT_TRUE(response) << *reply;
    ASSERT_TRUE(response->result()) << *reply;
    EXPECT_EQ((*response->result())["method"], "drives_ok");
    zmq_close(socket);
    zmq_ctx_term(context);
}
