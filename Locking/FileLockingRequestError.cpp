/*
 * Gives the three cases of a failed lock request a text and a plain Error form. The variant's
 * current case decides both, so a new alternative needs its own branch in errorDescription() and
 * in toError(), whose last lines take the remaining case for granted.
 */
#include "Locking/FileLockingRequestError.h"

namespace locking {

std::string logDescription(const Error& error)
{
    if (error.userInfo.is_object()) {
        auto debug = error.userInfo.find(Error::kDebugDescriptionKey);
        if (debug != error.userInfo.end() && debug->is_string())
            return debug->get<std::string>();
    }
    return error.localizedDescription();
}

const FileLock* FileLockingRequestError::lockedBy() const
{
    // The result points into this object and is valid only while the object lives and is not
    // assigned to.
    const auto* locked = std::get_if<Locked>(&m_value);
    return locked ? &locked->lock : nullptr;
}

const Error* FileLockingRequestError::underlyingError() const
{
    const auto* unknown = std::get_if<Unknown>(&m_value);
    return unknown ? unknown->error.get() : nullptr;
}

std::string FileLockingRequestError::errorDescription() const
{
    if (std::holds_alternative<Locked>(m_value))
        return "File is locked";
    if (std::holds_alternative<InvalidOwner>(m_value))
        return "Lock is not owned by current user";
    // Only Unknown is left here; std::get would throw for another case. The namespace is spelled
    // out because the member logDescription() hides the free function.
    return locking::logDescription(*std::get<Unknown>(m_value).error);
}

Error FileLockingRequestError::toError() const
{
    if (const Error* underlying = underlyingError())
        return Error::wrapping(kDomain, unknownCode, errorDescription(), *underlying);
    return Error::make(kDomain, std::holds_alternative<Locked>(m_value) ? lockedCode : invalidOwnerCode,
                       errorDescription());
}

}  // namespace locking
