// The retry rule in front of the host's executor: which failures are repeated at once, how often, and
// that the caller hears only the last attempt.
#include <gtest/gtest.h>

#include "Locking/FileLocksRequester.h"
#include "LockingTestSupport.h"

namespace locking::test {
namespace {

using Op = FakeLockExecutor::Op;

// The code is what varies between cases. Codes -1009 and -1001 stop the retries below even under
// this arbitrary domain.
FileLockingRequestError unknownError(int code)
{
    return FileLockingRequestError::unknown(Error::make("AnyDomain", code, "failure " + std::to_string(code)));
}

// The limit counts repeats after the first attempt, so a retryable failure is tried limit + 1
// times. The name becomes part of the test's name, where GoogleTest accepts only letters, digits
// and underscores, and it must be unique.
struct RetryCase {
    const char* name;
    std::int64_t limitOfRetries;
    std::optional<FileLockingRequestError> error;  // none: invalidOwner
    std::optional<int> httpStatus;
    std::size_t expectedAttempts;
};

class FileLocksRequesterRetry : public ::testing::TestWithParam<RetryCase> {};

TEST_P(FileLocksRequesterRetry, AttemptsAsTheRuleSays)
{
    const auto& param = GetParam();
    auto executor = std::make_shared<FakeLockExecutor>();
    auto error = param.error.value_or(FileLockingRequestError::invalidOwner());
    // Ten scripted failures are more than the largest expected count of 6. Were the script to run
    // out, the fake would answer with success and hide a wrong number of attempts.
    for (int attempt = 0; attempt < 10; ++attempt)
        executor->script(Op::lock, {std::unexpected(error), param.httpStatus});
    auto requester = FileLocksRequester::create(param.limitOfRetries, executor);

    ResultRecorder<FileLockRequestResult<FileLockStatus>> results;
    requester->lock("/a.txt", results.callback());

    // No wait is needed: the fake answers within the call and repeats follow at once, so lock()
    // returns after the last attempt.
    EXPECT_EQ(executor->count(Op::lock), param.expectedAttempts);
    ASSERT_EQ(results.count(), 1u);
    EXPECT_FALSE(results.results()[0].has_value());
}

// A limit of 5 gives 1 + 5 = 6 attempts, and a limit of 2 gives 3. The status cases share error
// code 1, so the HTTP status alone makes the difference: 423, 403 and 404 end at the first
// attempt, while 409 and 500 are repeated.
INSTANTIATE_TEST_SUITE_P(
    Rule, FileLocksRequesterRetry,
    ::testing::Values(RetryCase{"noRetriesAllowed", 0, unknownError(500), std::nullopt, 1},
                      RetryCase{"transientRepeatedToTheLimit", 5, unknownError(500), std::nullopt, 6},
                      RetryCase{"offlineNotRepeated", 5, unknownError(-1009), std::nullopt, 1},
                      RetryCase{"timedOutNotRepeated", 5, unknownError(-1001), std::nullopt, 1},
                      RetryCase{"status423NotRepeated", 5, unknownError(1), 423, 1},
                      RetryCase{"status403NotRepeated", 5, unknownError(1), 403, 1},
                      RetryCase{"status404NotRepeated", 5, unknownError(1), 404, 1},
                      RetryCase{"status409Repeated", 2, unknownError(1), 409, 3},
                      RetryCase{"status500Repeated", 2, unknownError(1), 500, 3},
                      RetryCase{"invalidOwnerNotRepeated", 5, std::nullopt, std::nullopt, 1},
                      RetryCase{"lockedNotRepeated", 5, FileLockingRequestError::locked(FileLock("/a.txt", ann(), std::nullopt)),
                                423, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileLocksRequester, SuccessAfterFailuresIsDeliveredOnce)
{
    auto executor = std::make_shared<FakeLockExecutor>();
    // Two failures are scripted; the third attempt gets the fake's default answer, unlocked. The
    // limit of 5 would have allowed three more, but success ends the repeating.
    executor->script(Op::fetchStatus, {std::unexpected(unknownError(500)), 500});
    executor->script(Op::fetchStatus, {std::unexpected(unknownError(500)), 500});
    auto requester = FileLocksRequester::create(5, executor);
    ResultRecorder<FileLockRequestResult<FileLockStatus>> results;
    requester->fetchStatus("/a.txt", results.callback());
    EXPECT_EQ(executor->count(Op::fetchStatus), 3u);
    ASSERT_EQ(results.count(), 1u);
    EXPECT_EQ(results.results()[0].value(), FileLockStatus::unlocked());
}

TEST(FileLocksRequester, LockedFailureCarriesTheOtherUsersLock)
{
    auto executor = std::make_shared<FakeLockExecutor>();
    FileLock theirs("/a.txt", ann(), std::nullopt);
    // Only one failure is scripted, so a repeat would have met the fake's default success.
    // Receiving the error therefore also shows that a locked file is not retried.
    executor->script(Op::lock, {std::unexpected(FileLockingRequestError::locked(theirs)), 423});
    auto requester = FileLocksRequester::create(5, executor);
    ResultRecorder<FileLockRequestResult<FileLockStatus>> results;
    requester->lock("/a.txt", results.callback());
    ASSERT_EQ(results.count(), 1u);
    EXPECT_EQ(*results.results()[0].error().lockedBy(), theirs);
}

TEST(FileLocksRequester, AnswerAfterTheRequesterIsGoneIsDropped)
{
    auto executor = std::make_shared<FakeLockExecutor>();
    executor->setHolding(true);
    auto requester = FileLocksRequester::create(5, executor);
    ResultRecorder<FileLockRequestResult<FileLockStatusesByName>> results;
    requester->fetchStatuses("/dir", results.callback());
    // The executor still holds the unanswered request at this point. Its late answer finds no
    // requester and reaches nobody, so a caller that drops the requester cannot count on a
    // completion.
    requester.reset();
    executor->releaseHeld();
    EXPECT_EQ(results.count(), 0u);
}

}  // namespace
}  // namespace locking::test
