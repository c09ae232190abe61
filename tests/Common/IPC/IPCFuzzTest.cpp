// A bounded random test of what a hostile or broken peer can send: mutated and random request frames go
// through the request parser and the server's dispatch in process, and over the wire, and the server must
// answer a good call afterwards. The seed is fixed so a failure repeats.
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

}  // namespace

TEST(IPCFuzz, RandomFramesThroughParserAndDispatchNeverCrash)
{
    InProcessServer fixture(strictService);
    auto dispatcher = OrvaneDriveServerIncomingCallsDispatcher::dispatcherWithServer(fixture.server);
    dispatcher->setDelegate(fixture.delegate, "cli");
    dispatcher->setDefaultDelegate(fixture.delegate);
    std::mt19937 random(20261217);
    constexpr int kIterations = 3000;
    for (int i = 0; i < kIterations; ++i) {
        std::string frame = mutate(random, kSeeds[random() % kSeeds.size()]);
        auto request = DKIPCTransportJSONRPCRequest::initWithRawData(frame);
        if (!request)
            continue;
        auto result = fixture.server->handleIncomingData(request->requestDataObject());
        if (result)
            (void)request->generateResponseWithObject(result);
        (void)DKIPCTransportJSONRPCResponse::initWithRawData(frame);
    }
}

TEST(IPCFuzz, RandomFramesOverTheWireLeaveTheServerAnswering)
{
    InProcessServer fixture(strictService);
    ASSERT_TRUE(fixture.server->startServer());
    void* context = zmq_ctx_new();
    void* socket = zmq_socket(context, ZMQ_REQ);
    int timeout = 10000;
    zmq_setsockopt(socket, ZMQ_RCVTIMEO, &timeout, sizeof(timeout));
    zmq_connect(socket, fixture.api.c_str());
    std::mt19937 random(4242);
    constexpr int kFrames = 400;
    int replies = 0;
    for (int i = 0; i < kFrames; ++i) {
        std::string frame = mutate(random, kSeeds[random() % kSeeds.size()]);
        ASSERT_GE(zmq_send(socket, frame.data(), frame.size(), 0), 0);
        char buffer[256];
        ASSERT_GE(zmq_recv(socket, buffer, sizeof(buffer), 0), 0) << "no reply to frame " << i;
        ++replies;
    }
    EXPECT_EQ(replies, kFrames);
    std::string good = R"({"method":"drives_ok"})";
    zmq_send(socket, good.data(), good.size(), 0);
    char buffer[256];
    int size = zmq_recv(socket, buffer, sizeof(buffer), 0);
    ASSERT_GT(size, 0);
    EXPECT_NE(std::string(buffer, std::min<size_t>(size, sizeof(buffer))).find("drives_ok"), std::string::npos);
    int linger = 0;
    zmq_setsockopt(socket, ZMQ_LINGER, &linger, sizeof(linger));
    zmq_close(socket);
    zmq_ctx_term(context);
}
