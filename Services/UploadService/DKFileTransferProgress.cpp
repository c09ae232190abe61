/*
 * Holds the state of one file transfer as a value: the changing and marking methods return an
 * altered copy and leave the original as it was. Identity rests on the path alone, so a copy with
 * new byte counts still equals the old one, while changingPath can give a different identity.
 * Archives are read through decodeWithCoder, and encoding is refused.
 */
#include "Services/UploadService/DKFileTransferProgress.h"

#include "Common/FileManager/PathPredicates.h"
#include "Common/Unicode/Unicode.h"
#include "Platform/KeyedArchive/KeyedArchiveDecoder.h"
#include "Platform/KeyedArchive/KeyedArchiveEncoder.h"
#include "Platform/KeyedArchive/KeyedArchiveError.h"

DKFileTransferProgress::DKFileTransferProgress(std::string path, int64_t bytesTransfered, int64_t bytesToTransfer,
                                               std::chrono::system_clock::time_point timestamp,
                                               std::optional<int64_t> locationId, int direction, bool started)
    : m_path(std::move(path)),
      m_bytesTransfered(bytesTransfered),
      m_bytesToTransfer(bytesToTransfer),
      m_timestamp(timestamp),
      m_locationId(locationId),
      m_direction(direction),
      m_started(started)
{
}

DKFileTransferProgress DKFileTransferProgress::changingProgress(int64_t bytesTransfered, int64_t bytesToTransfer, bool started) const
{
    DKFileTransferProgress copy = *this;
    copy.m_bytesTransfered = bytesTransfered;
    copy.m_bytesToTransfer = bytesToTransfer;
    copy.m_started = started;
    return copy;
}

double DKFileTransferProgress::progress() const
{
    // The casts come before the division, since 50 / 200 in integers would be 0 instead of 0.25. A
    // total of zero or less gives 0; the result is not capped at 1.
    return m_bytesToTransfer > 0 ? static_cast<double>(m_bytesTransfered) / static_cast<double>(m_bytesToTransfer) : 0;
}

bool DKFileTransferProgress::operator==(const DKFileTransferProgress& other) const
{
    // Byte counts, direction and location do not count, so an upload and a download of one path
    // are equal. A change to this comparison needs the matching change in hash().
    return compareWithPath(m_path, other.m_path) == 0;
}

DKFileTransferProgress DKFileTransferProgress::markingStarted() const
{
    DKFileTransferProgress copy = *this;
    copy.m_started = true;
    return copy;
}

DKFileTransferProgress DKFileTransferProgress::changingPath(std::string path) const
{
    DKFileTransferProgress copy = *this;
    copy.m_path = std::move(path);
    return copy;
}

size_t DKFileTransferProgress::hash() const
{
    // The fold equality compares with: paths that compare equal hash alike.
    return std::hash<std::string>()(Unicode::caseFolded(m_path));
}

Expected<std::shared_ptr<DKFileTransferProgress>> DKFileTransferProgress::decodeWithCoder(KeyedArchiveDecoder& decoder)
{
    // The first key that fails to decode ends the reading with its error; no partly filled value
    // is returned.
    auto path = decoder.decodeString("path");
    if (!path)
        return makeUnexpected(path.error());
    auto sent = decoder.decodeInt64("bytesSent");
    if (!sent)
        return makeUnexpected(sent.error());
    auto toSend = decoder.decodeInt64("bytesToSend");
    if (!toSend)
        return makeUnexpected(toSend.error());
    auto timestamp = decoder.decodeDate("timestamp");
    if (!timestamp)
        return makeUnexpected(timestamp.error());
    auto started = decoder.decodeBool("started");
    if (!started)
        return makeUnexpected(started.error());
    // The location id is a number object; an integer written inline is read as well.
    std::optional<int64_t> locationId;
    if (decoder.containsValue("locationId")) {
        auto object = decoder.decodeObject("locationId");
        // A null object leaves the location empty, as a missing key does. A real number is cut to
        // its whole part, so 12.0 gives 12, and an object that is neither kind of number also
        // leaves it empty without failing.
        if (object && !object->isNull()) {
            locationId = object->integerValue();
            if (!locationId)
                if (auto real = object->realValue())
                    locationId = static_cast<int64_t>(*real);
        } else if (!object) {
            // Reached when reading an object failed. If the inline integer fails too, the error of
            // the first attempt is reported.
            auto inlineValue = decoder.decodeInt64("locationId");
            if (!inlineValue)
                return makeUnexpected(object.error());
            locationId = *inlineValue;
        }
    }
    // A path without a value becomes the empty string and a timestamp without one becomes the
    // clock's epoch. No direction is read from the archive, so the upload constant is supplied.
    return std::make_shared<DKFileTransferProgress>(path->value_or(std::string()), *sent, *toSend,
                                                    timestamp->value_or(std::chrono::system_clock::time_point()), locationId,
                                                    kDirectionUpload, *started);
}

void DKFileTransferProgress::encodeWithCoder(KeyedArchiveEncoder& encoder) const
{
    encoder.failWithError(KeyedArchiveError::make(KeyedArchiveError::typeMismatch, "A transfer progress is never archived"));
}

bool DKFileTransferProgress::isEqual(const KeyedArchivable& other) const
{
    // The pointer form of dynamic_cast gives null for another archivable type, which makes the
    // answer false instead of throwing.
    const auto* progress = dynamic_cast<const DKFileTransferProgress*>(&other);
    return progress && *progress == *this;
}
