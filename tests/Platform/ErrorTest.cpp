/*
 * Checks that an Error keeps its message and a wrapped lower error through userInfo and JSON, and
 * that TRY hands a failed step's error up to the caller unchanged.
 */
#include <gtest/gtest.h>

#include "Platform/Error.h"

namespace {
Expected<int> parsePositive(int value)
{
    if (value <= 0)
        return makeUnexpected(Error::make("com.orvane.test", -1, "not positive"));
    return value;
}

Expected<int> doubled(int value)
{
    // On failure TRY returns from doubled at once: -3 gives parsePositive's error and no product,
    // while 4 yields a plain int and then 8.
    int checked = TRY(parsePositive(value));
    return checked * 2;
}
}

TEST(Error, CarriesMessageInUserInfoAndWrapsLowerErrors)
{
    auto lower = Error::make("com.orvane.zmq.error", 11, "Resource temporarily unavailable");
    auto error = Error::wrapping("com.orvane.ipc.transport.zmq.error", -1, "send failed", lower);
    EXPECT_EQ(error.userInfo[Error::kDebugDescriptionKey], "send failed");
    EXPECT_EQ(Error::fromJson(error.userInfo["com.orvane.zmq.error"]), lower);
    EXPECT_EQ(error.localizedDescription(), "send failed");
    // A localized description, once set, takes precedence over the debug description.
    error.userInfo[Error::kLocalizedDescriptionKey] = "Could not reach the application";
    EXPECT_EQ(error.localizedDescription(), "Could not reach the application");
    EXPECT_EQ(Error::fromJson(error.toJson()), error);
}

TEST(Error, TryPropagatesTheFirstFailure)
{
    EXPECT_EQ(doubled(4).value(), 8);
    auto failed = doubled(-3);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "not positive");
}
