/*
 * Builds recents rows, answers questions about their transfer and turns them to and from JSON. The
 * factories differ in the Source they pass to the one private constructor, which also computes the
 * folded path that equality and hash share. Origin and state carry meaning for local rows alone,
 * so the queries test isCloud first. encode and decodeFrom meet in the words toString writes and
 * decodeState reads. Decoding checks a value's kind before reading it and reports bad data as an
 * error value.
 */
#include "Components/Recents/RecentsEntry.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "Components/UIKit/Main/DriveRelativePath.h"

namespace {

constexpr const char* kCodingDomain = "com.orvane.recents.coding";

Error corrupted(const std::string& message)
{
    return Error::make(kCodingDomain, 1, "The data couldn’t be read because it isn’t in the correct format: " + message);
}

// Unicode case folding, independent of the locale: "Straße" and "STRASSE" both become "strasse".
// It does not normalize, so a precomposed é and an e followed by a combining accent stay different
// paths. Malformed UTF-8 comes out as replacement characters.
std::string folded(const std::string& text)
{
    std::string out;
    icu::UnicodeString::fromUTF8(text).foldCase(U_FOLD_CASE_DEFAULT).toUTF8String(out);
    return out;
}

bool hasString(const nlohmann::json& json, const char* key)
{
    // contains comes first because operator[] on a const object with an absent key is undefined;
    // for a value that is no object, contains answers false.
    return json.contains(key) && json[key].is_string();
}

// Byte counts are read for "transfering" alone; with the other two words they are ignored and the
// state gets zeros. An unknown word fails instead of falling back to pending.
Expected<RecentsEntryState> decodeState(const nlohmann::json& json)
{
    if (!json.is_object() || !hasString(json, "base"))
        return makeUnexpected(corrupted("the state has no base"));
    const auto base = json["base"].get<std::string>();
    if (base == "pending")
        return RecentsEntryState{RecentsEntryState::Base::pending, 0, 0};
    if (base == "transfered")
        return RecentsEntryState{RecentsEntryState::Base::transfered, 0, 0};
    if (base == "transfering") {
        if (!json.contains("bytesTransfered") || !json["bytesTransfered"].is_number_integer() ||
            !json.contains("bytesToTransfer") || !json["bytesToTransfer"].is_number_integer())
            return makeUnexpected(corrupted("a transfer lacks its byte counts"));
        return RecentsEntryState{RecentsEntryState::Base::transfering, json["bytesTransfered"].get<std::int64_t>(),
                                 json["bytesToTransfer"].get<std::int64_t>()};
    }
    return makeUnexpected(corrupted("unknown state \"" + base + "\""));
}

}  // namespace

// These words are the stored form as well: decodeState compares against the same spellings, so a
// change here must be made there too, and JSON encoded earlier keeps the old ones.
std::string toString(RecentsEntryState::Base base)
{
    switch (base) {
    case RecentsEntryState::Base::pending:
        return "pending";
    case RecentsEntryState::Base::transfering:
        return "transfering";
    case RecentsEntryState::Base::transfered:
        return "transfered";
    }
    return "pending";
}

// The folded path is computed from m_path, not from the parameter, which has been moved from by
// then. This relies on m_path being declared before m_foldedPath, since members are initialized in
// declaration order.
RecentsEntry::RecentsEntry(std::string path, std::optional<std::string> entryId, Clock::time_point modifiedAt,
                           Source source, std::shared_ptr<const Drive> drive)
    : m_path(std::move(path)),
      m_modifiedAt(modifiedAt),
      m_drive(std::move(drive)),
      m_entryId(std::move(entryId)),
      m_source(source),
      m_foldedPath(folded(m_path))
{
}

RecentsEntry RecentsEntry::pendingFile(std::string path, std::optional<std::string> entryId, Clock::time_point modifiedAt,
                                       TransferOrigin origin, std::shared_ptr<const Drive> drive)
{
    return RecentsEntry(std::move(path), std::move(entryId), modifiedAt,
                        Source{Source::Base::local, origin, {RecentsEntryState::Base::pending, 0, 0}}, std::move(drive));
}

RecentsEntry RecentsEntry::transferingFile(std::string path, std::optional<std::string> entryId,
                                           Clock::time_point modifiedAt, TransferOrigin origin,
                                           std::int64_t bytesTransfered, std::int64_t bytesToTransfer,
                                           std::shared_ptr<const Drive> drive)
{
    return RecentsEntry(
        std::move(path), std::move(entryId), modifiedAt,
        Source{Source::Base::local, origin, {RecentsEntryState::Base::transfering, bytesTransfered, bytesToTransfer}},
        std::move(drive));
}

RecentsEntry RecentsEntry::transferedFile(std::string path, std::optional<std::string> entryId,
                                          Clock::time_point modifiedAt, TransferOrigin origin,
                                          std::shared_ptr<const Drive> drive)
{
    return RecentsEntry(std::move(path), std::move(entryId), modifiedAt,
                        Source{Source::Base::local, origin, {RecentsEntryState::Base::transfered, 0, 0}},
                        std::move(drive));
}

RecentsEntry RecentsEntry::cloudFile(std::string path, std::optional<std::string> entryId, Clock::time_point modifiedAt,
                                     std::shared_ptr<const Drive> drive)
{
    return RecentsEntry(std::move(path), std::move(entryId), modifiedAt, Source{}, std::move(drive));
}

bool RecentsEntry::isOnline() const
{
    return isCloud() || m_source.origin.isOnline;
}

bool RecentsEntry::isPending() const
{
    return !isCloud() && m_source.state.base == RecentsEntryState::Base::pending;
}

bool RecentsEntry::isTransfering() const
{
    return !isCloud() && m_source.state.base != RecentsEntryState::Base::transfered;
}

double RecentsEntry::progress() const
{
    if (isCloud())
        return 1.0;
    switch (m_source.state.base) {
    case RecentsEntryState::Base::pending:
        return 0.0;
    case RecentsEntryState::Base::transfering:
        // The casts keep the division from truncating: 25 of 100 bytes gives 0.25, where integers
        // would give 0. A total of 0 does not reach the division.
        return m_source.state.bytesToTransfer == 0 ? 0.0
                                                   : static_cast<double>(m_source.state.bytesTransfered) /
                                                         static_cast<double>(m_source.state.bytesToTransfer);
    case RecentsEntryState::Base::transfered:
        return 1.0;
    }
    return 0.0;
}

std::string RecentsEntry::relativePath() const
{
    return DriveRelativePath::relativePath(m_path, m_drive ? m_drive->cloudStartPath : std::string());
}

bool RecentsEntry::operator==(const RecentsEntry& other) const
{
    // An entry without a drive compares as one with an empty domain, so two such entries with the
    // same folded path are equal.
    const std::string& domain = m_drive ? m_drive->actualDomainURLString : std::string();
    const std::string& otherDomain = other.m_drive ? other.m_drive->actualDomainURLString : std::string();
    return domain == otherDomain && m_foldedPath == other.m_foldedPath;
}

// Uses exactly the two strings operator== compares, as equal entries must hash alike;
// RecentsFilesProvider::merge drops duplicates through a set built on both. A change to one needs
// the same change to the other.
std::size_t RecentsEntry::hash() const
{
    return std::hash<std::string>()(m_drive ? m_drive->actualDomainURLString : std::string()) ^
           std::hash<std::string>()(m_foldedPath);
}

nlohmann::json RecentsEntry::encode() const
{
    // The time becomes a double of seconds. Around 1.7 billion seconds neighbouring doubles lie
    // about 0.24 microseconds apart, so finer clock ticks do not survive a round trip. The folded
    // path is left out, since the constructor recomputes it.
    nlohmann::json json = {{"path", m_path},
                           {"modifiedAt", std::chrono::duration<double>(m_modifiedAt.time_since_epoch()).count()}};
    if (m_drive) {
        if (auto drive = m_drive->encode())
            json["drive"] = *drive;
    }
    if (m_entryId)
        json["entryId"] = *m_entryId;
    if (isCloud()) {
        json["source"] = {{"base", "cloud"}};
    } else {
        nlohmann::json state = {{"base", toString(m_source.state.base)}};
        if (m_source.state.base == RecentsEntryState::Base::transfering) {
            state["bytesTransfered"] = m_source.state.bytesTransfered;
            state["bytesToTransfer"] = m_source.state.bytesToTransfer;
        }
        json["source"] = {{"base", "local"}, {"origin", m_source.origin.encode()}, {"state", state}};
    }
    return json;
}

Expected<RecentsEntry> RecentsEntry::decodeFrom(const nlohmann::json& json)
{
    if (!json.is_object() || !hasString(json, "path") || !json.contains("modifiedAt") || !json["modifiedAt"].is_number() ||
        !json.contains("drive") || !json.contains("source") || !json["source"].is_object())
        return makeUnexpected(corrupted("an entry lacks path, modifiedAt, drive or source"));
    auto drive = Drive::decodeFrom(json["drive"]);
    if (!drive)
        return makeUnexpected(drive.error());
    std::optional<std::string> entryId;
    // An absent key and an explicit null both mean no id; a value of another kind fails the whole
    // entry.
    if (json.contains("entryId") && !json["entryId"].is_null()) {
        if (!json["entryId"].is_string())
            return makeUnexpected(corrupted("entryId is not a string"));
        entryId = json["entryId"].get<std::string>();
    }
    // Whole numbers are accepted as well as fractions, and the cast truncates to the clock's tick:
    // 1.5 is 1500 milliseconds after the epoch.
    auto modifiedAt = Clock::time_point(std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(json["modifiedAt"].get<double>())));
    const auto& source = json["source"];
    if (!hasString(source, "base"))
        return makeUnexpected(corrupted("the source has no base"));
    const auto base = source["base"].get<std::string>();
    std::shared_ptr<const Drive> sharedDrive = *drive;
    if (base == "cloud")
        return cloudFile(json["path"].get<std::string>(), std::move(entryId), modifiedAt, std::move(sharedDrive));
    if (base != "local")
        return makeUnexpected(corrupted("unknown source \"" + base + "\""));
    if (!source.contains("origin") || !source.contains("state"))
        return makeUnexpected(corrupted("a local source lacks origin or state"));
    auto origin = TransferOrigin::decodeFrom(source["origin"]);
    if (!origin)
        return makeUnexpected(origin.error());
    auto state = decodeState(source["state"]);
    if (!state)
        return makeUnexpected(state.error());
    // Goes to the constructor directly, as the decoded state already says which of the three local
    // forms this is.
    return RecentsEntry(json["path"].get<std::string>(), std::move(entryId), modifiedAt,
                        Source{Source::Base::local, *origin, *state}, std::move(sharedDrive));
}
