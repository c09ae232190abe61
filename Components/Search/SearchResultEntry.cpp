/*
 * Builds result rows, finds the part of the name that matches the query, and saves and restores
 * rows as JSON. A new row computes its match from the query text; a restored row takes the stored
 * range, because the query text is not part of the JSON. Equality and hash look only at the
 * drive's UUID and the folded path, so rows with different matches or dates can still be equal.
 */
#include "Components/Search/SearchResultEntry.h"

#include <vector>

#include "Common/Unicode/Unicode.h"

namespace {

// The byte length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
std::size_t sequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    // Continuation bytes and plain ASCII count as one, so the loop in matchOf always moves
    // forward, even through malformed text.
    return 1;
}

}  // namespace

// m_match is declared after m_result and so is initialized after it. It must read m_result, since
// the parameter has already been moved from.
SearchResultEntry::SearchResultEntry(SearchResult result, std::shared_ptr<Drive> drive, const std::string& queryText)
    : m_result(std::move(result)), m_drive(std::move(drive)), m_match(matchOf(m_result.name(), queryText))
{
}

SearchResultEntry::SearchResultEntry(SearchResult result, std::shared_ptr<Drive> drive, SearchMatchRange match)
    : m_result(std::move(result)), m_drive(std::move(drive)), m_match(match)
{
}

SearchMatchRange SearchResultEntry::matchOf(const std::string& name, const std::string& text)
{
    if (text.empty())
        return {};
    // Fold the name one character at a time, remembering where each folded piece came from, so that a
    // match in the folded name maps back to whole characters of the name as written.
    std::string folded;
    std::vector<std::size_t> origin;  // per folded byte: the byte offset of its character in the name
    for (std::size_t offset = 0; offset < name.size();) {
        // The length is cut at the end of the name, so a truncated last character cannot push the
        // offset past it.
        std::size_t length = std::min(sequenceLength(static_cast<unsigned char>(name[offset])), name.size() - offset);
        std::string piece = Unicode::caseFolded(std::string_view(name).substr(offset, length));
        folded += piece;
        // Folding can change the byte count, so each folded byte records the start of its source
        // character. For "Straße", with ß folding to "ss", the origins are 0, 1, 2, 3, 4, 4, 6.
        origin.insert(origin.end(), piece.size(), offset);
        offset += length;
    }
    std::string needle = Unicode::caseFolded(text);
    auto found = folded.find(needle);
    // find answers 0 for an empty needle, so that case is excluded here; otherwise the index of
    // the last matched byte below would wrap around.
    if (found == std::string::npos || needle.empty())
        return {};
    // Searching "SS" in "Straße" finds folded position 4. Both matched bytes have origin 4, and ß
    // takes two bytes, so the range is location 4, length 2.
    std::size_t begin = origin[found];
    std::size_t lastCharacter = origin[found + needle.size() - 1];
    // The end is taken from the whole last character, so a match that covers part of its folded
    // form still includes all of it.
    std::size_t end = lastCharacter + std::min(sequenceLength(static_cast<unsigned char>(name[lastCharacter])),
                                               name.size() - lastCharacter);
    return {static_cast<std::int64_t>(begin), static_cast<std::int64_t>(end - begin)};
}

// Must use the same keys as operator==, including the empty UUID for a missing drive, or equal
// rows would land in different hash buckets.
std::size_t SearchResultEntry::hash() const
{
    std::size_t driveHash = std::hash<std::string>()(m_drive ? m_drive->driveUUID : std::string());
    return driveHash ^ std::hash<std::string>()(Unicode::caseFolded(m_result.path));
}

Expected<nlohmann::json> SearchResultEntry::encode() const
{
    // decode requires a drive, so a row without one is refused here instead of being written in a
    // form that cannot be read back.
    if (!m_drive)
        return makeUnexpected(Error::make(SearchResult::kErrorDomain, 2, "an entry without a drive"));
    auto drive = m_drive->encode();
    if (!drive)
        return makeUnexpected(drive.error());
    nlohmann::json json = nlohmann::json::object();
    json["drive"] = std::move(*drive);
    json["match"] = nlohmann::json::array({m_match.location, m_match.length});
    json["result"] = m_result.encode();
    return json;
}

Expected<SearchResultEntry> SearchResultEntry::decode(const nlohmann::json& json)
{
    if (!json.is_object() || !json.contains("drive") || !json.contains("match") || !json.contains("result"))
        return makeUnexpected(Error::make(SearchResult::kErrorDomain, 2, "an entry lacks drive, match or result"));
    auto drive = Drive::decodeFrom(json["drive"]);
    if (!drive)
        return makeUnexpected(drive.error());
    const auto& match = json["match"];
    // Only the shape is checked, not whether the range fits the name. The not-found location is an
    // ordinary 64-bit integer and passes too.
    if (!match.is_array() || match.size() != 2 || !match[0].is_number_integer() || !match[1].is_number_integer())
        return makeUnexpected(Error::make(SearchResult::kErrorDomain, 2, "an entry's match is not a range"));
    // Errors from the drive or the hit are returned unchanged, so a hit without "path" reports
    // code 1, not the entry's own code 2.
    auto result = SearchResult::decode(json["result"]);
    if (!result)
        return makeUnexpected(result.error());
    return SearchResultEntry(std::move(*result), std::move(*drive),
                             SearchMatchRange{match[0].get<std::int64_t>(), match[1].get<std::int64_t>()});
}

bool operator==(const SearchResultEntry& left, const SearchResultEntry& right)
{
    // Drives are compared by UUID, not by pointer, so rows holding separate objects of one drive
    // can be equal. Two rows without a drive also match here.
    std::string leftDrive = left.m_drive ? left.m_drive->driveUUID : std::string();
    std::string rightDrive = right.m_drive ? right.m_drive->driveUUID : std::string();
    return leftDrive == rightDrive && Unicode::caseFolded(left.m_result.path) == Unicode::caseFolded(right.m_result.path);
}
