// The fake cloud's lock answers as the service gives them: a granted lock carries its token and lifetime,
// a lock refused because someone else holds the file names that owner (423 "lock_owner"), and the lock
// information of a file or a folder names the owners and carries each co-editing session as base64 of
// its JSON form. The lock routes of FakeCloudRoutes.cpp call in here with the state's mutex held.
#include <openssl/evp.h>

#include "tests/support/FakeCloud/FakeCloudState.h"

namespace fakecloud {

namespace {

// Answers lock and unlock requests against the `lock` field of an item in the shared `index`, and
// renders lock state as JSON for files and folders. handleLockActionLocked grants, refreshes,
// refuses or releases a lock, while lockForFileLocked and locksInFolderLocked only read it; all
// three describe the holder through lockOwnerLocked. Methods ending in `Locked` take no mutex
// themselves, so the caller must hold it. The FakeCloud methods at the end take the mutex and let
// a test set, clear or inspect a lock directly, bypassing the token checks.
void answer(httplib::Response& response, int status, const nlohmann::json& body)
{
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

std::string base64(const std::string& bytes)
{
    // Base64 gives 4 characters per started group of 3 bytes, and EVP_EncodeBlock also writes a
    // terminating NUL, hence the extra 1. For 4 bytes the buffer is 4 * (6 / 3) + 1 = 9 and the
    // returned length is 8, so the resize below cuts the NUL off.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                 reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string holderOf(const std::string& user)
{
    // A request without a user name still needs a stable holder, so that a later unlock without a
    // name or token compares equal to the stored owner.
    return user.empty() ? "user" : user;
}

}  // namespace

nlohmann::json FakeCloud::State::lockOwnerLocked(const std::string& username) const
{
    // A holder missing from `users`, such as a name given only to setLock, is reported with id 1
    // and its user name as first name. A profile replaces the names, and "email" appears only when
    // the profile has one.
    long id = 1;
    if (auto user = users.find(username); user != users.end())
        id = user->second.second;
    nlohmann::json owner{{"firstName", username}, {"lastName", ""}, {"id", id}};
    if (auto profile = userProfiles.find(username); profile != userProfiles.end()) {
        owner["firstName"] = profile->second.firstName;
        owner["lastName"] = profile->second.lastName;
        if (profile->second.email)
            owner["email"] = *profile->second.email;
    }
    return owner;
}

nlohmann::json FakeCloud::State::lockForFileLocked(const Item& item) const
{
    if (!item.lock)
        return {{"isLocked", false}};
    nlohmann::json lock{{"isLocked", true}, {"owner", lockOwnerLocked(item.lock->owner)}};
    if (item.lock->collaboration)
        lock["collaboration"] = base64(item.lock->collaboration->dump());
    return lock;
}

nlohmann::json FakeCloud::State::locksInFolderLocked(const std::string& folder) const
{
    nlohmann::json locks = nlohmann::json::array();
    // The trailing slash keeps siblings out: for "/a" the prefix "/a/" matches "/a/x" but not
    // "/ab/x". The root already ends in a slash and must not get a second one.
    std::string prefix = folder == "/" ? "/" : folder + "/";
    // Keys sharing a prefix are adjacent in the ordered index, so the scan starts at the first
    // candidate and stops at the first key that doesn't match.
    for (auto it = index.lower_bound(prefix); it != index.end() && it->first.starts_with(prefix); ++it) {
        const Item& item = it->second;
        // Keeps locked direct children only. The size test drops the root's own entry "/", which
        // equals its prefix; the slash test drops deeper items such as "/a/b/x" when listing "/a".
        if (!item.lock || it->first.size() == prefix.size() || it->first.find('/', prefix.size()) != std::string::npos)
            continue;
        nlohmann::json entry{{"fileName", it->first.substr(prefix.size())}, {"lockOwner", lockOwnerLocked(item.lock->owner)}};
        if (item.lock->collaboration)
            entry["collaboration"] = base64(item.lock->collaboration->dump());
        locks.push_back(std::move(entry));
    }
    return {{"locks", std::move(locks)}};
}

// Returns true once a response has been written, and false for an action other than "lock" or
// "unlock", leaving the response untouched.
bool FakeCloud::State::handleLockActionLocked(const std::string& action, const nlohmann::json& body,
                                              const std::string& cloudPath, Item& item, const std::string& user,
                                              const httplib::Request& request, httplib::Response& response)
{
    (void)cloudPath;
    const std::string holder = holderOf(user);
    if (action == "lock") {
        // `body` has to be a JSON object here, because value() throws on other JSON types; a
        // missing token reads as empty.
        const std::string token = body.value("lock_token", "");
        // Only the current token gets past an existing lock. The holder's own second request
        // without a token is refused with 423 too.
        if (item.lock && (token.empty() || token != item.lock->token)) {
            answer(response, 423, {{"error", "locked"}, {"lock_owner", lockOwnerLocked(item.lock->owner)}});
            return true;
        }
        // "lock_timeout" is sent as text; a number is taken too.
        double timeout = 0;
        // The timeout is only echoed in the reply; no expiry is stored with the lock. It stays 0
        // when the field is absent, of another type, or text that doesn't start with a number.
        if (auto given = body.find("lock_timeout"); given != body.end()) {
            if (given->is_number())
                timeout = given->get<double>();
            else if (given->is_string())
                timeout = std::strtod(given->get<std::string>().c_str(), nullptr);
        }
        // A free item gets a new lock with a fresh token. A refresh with the right token keeps
        // token, owner and collaboration data and replaces only the application name.
        if (!item.lock)
            item.lock = Lock{"lt-" + std::to_string(nextLockToken++), holder,
                             request.get_header_value("X-Orvane-Client-App-Name"), std::nullopt};
        else
            item.lock->applications = request.get_header_value("X-Orvane-Client-App-Name");
        answer(response, 200, {{"lock_token", item.lock->token}, {"timeout", timeout}});
        return true;
    }
    if (action == "unlock") {
        // Unlocking an item that has no lock succeeds as well, so a repeated unlock gets 200.
        if (item.lock) {
            const std::string token = request.get_header_value("X-Orvane-Lock-Token");
            // A token, when sent, decides alone: the right one releases the lock whatever the
            // user, and a wrong one is refused even for the owner. The user name counts only when
            // no token was sent.
            bool holdersOwn = token.empty() ? item.lock->owner == holder : token == item.lock->token;
            if (!holdersOwn) {
                answer(response, 423, {{"error", "locked"}, {"lock_owner", lockOwnerLocked(item.lock->owner)}});
                return true;
            }
            item.lock.reset();
        }
        answer(response, 200, {{"unlocked", true}});
        return true;
    }
    return false;
}

void FakeCloud::setUserProfile(const std::string& username, UserProfile profile)
{
    std::lock_guard lock(m_state->mutex);
    m_state->userProfiles[username] = std::move(profile);
}

bool FakeCloud::setLock(const std::string& path, const std::string& username, std::string applications,
                        std::optional<nlohmann::json> collaboration)
{
    std::lock_guard lock(m_state->mutex);
    auto found = m_state->index.find(m_state->resolvedLocked(path));
    if (found == m_state->index.end())
        return false;
    // Replaces any lock already there, and the new token makes the earlier one stop matching.
    found->second.lock = Lock{"lt-" + std::to_string(m_state->nextLockToken++), username, std::move(applications),
                              std::move(collaboration)};
    return true;
}

void FakeCloud::clearLock(const std::string& path)
{
    std::lock_guard lock(m_state->mutex);
    auto found = m_state->index.find(m_state->resolvedLocked(path));
    if (found != m_state->index.end())
        found->second.lock.reset();
}

std::optional<FakeCloud::LockInfo> FakeCloud::lockOf(const std::string& path) const
{
    std::lock_guard lock(m_state->mutex);
    auto found = m_state->index.find(m_state->resolvedLocked(path));
    // An unknown path and an unlocked item both give nullopt, so a caller can't tell them apart by
    // this result.
    if (found == m_state->index.end() || !found->second.lock)
        return std::nullopt;
    const Lock& held = *found->second.lock;
    return LockInfo{held.owner, held.applications, held.token, held.collaboration};
}

}  // namespace fakecloud
