// The update check's version ordering: short version then build number, digits as numbers, and the
// whole-text fallback for a version without a build number, which also takes digits as numbers.
#include <gtest/gtest.h>

#include "App/Updates/DKVersionComparator.h"

TEST(VersionComparator, OrdersShortVersionThenBuildWithDigitsAsNumbers)
{
    using O = DKVersionComparator::Ordering;
    struct Case {
        const char* a;
        const char* b;
        O expected;
    };
    const Case cases[] = {
        {"3.14.0_1234", "3.14.0_1240", O::ascending},
        {"3.9.0_1", "3.10.0_1", O::ascending},
        {"3.14.0_1234", "3.14.0_1234_7", O::same},  // parts after the build are ignored
        {"3.14.0_99", "3.14.0_100", O::ascending},
        {"3.15.0_1", "3.14.9_9999", O::descending},
        {"3.14.0_01234", "3.14.0_1234", O::same},  // leading zeros do not count
        {"3.14.0", "3.14.0_12", O::ascending},    // fallback: the shorter whole text first
        // The fallback takes digits as numbers too: a plain comparison would call 3.10 older than 3.9.
        {"3.10", "3.9", O::descending},
        {"3.9", "3.10", O::ascending},
        {"3.14.0-BETA", "3.14.0-beta", O::same},  // fallback ignores case
        {"3.14.0_1", "3.14.0_1", O::same},
        {"12345678901234567890_1", "12345678901234567891_1", O::ascending},  // longer than any integer type
        {"", "3.14.0", O::ascending},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(toString(DKVersionComparator::compareVersion(testCase.a, testCase.b)), toString(testCase.expected))
            << testCase.a << " vs " << testCase.b;
        // The ordering is antisymmetric.
        auto reversed = static_cast<O>(-static_cast<int>(testCase.expected));
        EXPECT_EQ(toString(DKVersionComparator::compareVersion(testCase.b, testCase.a)), toString(reversed))
            << testCase.b << " vs " << testCase.a;
    }
}
