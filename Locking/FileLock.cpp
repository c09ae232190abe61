#include "Locking/FileLock.h"

#include <limits>

#include "Locking/LockingJsonReader.h"

namespace locking {

namespace {
// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr double kReferenceDateOffset = 978307200.0;
}

double secondsSinceReferenceDate(TimePoint time)
{
    return std::chrono::duration<double>(time.time_since_epoch()).count() - kReferenceDateOffset;
}

TimePoint dateFromSecondsSinceReferenceDate(double seconds)
{
    auto sinceEpoch = std::chrono::duration<double>(seconds + kReferenceDateOffset);
    return TimePoint(std::chrono::round<TimePoint::duration>(sinceEpoch));
}

nlohmann::json FileLockOwner::toJson() const
{
    nlohmann::json json{{"id", id}, {"firstName", firstName}, {"lastName", lastName}};
    if (email)
        json["email"] = *email;
    return json;
}

Expected<FileLockOwner> FileLockOwner::fromJson(const nlohmann::json& json)
{
    FileLockOwner owner;
    owner.id = TRY(LockingJsonReader::text(json, "id"));
    owner.firstName = TRY(LockingJsonReader::text(json, "firstName"));
    owner.lastName = TRY(LockingJsonReader::text(json, "lastName"));
    auto email = json.find("email");
    if (email != json.end() && !email->is_null()) {
        if (!email->is_string())
            return makeUnexpected(LockingDecodingError::make(LockingDecodingError::typeMismatch, "email"));
        owner.email = email->get<std::string>();
    }
    return owner;
}

nlohmann::json Collaboration::toJson() const
{
    return {{"appId", appId}, {"integrationIds", integrationIds}};
}

Expected<Collaboration> Collaboration::fromJson(const nlohmann::json& json)
{
    Collaboration collaboration;
    collaboration.appId = TRY(LockingJsonReader::text(json, "appId"));
    auto ids = TRY(LockingJsonReader::member(json, "integrationIds"));
    if (!ids->is_array())
        return makeUnexpected(LockingDecodingError::make(LockingDecodingError::typeMismatch, "integrationIds"));
    for (const auto& id : *ids) {
        if (!id.is_string())
            return makeUnexpected(LockingDecodingError::make(LockingDecodingError::typeMismatch, "integrationIds"));
        collaboration.integrationIds.push_back(id.get<std::string>());
    }
    return collaboration;
}

Error FileLock::CodingError::make(Code code)
{
    return Error::make(kDomain, code, "Unknown lock origin");
}

FileLock::FileLock(std::string path, std::string token, Seconds timeout, TimePoint lockedAt)
    : m_path(std::move(path)), m_origin(Local{std::move(token), timeout, lockedAt})
{
}

FileLock::FileLock(std::string path, FileLockOwner owner, std::optional<Collaboration> collaboration)
    : m_path(std::move(path)), m_origin(Remote{std::move(owner), std::move(collaboration)})
{
}

Seconds FileLock::timeout() const
{
    if (const Local* lock = local())
        return lock->timeout;
    return Seconds(std::numeric_limits<double>::max());
}

nlohmann::json FileLock::toJson(TokenForm form) const
{
    nlohmann::json json{{"path", m_path}};
    if (const Local* lock = local()) {
        json["origin"] = "local";
        if (form == TokenForm::included)
            json["token"] = lock->token;
        json["timeout"] = lock->timeout.count();
        json["lockedAt"] = secondsSinceReferenceDate(lock->lockedAt);
    } else {
        const Remote& held = *remote();
        json["origin"] = "remote";
        json["owner"] = held.owner.toJson();
        json["collaboration"] = held.collaboration ? held.collaboration->toJson() : nlohmann::json(nullptr);
    }
    return json;
}

Expected<FileLock> FileLock::fromJson(const nlohmann::json& json)
{
    auto path = TRY(LockingJsonReader::text(json, "path"));
    auto origin = TRY(LockingJsonReader::text(json, "origin"));
    if (origin == "local") {
        // The form sent to other processes withholds the token; everything else is required.
        std::string token;
        if (json.contains("token"))
            token = TRY(LockingJsonReader::text(json, "token"));
        auto timeout = TRY(LockingJsonReader::number(json, "timeout"));
        auto lockedAt = TRY(LockingJsonReader::number(json, "lockedAt"));
        return FileLock(std::move(path), std::move(token), Seconds(timeout),
                        dateFromSecondsSinceReferenceDate(lockedAt));
    }
    if (origin == "remote") {
        auto ownerJson = TRY(LockingJsonReader::object(json, "owner"));
        auto owner = TRY(FileLockOwner::fromJson(*ownerJson));
        // A malformed co-editing record only drops the co-editing, never the lock.
        std::optional<Collaboration> collaboration;
        if (auto collaborationJson = LockingJsonReader::object(json, "collaboration")) {
            if (auto decoded = Collaboration::fromJson(**collaborationJson))
                collaboration = std::move(*decoded);
        }
        return FileLock(std::move(path), std::move(owner), std::move(collaboration));
    }
    return makeUnexpected(CodingError::make(CodingError::unknownOrigin));
}

}  // namespace locking
