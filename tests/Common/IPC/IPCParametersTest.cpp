// The checked reads of call parameters: which values read as a whole number of a range (never a
// conversion out of range), and which message names the first parameter that does not fit.
#include "Common/IPC/IPCParameters.h"

#include <gtest/gtest.h>

using json = nlohmann::json;
using IPCParameters::Kind;

// Feeds tables of JSON values to the two readers in IPCParameters and compares each outcome with
// the expected one. The first test covers integer(), which yields the number or nullopt, with its
// default limits and then with a narrow range. The second gives problem() a set of parameters and
// a list of expectations, and checks for nullopt or for the message about one parameter. The tests
// share no state, and a failing table row prints its JSON.
TEST(IPCParameters, IntegersAreWholeNumbersWithinTheirRange)
{
    struct Case {
        json value;
        std::optional<std::int64_t> expected;
    };
    // A double counts when its value is whole, and a text when all of it is a decimal number with
    // at most one sign: 25.0 gives 25 and "+40" gives 40. The double 9223372036854775808.0 is
    // 2^63, one more than the largest int64, so a plain cast would overflow.
    const Case cases[] = {
        {25, 25},
        {-1, -1},
        {25.0, 25},
        {"40", 40},
        {"+40", 40},
        {"-7", -7},
        {json(std::numeric_limits<std::int64_t>::max()), std::numeric_limits<std::int64_t>::max()},
        {json(std::numeric_limits<std::int64_t>::min()), std::numeric_limits<std::int64_t>::min()},
        // Beyond the range of an integer: refused, not converted.
        {json(std::numeric_limits<std::uint64_t>::max()), std::nullopt},
        {1e300, std::nullopt},
        {-1e300, std::nullopt},
        {9223372036854775808.0, std::nullopt},
        {"99999999999999999999", std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        // Not whole numbers.
        {25.5, std::nullopt},
        {"x", std::nullopt},
        {"40abc", std::nullopt},
        {"", std::nullopt},
        {" 4", std::nullopt},
        {"+-4", std::nullopt},
        {true, std::nullopt},
        {json::array({1}), std::nullopt},
        {json::object(), std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IPCParameters::integer(c.value), c.expected) << c.value.dump();
    // Both limits belong to the range: 65535 is accepted, while 65536 and 0 each lie one step
    // outside it.
    EXPECT_EQ(IPCParameters::integer(65535, 1, 65535), 65535);
    EXPECT_EQ(IPCParameters::integer(65536, 1, 65535), std::nullopt);
    EXPECT_EQ(IPCParameters::integer(0, 1, 65535), std::nullopt);
}

TEST(IPCParameters, TheFirstParameterThatDoesNotFitIsNamed)
{
    // The third field marks a parameter as required; enable and keys leave it out and may be
    // absent. The order matters, because the first misfit in this list is the one reported.
    const std::vector<IPCParameters::Expectation> proxy = {
        {"address", Kind::text, true}, {"port", Kind::integer, true, 1, 65535}, {"enable", Kind::flag},
        {"keys", Kind::textArray}};
    struct Case {
        json params;
        std::optional<std::string> expected;
    };
    // Null counts as missing for a required parameter, and an unlisted name such as other is
    // ignored.
    const Case cases[] = {
        {{{"address", "proxy.lan"}, {"port", 3128}}, std::nullopt},
        {{{"address", "proxy.lan"}, {"port", "3128"}, {"enable", "yes"}, {"keys", {"a", "b"}}, {"other", 1}}, std::nullopt},
        {{{"host", 1}, {"port", "x"}}, "Missing parameter \"address\""},
        {{{"address", nullptr}, {"port", 1}}, "Missing parameter \"address\""},
        {{{"address", 1}, {"port", 1}}, "Invalid parameter \"address\": expected a text"},
        {{{"address", "a"}, {"port", "x"}}, "Invalid parameter \"port\": expected an integer from 1 to 65535"},
        {{{"address", "a"}, {"port", 1e300}}, "Invalid parameter \"port\": expected an integer from 1 to 65535"},
        {{{"address", "a"}, {"port", 1}, {"enable", json::object()}}, "Invalid parameter \"enable\": expected a boolean"},
        {{{"address", "a"}, {"port", 1}, {"keys", {"a", 2}}}, "Invalid parameter \"keys\": expected an array of texts"},
        {json::array({"a", 1}), "Invalid parameters: expected an object"},
        {nullptr, "Missing parameter \"address\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IPCParameters::problem(c.params, proxy), c.expected) << c.params.dump();
}
