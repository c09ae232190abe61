#include "Services/UploadService/DKFileTransferProgress.h"

#include "Common/FileManager/PathPredicates.h"
#include "Common/Unicode/Unicode.h"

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
    return m_bytesToTransfer > 0 ? static_cast<double>(m_bytesTransfered) / static_cast<double>(m_bytesToTransfer) : 0;
}

bool DKFileTransferProgress::operator==(const DKFileTransferProgress& other) const
{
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
