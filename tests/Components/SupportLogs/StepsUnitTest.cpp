// The step combinators: chaining stops at the first failure, mapping transforms only outputs, and a
// released step completes with neither output nor error.
#include <gtest/gtest.h>

#include "Components/SupportLogs/Steps/CombineSteps.h"
#include "Components/SupportLogs/Steps/MappedStep.h"

namespace {
struct Result {
    int calls = 0;
    std::optional<int> output;
    std::optional<Error> error;
};

AnyStep<int, int> step(std::function<void(int, Step<int, int>::Completion)> body)
{
    return AnyStep<int, int>(Step<int, int>::Perform(std::move(body)));
}

Step<int, int>::Completion recordInto(Result& result)
{
    return [&result](std::optional<int> output, std::optional<Error> error) {
        ++result.calls;
        result.output = output;
        result.error = error;
    };
}

class Doubling : public WeaklyPerformedStep<Doubling, int, int> {
public:
    void run(int input, Completion completion) { completion(input * 2, std::nullopt); }
};
}

TEST(SupportLogsSteps, CombineRunsSecondWithFirstOutputAndDropsAnErrorThatCameWithIt)
{
    auto first = step([](int input, auto completion) { completion(input + 1, Error::make("d", 1, "ignored")); });
    auto second = step([](int input, auto completion) { completion(input * 10, std::nullopt); });
    Result result;
    combine(first, second).perform()(4, recordInto(result));
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.output, 50);
    EXPECT_FALSE(result.error);
}

TEST(SupportLogsSteps, CombineStopsAtTheFirstFailureWithoutRunningTheSecond)
{
    bool secondRan = false;
    auto first = step([](int, auto completion) { completion(std::nullopt, Error::make("d", 7, "first failed")); });
    auto second = step([&secondRan](int input, auto completion) {
        secondRan = true;
        completion(input, std::nullopt);
    });
    Result result;
    combine(first, second).perform()(1, recordInto(result));
    EXPECT_FALSE(secondRan);
    EXPECT_EQ(result.calls, 1);
    EXPECT_FALSE(result.output);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, 7);
}

TEST(SupportLogsSteps, MappedStepTransformsOutputsAndPassesFailuresOn)
{
    int transforms = 0;
    auto counting = [&transforms](int value) {
        ++transforms;
        return std::to_string(value);
    };
    Result unused;
    std::optional<std::string> mapped;
    MappedStep<int, int, std::string>(step([](int input, auto completion) { completion(input * 3, std::nullopt); }),
                                      counting)
        .perform()(5, [&](std::optional<std::string> output, std::optional<Error>) { mapped = output; });
    EXPECT_EQ(mapped, "15");

    std::optional<Error> failure;
    MappedStep<int, int, std::string>(
        step([](int, auto completion) { completion(std::nullopt, Error::make("d", 2, "no")); }), counting)
        .perform()(5, [&](std::optional<std::string> output, std::optional<Error> error) {
            EXPECT_FALSE(output);
            failure = error;
        });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, 2);
    EXPECT_EQ(transforms, 1);
}

TEST(SupportLogsSteps, OperationOfAReleasedStepCompletesWithNeither)
{
    auto doubling = std::make_shared<Doubling>();
    auto perform = doubling->perform();
    EXPECT_EQ(&doubling->perform(), &doubling->perform());
    Result alive;
    perform(4, recordInto(alive));
    EXPECT_EQ(alive.output, 8);

    doubling.reset();
    Result released;
    perform(4, recordInto(released));
    EXPECT_EQ(released.calls, 1);
    EXPECT_FALSE(released.output);
    EXPECT_FALSE(released.error);
}
