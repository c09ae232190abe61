// The lock records' equality and JSON forms, which cross from the daemon to the application: keys,
// discriminators, null handling, decoding errors, and the lock token kept out of the shared form.
#include <gtest/gtest.h>

#include <limits>

#include "Locking/FileLock.h"
#include "Locking/FileLockStatus.h"
#include "Locking/FileLockingError.h"
#include "Locking/FileLocksStoragePolicy.h"
#include "Locking/LockingJsonReader.h"
#include "LockingTestSupport.h"

namespace locking::test {
namespace {

const TimePoint kLockedAt = dateFromSecondsSinceReferenceDate(725000000.5);

FileLock localLock()
{
    return FileLock("/Docs/Plan.txt", "secret-token", 360s, kLockedAt);
}

FileLock remoteLock(std::optional<Collaboration> collaboration = std::nullopt)
{
    return FileLock("/Docs/Plan.txt", ann(), std::move(collaboration));
}

TEST(FileLockRecords, SharedFormWithholdsTheTokenAndTheFullFormKeepsIt)
{
    nlohmann::json shared = FileLockStatus::locked(localLock()).toJson();
    EXPECT_FALSE(shared["lock"].contains("token"));
    EXPECT_EQ(shared.dump().find("secret-token"), std::string::npos);
    EXPECT_EQ(shared["lock"]["origin"], "local");
    EXPECT_DOUBLE_EQ(shared["lock"]["lockedAt"].get<double>(), 725000000.5);

    // A peer can still read the shared form: the lock, without its token.
    auto read = FileLockStatus::fromJson(shared);
    ASSERT_TRUE(read) << read.error().description();
    ASSERT_TRUE(read->lock()->isLocal());
    EXPECT_EQ(read->lock()->local()->token, "");
    EXPECT_EQ(read->lock()->timeout(), 360s);

    nlohmann::json full = localLock().toJson(TokenForm::included);
    EXPECT_EQ(full["token"], "secret-token");
    auto roundTrip = FileLock::fromJson(full);
    ASSERT_TRUE(roundTrip);
    EXPECT_EQ(*roundTrip, localLock());
}

TEST(FileLockRecords, RemoteLockRoundTripsAndCollaborationIsLenient)
{
    nlohmann::json written = remoteLock().toJson();
    ASSERT_TRUE(written.contains("collaboration"));
    EXPECT_TRUE(written["collaboration"].is_null());
    EXPECT_EQ(FileLock::fromJson(written).value(), remoteLock());

    Collaboration coediting{"office", {"i-1", "i-2"}};
    EXPECT_EQ(FileLock::fromJson(remoteLock(coediting).toJson()).value(), remoteLock(coediting));

    // A broken co-editing record drops only the co-editing.
    for (nlohmann::json collaboration : {nlohmann::json(nullptr), nlohmann::json(7), nlohmann::json{{"appId", "x"}}}) {
        nlohmann::json object = remoteLock(coediting).toJson();
        object["collaboration"] = collaboration;
        auto read = FileLock::fromJson(object);
        ASSERT_TRUE(read) << collaboration.dump();
        EXPECT_EQ(*read, remoteLock());
    }
    nlohmann::json missing = remoteLock().toJson();
    missing.erase("collaboration");
    EXPECT_EQ(FileLock::fromJson(missing).value(), remoteLock());

    // A broken owner fails the lock.
    nlohmann::json badOwner = remoteLock().toJson();
    badOwner["owner"].erase("lastName");
    EXPECT_EQ(FileLock::fromJson(badOwner).error().code, LockingDecodingError::keyNotFound);
    badOwner.erase("owner");
    EXPECT_FALSE(FileLock::fromJson(badOwner));
}

TEST(FileLockRecords, OwnerEmailIsOptional)
{
    FileLockOwner noEmail{"u-2", "Bo", "Ray", std::nullopt};
    EXPECT_FALSE(noEmail.toJson().contains("email"));
    nlohmann::json withNull = noEmail.toJson();
    withNull["email"] = nullptr;
    EXPECT_EQ(FileLockOwner::fromJson(withNull).value(), noEmail);
    EXPECT_EQ(FileLockOwner::fromJson(ann().toJson()).value(), ann());
}

TEST(FileLockRecords, UnknownDiscriminatorsFailWithTheirOwnErrors)
{
    for (const char* origin : {"Local", "remote ", "other"}) {
        nlohmann::json object = remoteLock().toJson();
        object["origin"] = origin;
        auto read = FileLock::fromJson(object);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().domain, FileLock::CodingError::kDomain);
        EXPECT_EQ(read.error().code, FileLock::CodingError::unknownOrigin);
    }
    auto status = FileLockStatus::fromJson({{"kind", "Locked"}});
    EXPECT_EQ(status.error().domain, FileLockStatus::CodingError::kDomain);
    auto policy = FileLocksStoragePolicy::fromJson({{"kind", "never"}});
    EXPECT_EQ(policy.error().domain, FileLocksStoragePolicy::CodingError::kDomain);
    auto noSeconds = FileLocksStoragePolicy::fromJson({{"kind", "expireAfter"}});
    EXPECT_EQ(noSeconds.error().domain, LockingDecodingError::kDomain);
    EXPECT_EQ(noSeconds.error().code, LockingDecodingError::keyNotFound);
}

TEST(FileLockRecords, StatusAndPolicyForms)
{
    // "unlocked" reads nothing else, even a malformed lock.
    EXPECT_EQ(FileLockStatus::fromJson({{"kind", "unlocked"}, {"lock", 5}}).value(), FileLockStatus::unlocked());
    EXPECT_EQ(FileLockStatus::unlocked().toJson(), (nlohmann::json{{"kind", "unlocked"}}));
    EXPECT_FALSE(FileLockStatus::fromJson({{"kind", "locked"}}));

    for (auto policy : {FileLocksStoragePolicy::expireAfter(10s), FileLocksStoragePolicy::accept(),
                        FileLocksStoragePolicy::reject()})
        EXPECT_EQ(FileLocksStoragePolicy::fromJson(policy.toJson()).value(), policy);
    EXPECT_EQ(FileLocksStoragePolicy::expireAfter(10s), FileLocksStoragePolicy::expireAfter(10s));
    EXPECT_NE(FileLocksStoragePolicy::accept(), FileLocksStoragePolicy::reject());
    EXPECT_EQ(FileLocksStoragePolicy::fromJson({{"kind", "expireAfter"}, {"seconds", 10}}).value().seconds(), 10s);

    // A timeout written as an integer; a date written as text fails.
    nlohmann::json object = localLock().toJson(TokenForm::included);
    object["timeout"] = 360;
    EXPECT_EQ(FileLock::fromJson(object).value(), localLock());
    object["lockedAt"] = "2024-01-01";
    EXPECT_EQ(FileLock::fromJson(object).error().code, LockingDecodingError::typeMismatch);
}

TEST(FileLockRecords, EqualityAndTimeout)
{
    EXPECT_NE(FileLock("/a.txt", ann(), std::nullopt), FileLock("/A.txt", ann(), std::nullopt));
    EXPECT_NE(localLock(), remoteLock());
    EXPECT_EQ(remoteLock().timeout().count(), std::numeric_limits<double>::max());
    EXPECT_EQ(remoteLock().timeout().count(), 1.7976931348623157e308);
    EXPECT_EQ(localLock().timeout(), 360s);
}

TEST(FileLockRecords, ErrorDescriptions)
{
    EXPECT_EQ(FileLockingError::alreadyLocked(remoteLock()).errorDescription(), "File is already locked by Ann Lee");
    EXPECT_EQ(FileLockingError::alreadyLocked(localLock()).errorDescription(), "File is already locked by current user");
    EXPECT_EQ(FileLockingError::taskCancelled(FileLockTaskCancellationReason::debounced).errorDescription(),
              "Operation rejected due to debouncing");
    EXPECT_EQ(FileLockingError::taskCancelled(FileLockTaskCancellationReason::invalid).errorDescription(),
              "Cancelled due to a conflicted task");
    EXPECT_EQ(FileLockingError::taskCancelled(FileLockTaskCancellationReason::alreadyScheduled).errorDescription(),
              "Task was already scheduled");
    EXPECT_EQ(FileLockingError::missingLock().errorDescription(), "Lock for file is missing");
    EXPECT_EQ(FileLockingRequestError::invalidOwner().errorDescription(), "Lock is not owned by current user");
    EXPECT_EQ(FileLockingRequestError::locked(remoteLock()).errorDescription(), "File is locked");

    Error withDebug{"NSURLErrorDomain", -1001, "m", {{Error::kDebugDescriptionKey, "timed out (debug)"},
                                                       {Error::kLocalizedDescriptionKey, "Timed out"}}};
    EXPECT_EQ(FileLockingRequestError::unknown(withDebug).errorDescription(), "timed out (debug)");
    Error localizedOnly{"NSURLErrorDomain", -1001, "m", {{Error::kLocalizedDescriptionKey, "Timed out"}}};
    EXPECT_EQ(FileLockingError::taskFailed(FileLockingRequestError::unknown(localizedOnly)).logDescription(), "Timed out");
}

}  // namespace
}  // namespace locking::test
