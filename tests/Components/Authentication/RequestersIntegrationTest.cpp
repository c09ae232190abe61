// The sign-in requesters made by the factory, against the fake cloud over HTTP on 127.0.0.1: accepted
// statuses per requester, failure mapping of the transport, and the merged domain lookup.
#include <future>

#include <gtest/gtest.h>

#include "Components/Authentication/Requesters/LoginRequestersFactory.h"
#include "tests/support/FakeCloud/FakeCloud.h"

using namespace std::chrono_literals;
using json = nlohmann::json;

namespace {
constexpr auto kWait = 20s;  // bound of every wait for an answer

template <typename T>
T await(std::future<T>& future)
{
    EXPECT_EQ(future.wait_for(kWait), std::future_status::ready);
    return future.get();
}

class Requesters : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() /
                   ("orvane-requesters-" + std::to_string(::getpid()) + "-" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        auto cloud = fakecloud::FakeCloud::start({.root = m_folder / "cloud"});
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        m_factory = LoginRequestersFactory::factory("device-9", {{"X-Orvane-Action-Source", "OVD"}}, {},
                                                    SignInServiceSettings{m_cloud->baseURL(), m_cloud->baseURL()});
    }
    void TearDown() override
    {
        m_cloud.reset();
        std::filesystem::remove_all(m_folder);
    }
    void reply(const std::string& method, const std::string& path, int status, json body, int times = -1)
    {
        m_cloud->addFault({.method = method, .path = path, .status = status, .times = times, .body = body.dump()});
    }
    std::string secureURL() const { return "https://127.0.0.1:" + std::to_string(m_cloud->port()); }

    std::filesystem::path m_folder;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::shared_ptr<LoginRequestersFactory> m_factory;
};

json domainJson(const std::string& url) { return {{"workgroupDisplayName", url}, {"workgroupUrl", url}, {"workgroupName", "w"}}; }
}  // namespace

TEST_F(Requesters, DomainLookupMergesBothServicesAndFailsWithEither)
{
    reply("GET", "/userDomainsList.do", 200, {{"domains", json::array({domainJson("a.test"), domainJson("b.test")})}}, 1);
    reply("GET", "/userDomainsList.do", 404, json::object(), 1);
    std::promise<std::expected<std::vector<Domain>, DomainsError>> first;
    auto firstFuture = first.get_future();
    m_factory->domainsRequester()->domains("jo@x.test", [&](auto result) { first.set_value(std::move(result)); });
    auto merged = await(firstFuture);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->size(), 2u);
    auto requests = m_cloud->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("X-Orvane-Action-Source"), "OVD");

    reply("GET", "/userDomainsList.do", 401, json::object());
    std::promise<std::expected<std::vector<Domain>, DomainsError>> second;
    auto secondFuture = second.get_future();
    m_factory->domainsRequester()->domains("jo@x.test", [&](auto result) { second.set_value(std::move(result)); });
    auto failed = await(secondFuture);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, DomainsError::Kind::response);

    DomainsRequester none("device-9", {});
    std::promise<size_t> empty;
    auto emptyFuture = empty.get_future();
    none.domains("jo@x.test", [&](auto result) { empty.set_value(result ? result->size() : 99); });
    EXPECT_EQ(await(emptyFuture), 0u);
}

TEST_F(Requesters, MetadataRejects404AndTellsInsecureHostsOnlyWhenValidating)
{
    m_cloud->addUser("jo", "pw");
    reply("GET", "/rest/public/1.0/users/jo/domaininfo", 404, {{"error", "unknown"}}, 1);
    std::promise<std::expected<Domain, DataCheckError>> missing;
    auto missingFuture = missing.get_future();
    m_factory->authorizationMetadataRequester(m_cloud->baseURL())->validateUsername("jo", [&](auto r) { missing.set_value(r); });
    auto notFound = await(missingFuture);
    ASSERT_FALSE(notFound);
    EXPECT_EQ(notFound.error().kind, DataCheckError::Kind::response);
    EXPECT_TRUE(isUnacceptableStatus(notFound.error().response, 404));

    // https to a plain HTTP service: no secure connection.
    std::promise<std::expected<Domain, DataCheckError>> insecure;
    auto insecureFuture = insecure.get_future();
    m_factory->authorizationMetadataRequester(secureURL())->validateUsername("jo", [&](auto r) { insecure.set_value(r); });
    EXPECT_EQ(await(insecureFuture).error().kind, DataCheckError::Kind::insecureHost);
    std::promise<std::expected<bool, DataCheckError>> trusted;
    auto trustedFuture = trusted.get_future();
    m_factory->authorizationMetadataRequester(secureURL())->checkTrustedIp("code", [&](auto r) { trusted.set_value(r); });
    EXPECT_EQ(await(trustedFuture).error().kind, DataCheckError::Kind::connection);
}

TEST_F(Requesters, AuthorizationReadsErrorBodiesBelow500)
{
    reply("POST", "/orvaneoauth/1.0/authenticate", 401, {{"message", {{"errorDescription", "Bad credentials"}}}}, 1);
    reply("POST", "/orvaneoauth/1.0/authenticate", 500, {{"auth_code", "never"}}, 1);
    auto requester = m_factory->authorizationRequester(m_cloud->baseURL());
    for (auto expected : {AuthorizationError::Kind::denied, AuthorizationError::Kind::response}) {
        std::promise<std::expected<std::string, AuthorizationError>> answer;
        auto future = answer.get_future();
        requester->authCode("jo", "pw", [&](auto r) { answer.set_value(r); });
        auto result = await(future);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, expected);
    }
    auto request = m_cloud->requests().front();
    EXPECT_EQ(request.header("Authorization"), "Basic am86cHc=");
    EXPECT_EQ(request.query.find("device_id")->second, "device-9");
}
