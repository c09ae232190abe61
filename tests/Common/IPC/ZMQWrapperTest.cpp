// The ZeroMQ wrapper: error recording, empty frames, close and terminate idempotence, descriptions.
#include <gtest/gtest.h>

#include "Common/IPC/Transport/ZMQ/ZMQContext.h"
#include "Common/IPC/Transport/ZMQ/ZMQSocket.h"
#include "tests/support/TemporaryFolder.h"

TEST(ZMQWrapper, ErrorsAreRecordedAndClearedByTheNextOperation)
{
    TemporaryFolder folder;
    auto context = ZMQContext::create();
    auto router = context->socketWithType(ZMQ_ROUTER);
    std::string bad = "ipc:///nonexistent-folder/x";
    EXPECT_FALSE(router->bindToEndpoint(bad));
    EXPECT_EQ(router->endpoint(), bad);
    ASSERT_TRUE(router->lastError());
    EXPECT_EQ(router->lastError()->domain, "com.orvane.zmq.error");

    EXPECT_FALSE(router->connectToEndpoint(std::nullopt));
    EXPECT_EQ(router->lastError()->code, 22);
    EXPECT_EQ(router->lastError()->message, "Cannot connect to nil endpoint.");

    EXPECT_TRUE(router->bindToEndpoint("ipc://" + (folder.path() / "ok").string()));
    EXPECT_FALSE(router->lastError());

    // A non-blocking receive with nothing waiting is silent.
    auto pull = context->socketWithType(ZMQ_PULL);
    EXPECT_FALSE(pull->receiveDataWithFlags(ZMQ_DONTWAIT));
    EXPECT_FALSE(pull->lastError());
}

TEST(ZMQWrapper, EmptyFrameArrivesAsEmptyDataAndCloseAndTerminateAreIdempotent)
{
    TemporaryFolder folder;
    std::string endpoint = "ipc://" + (folder.path() / "pair").string();
    auto context = ZMQContext::create();
    auto receiver = context->socketWithType(ZMQ_PULL);
    auto sender = context->socketWithType(ZMQ_PUSH);
    ASSERT_TRUE(receiver->bindToEndpoint(endpoint));
    ASSERT_TRUE(sender->connectToEndpoint(endpoint));
    ASSERT_TRUE(sender->sendData("", 0));
    auto data = receiver->receiveDataWithFlags(0);
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, "");

    EXPECT_TRUE(receiver->close());
    EXPECT_TRUE(receiver->close());
    EXPECT_TRUE(receiver->isClosed());
    EXPECT_NE(receiver->description().find("type=ZMQ_PULL"), std::string::npos);
    EXPECT_NE(receiver->description().find("closed=1"), std::string::npos);
    EXPECT_FALSE(receiver->receiveDataWithFlags(0));
    EXPECT_TRUE(receiver->lastError());

    context->terminate();
    context->terminate();
    EXPECT_TRUE(context->isTerminated());
}

TEST(ZMQWrapper, TypeNames)
{
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {0, "ZMQ_PAIR"}, {1, "ZMQ_PUB"}, {2, "ZMQ_SUB"}, {3, "ZMQ_REQ"}, {4, "ZMQ_REP"}, {5, "ZMQ_DEALER"},
        {6, "ZMQ_ROUTER"}, {7, "ZMQ_PULL"}, {8, "ZMQ_PUSH"}, {9, "UNKNOWN"}, {10, "UNKNOWN"}, {11, "ZMQ_STREAM"},
        {12, "UNKNOWN"}, {-1, "UNKNOWN"}};
    for (const auto& [type, name] : cases)
        EXPECT_EQ(ZMQSocket::typeName(type), name) << type;
}
