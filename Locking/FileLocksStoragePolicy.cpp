#include "Locking/FileLocksStoragePolicy.h"

#include "Locking/LockingJsonReader.h"

namespace locking {

Error FileLocksStoragePolicy::CodingError::make(Code code)
{
    return Error::make(kDomain, code, "Unknown storage policy kind");
}

bool FileLocksStoragePolicy::isValid(Seconds elapsed) const
{
    switch (m_kind) {
    case Kind::expireAfter:
        return elapsed < m_seconds;
    case Kind::accept:
        return true;
    case Kind::reject:
        return false;
    }
    return false;
}

nlohmann::json FileLocksStoragePolicy::toJson() const
{
    switch (m_kind) {
    case Kind::expireAfter:
        return {{"kind", "expireAfter"}, {"seconds", m_seconds.count()}};
    case Kind::accept:
        return {{"kind", "accept"}};
    case Kind::reject:
        return {{"kind", "reject"}};
    }
    return {{"kind", "reject"}};
}

Expected<FileLocksStoragePolicy> FileLocksStoragePolicy::fromJson(const nlohmann::json& json)
{
    auto kind = TRY(LockingJsonReader::text(json, "kind"));
    if (kind == "accept")
        return accept();
    if (kind == "reject")
        return reject();
    if (kind == "expireAfter")
        return expireAfter(Seconds(TRY(LockingJsonReader::number(json, "seconds"))));
    return makeUnexpected(CodingError::make(CodingError::unknownValue));
}

}  // namespace locking
