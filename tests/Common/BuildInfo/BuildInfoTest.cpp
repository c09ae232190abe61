/*
 * Checks how build facts are derived from JSON bundle information, machine names, os-release text
 * and version strings. The parsing helpers get hand-written input, so those results don't depend
 * on the host. Checks on the running build's own data compare related values or test a suffix
 * instead of fixing a version. Version ordering runs from one table, with four relational
 * operators applied to each pair.
 */
#include <tuple>

#include <gtest/gtest.h>

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/BuildInfo/BuildType.h"
#include "Common/BuildInfo/VersionNumber.h"

TEST(BuildType, AnythingButExactStagingOrQaIsRelease)
{
    EXPECT_EQ(buildType({{"OrvaneBuildType", "Staging"}}), 0);
    EXPECT_EQ(buildType({{"OrvaneBuildType", "QA"}}), 2);
    EXPECT_EQ(buildType({{"OrvaneBuildType", "Release"}}), 1);
    // The match is case-sensitive. A value that isn't a string, a missing key and a null document
    // also end up as 1 instead of raising an error.
    EXPECT_EQ(buildType({{"OrvaneBuildType", "staging"}}), 1);
    EXPECT_EQ(buildType({{"OrvaneBuildType", 0}}), 1);
    EXPECT_EQ(buildType(nlohmann::json::object()), 1);
    EXPECT_EQ(buildType(nullptr), 1);
    // The raw-value parser has no such fallback: unknown text gives nullopt, which makes the last
    // check here meaningful.
    EXPECT_EQ(buildTypeFromRawValue("qa"), std::nullopt);
    EXPECT_EQ(toString(BuildType::qa), "QA");
    // The generated bundle information carries a valid type.
    EXPECT_TRUE(buildTypeFromRawValue(BuildInfo::mainBundleInfo()["OrvaneBuildType"].get<std::string>()));
}

TEST(BuildInfo, VersionAndBuildNumberRules)
{
    EXPECT_EQ(BuildInfo::appBuildNumberFrom({{"CFBundleVersion", "4.2.1_1234"}}), "1234");
    EXPECT_EQ(BuildInfo::appBuildNumberFrom({{"CFBundleVersion", "1234"}}), "1234");
    // The build number is what follows the last underscore, or the whole text when there is none.
    EXPECT_EQ(BuildInfo::appBuildNumberFrom({{"CFBundleVersion", "a_b_c"}}), "c");
    EXPECT_EQ(BuildInfo::appBuildNumberFrom({{"CFBundleVersion", 12}}), "");
    nlohmann::json info = {{"OrvaneDriveVersion", "4.2"}, {"OrvanePatch", "1"}};
    EXPECT_EQ(BuildInfo::appVersionFrom(info), "4.2.1");
    // The version and the patch are joined with a dot, so with both missing only the dot remains.
    EXPECT_EQ(BuildInfo::appVersionFrom(nlohmann::json::object()), ".");
    // An empty build number adds no underscore.
    EXPECT_EQ(BuildInfo::versionWithBuildNumber("4.2.1", ""), "4.2.1");
    EXPECT_EQ(BuildInfo::versionWithBuildNumber("4.2.1", "1234"), "4.2.1_1234");
    EXPECT_EQ(BuildInfo::appVersionWithBuildNumber(),
              BuildInfo::versionWithBuildNumber(BuildInfo::appVersion(), BuildInfo::appBuildNumber()));
}

TEST(BuildInfo, MachineFacts)
{
    EXPECT_EQ(BuildInfo::osArchFor("x86_64"), "64bit (Intel)");
    EXPECT_EQ(BuildInfo::osArchFor("aarch64"), "64bit (ARM)");
    EXPECT_EQ(BuildInfo::osArchFor("i686"), "32bit");
    EXPECT_EQ(BuildInfo::osArchFor(""), "32bit");
    EXPECT_EQ(BuildInfo::osVersionFromOsRelease("NAME=\"Debian\"\nVERSION_ID=\"12\"\n"), "12");
    // Quotes and a final newline are optional, and a missing VERSION_ID gives an empty string.
    EXPECT_EQ(BuildInfo::osVersionFromOsRelease("VERSION_ID=3.19.1"), "3.19.1");
    EXPECT_EQ(BuildInfo::osVersionFromOsRelease("NAME=x"), "");
    EXPECT_EQ(BuildInfo::orvaneFSVersion(), "");  // no FUSE library in this process
    EXPECT_TRUE(BuildInfo::fpAppGroupIdentifier().ends_with("group.com.orvane.DesktopApp"));
    EXPECT_EQ(BuildInfo::fuseAppGroupIdentifier(), BuildInfo::teamIdentifierPrefix() + "group.com.orvane.Orvane-Drive");
}

namespace {
// "neither" means that no side sorts before the other. It doesn't mean equal: "1.2" and "1.2.0"
// are unordered, yet == is false for them.
enum class Order { less, greater, neither };
}

TEST(VersionNumber, ComponentOrdering)
{
    // Numbers compare by value, so "1.10" is above "1.9". A trailing zero component doesn't count,
    // but a trailing 1 does. "1.01.9" and "1.1.2" stay unordered although 9 and 2 differ. Text is
    // case-sensitive, with "B" before "a".
    const std::tuple<const char*, const char*, Order> cases[] = {
        {"1.10", "1.9", Order::greater},  {"1.2", "1.2.1", Order::less},  {"1.2", "1.2.0", Order::neither},
        {"2", "1.99", Order::greater},    {"1.01.9", "1.1.2", Order::neither}, {"1.2a", "1.2b", Order::less},
        {"1.B", "1.a", Order::less},      {"", "0", Order::less},      {"1.2.3", "1.2.3", Order::neither},
        {"10.0", "9.9.9", Order::greater},
    };
    for (const auto& [left, right, order] : cases) {
        VersionNumber a{left, "."};
        VersionNumber b{right, "."};
        EXPECT_EQ(a < b, order == Order::less) << left << " < " << right;
        EXPECT_EQ(a > b, order == Order::greater) << left << " > " << right;
        // An unordered pair must satisfy both <= and >=, so each is the negation of the opposite
        // strict comparison.
        EXPECT_EQ(a <= b, order != Order::greater) << left << " <= " << right;
        EXPECT_EQ(a >= b, order != Order::less) << left << " >= " << right;
    }
    EXPECT_FALSE((VersionNumber{"1.2", "."} == VersionNumber{"1.2.0", "."}));
    EXPECT_TRUE((VersionNumber{"1.2", "."} == VersionNumber{"1.2", "."}));
    // The separator is part of equality, even when the text is the same.
    EXPECT_FALSE((VersionNumber{"1.2", "."} == VersionNumber{"1.2", "-"}));
    EXPECT_TRUE((VersionNumber{"4-2-1", "-"} > VersionNumber{"4-2", "-"}));
}
