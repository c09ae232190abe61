/*
 * Checks rules that hold across whole tables of constants, so that an entry added later is covered
 * without a new test. The command names and configuration keys are walked through their lists,
 * with a set to catch duplicates, and a few exact spellings are pinned because other code depends
 * on the text. The throttling rates are checked by sample values on both sides of the limits.
 */
#include <cctype>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Common/Constants/OVBandwidthThrottlingValues.h"
#include "Common/Constants/OVCliCommand.h"
#include "Common/Constants/OVCloudConfigurationKeys.h"

TEST(OVCliCommand, EveryNameIsUniqueAndRoutesToTheCommandLineService)
{
    std::set<std::string_view> seen;
    for (auto name : OVCliCommand::allNames) {
        EXPECT_TRUE(name.starts_with("cli_")) << name;
        EXPECT_EQ(name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string_view::npos) << name;
        // The second member of the insert result is false when the name was already present.
        EXPECT_TRUE(seen.insert(name).second) << "duplicate " << name;
    }
    for (auto status : OVCliCommand::statusNames)
        EXPECT_TRUE(status.ends_with("_status")) << status;
    EXPECT_STREQ(OVCliCommand::showCURLLogs, "cli_show_curl_logs");
}

TEST(OVCloudConfigurationKeys, OnlyTheChunkKeysStartUpperCase)
{
    std::set<std::string_view> seen;
    for (auto key : OVCloudConfigurationKeys::allKeys) {
        EXPECT_TRUE(seen.insert(key).second) << "duplicate " << key;
        // The cast matters because isupper is undefined for negative values, which a plain char
        // can hold.
        bool upper = std::isupper(static_cast<unsigned char>(key.front()));
        bool chunkKey = key == OVCloudConfigurationKeys::recommendedChunkSize ||
                        key == OVCloudConfigurationKeys::recommendedChunkUploadFileSize;
        // Comparing the two flags checks both directions: a chunk key must start upper case, and
        // no other key may.
        EXPECT_EQ(upper, chunkKey) << key;
    }
    EXPECT_STREQ(OVCloudConfigurationKeys::connectivityCheckTimeout, "connectivityCheckTimeoutSec");
    EXPECT_STREQ(OVCloudConfigurationKeys::sameSubnetPolicy, "tdp.subnet");
    // The crash reporter's sample rate travels under the key the daemons read.
    EXPECT_STREQ(OVCloudConfigurationKeys::sentrySampleRate, "sentrySampleRateMac");
}

TEST(OVBandwidthThrottlingValues, RateValidity)
{
    // 24 and 25 mark the lower edge of the positive rates; 0 and -1 are accepted apart from that
    // range, while -2 is not.
    for (long long rate : {0LL, -1LL, 25LL, 100000LL})
        EXPECT_TRUE(OVBandwidthThrottlingValues::isValidRate(rate)) << rate;
    for (long long rate : {1LL, 24LL, -2LL, -1000LL})
        EXPECT_FALSE(OVBandwidthThrottlingValues::isValidRate(rate)) << rate;
}
