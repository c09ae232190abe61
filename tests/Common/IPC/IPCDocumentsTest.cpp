// The JSON-RPC request, reply and notification documents, read and written.
#include <gtest/gtest.h>

#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportJSONRPCRequest.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportJSONRPCResponse.h"

TEST(IPCDocuments, RequestIsWrittenWithNullParamsAndReadWhateverTheClientSent)
{
    DKIPCTransportJSONRPCRequest request("drives_details", nullptr);
    auto bytes = request.rawData();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(nlohmann::json::parse(*bytes),
              (nlohmann::json{{"method", "drives_details"}, {"params", nullptr}, {"jsonrpc", "2.0"}, {"id", "id"}}));
    EXPECT_EQ(bytes->find(' '), std::string::npos);

    auto read = DKIPCTransportJSONRPCRequest::initWithRawData(R"({"method":"x","jsonrpc":"1.0","id":7})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->requestDataObject(),
              (nlohmann::json{{"method", "x"}, {"params", nullptr}, {"jsonrpc", "2.0"}, {"id", "id"}}));
    EXPECT_FALSE(DKIPCTransportJSONRPCRequest::initWithRawData("[1]"));
    EXPECT_FALSE(DKIPCTransportJSONRPCRequest::initWithRawData("\"m\""));
    EXPECT_FALSE(DKIPCTransportJSONRPCRequest::initWithRawData(std::string(100000, '{')));
}

struct ReplyCase {
    std::string frame;
    std::optional<nlohmann::json> result;
    int64_t requestId;
    std::optional<int> errorCode;
    std::string errorMessage;
};

TEST(IPCDocuments, RepliesAreReadByTheirResultAndErrorMembers)
{
    const std::vector<ReplyCase> cases = {
        {R"({"status":"ok"})", nlohmann::json{{"status", "ok"}}, 0, std::nullopt, ""},
        {R"({"result":[1,2],"id":7})", nlohmann::json{1, 2}, 7, std::nullopt, ""},
        {R"({"result":[1,2],"id":"id"})", nlohmann::json{1, 2}, 0, std::nullopt, ""},
        {R"({"result":null,"id":"12ab"})", nlohmann::json(), 12, std::nullopt, ""},
        {R"({"error":"broken"})", nlohmann::json{{"error", "broken"}}, 0, 666, "broken"},
        {R"({"error":{"code":-32601,"message":"nope","data":"d"}})",
         nlohmann::json{{"error", {{"code", -32601}, {"message", "nope"}, {"data", "d"}}}}, 0, -32601, "nope"},
        {R"({"error":null})", nlohmann::json{{"error", nullptr}}, 0, 0, "Serverside error."},
        {R"({"error":{"code":{}}})", nlohmann::json{{"error", {{"code", nlohmann::json::object()}}}}, 0, 0,
         "Serverside error."},
        {"", std::nullopt, 0, 666, "Deserialization error."},
        {"[", std::nullopt, 0, 666, "Deserialization error."},
        {"[3]", nlohmann::json{3}, 0, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        auto response = DKIPCTransportJSONRPCResponse::initWithRawData(c.frame);
        EXPECT_EQ(response->result(), c.result) << c.frame;
        EXPECT_EQ(response->requestId(), c.requestId) << c.frame;
        ASSERT_EQ(response->error().has_value(), c.errorCode.has_value()) << c.frame;
        if (c.errorCode) {
            EXPECT_EQ(response->error()->code, *c.errorCode) << c.frame;
            EXPECT_EQ(response->error()->message, c.errorMessage) << c.frame;
        }
    }
    auto withData = DKIPCTransportJSONRPCResponse::initWithRawData(R"({"error":{"code":1,"data":"extra"}})");
    EXPECT_EQ(withData->error()->userInfo["com.orvane.ipc.transport.error.data"], "extra");
}

TEST(IPCDocuments, OnlyObjectsAndArraysBecomeReplies)
{
    EXPECT_FALSE(DKIPCTransportJSONRPCResponse::responseWithResponseObject("ok"));
    EXPECT_FALSE(DKIPCTransportJSONRPCResponse::responseWithResponseObject(5));
    EXPECT_FALSE(DKIPCTransportJSONRPCResponse::responseWithResponseObject({{"n", std::nan("")}}));
    EXPECT_FALSE(DKIPCTransportJSONRPCResponse::responseWithResponseObject({{"text", std::string("\xff")}}));
    auto reply = DKIPCTransportJSONRPCResponse::responseWithResponseObject({{"status", "ok"}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->rawResponseData(), R"({"status":"ok"})");
}

TEST(IPCDocuments, NotificationsRoundTripAndCompare)
{
    DKIPCTransportGenericNotification plain("drives_refresh_hosts", nullptr);
    EXPECT_EQ(*plain.rawData(), R"({"name":"drives_refresh_hosts","params":{}})");
    EXPECT_EQ(plain.topic(), "");

    auto list = DKIPCTransportGenericNotification::deserializeNotificationWithRawData(R"({"name":"n"})");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0]->name(), "n");
    EXPECT_TRUE((*list)[0]->params().is_null());
    EXPECT_TRUE(DKIPCTransportGenericNotification::deserializeNotificationWithRawData("[]")->empty());
    EXPECT_FALSE(DKIPCTransportGenericNotification::deserializeNotificationWithRawData("nope"));

    DKIPCTransportGenericNotification a("n", {{"k", 1}});
    DKIPCTransportGenericNotification b("n", {{"k", 1}});
    DKIPCTransportGenericNotification c("n", {{"k", 2}});
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_FALSE(a.isEqual(&c));
    EXPECT_FALSE(a.isEqual(nullptr));
}
