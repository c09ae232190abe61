// One file waiting for or in transfer: its byte counts, direction and whether its bytes are being sent.
// Two are equal when their paths are, without regard to case. Stores written by earlier versions hold
// such values archived under the class name "DKUploadProgress"; they are read, never written.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <memory>
#include <string>

#include "Platform/Error.h"
#include "Platform/KeyedArchive/KeyedArchivable.h"

class KeyedArchiveDecoder;

// Value type.
class DKFileTransferProgress final : public KeyedArchivable {
public:
    static constexpr int kDirectionUpload = 1;
    static constexpr int kDirectionDownload = 0;
    // The archived form's class name (earlier versions); the decoded direction is always an upload.
    static constexpr const char* kArchiveClassName = "DKUploadProgress";

    DKFileTransferProgress(std::string path, int64_t bytesTransfered, int64_t bytesToTransfer,
                           std::chrono::system_clock::time_point timestamp, std::optional<int64_t> locationId,
                           int direction, bool started);

    // The same transfer with new byte counts; its timestamp, location id and direction stay.
    DKFileTransferProgress changingProgress(int64_t bytesTransfered, int64_t bytesToTransfer, bool started) const;
    // The same transfer with its bytes moving.
    DKFileTransferProgress markingStarted() const;
    // The same transfer under another path (a move of the file while it waits).
    DKFileTransferProgress changingPath(std::string path) const;

    const std::string& path() const { return m_path; }
    int64_t bytesTransfered() const { return m_bytesTransfered; }
    int64_t bytesToTransfer() const { return m_bytesToTransfer; }
    std::chrono::system_clock::time_point timestamp() const { return m_timestamp; }
    const std::optional<int64_t>& locationId() const { return m_locationId; }
    int direction() const { return m_direction; }
    bool started() const { return m_started; }
    // Bytes sent / bytes in all, 0 when there are none.
    double progress() const;

    // "path", "bytesSent", "bytesToSend", "timestamp", "started" and "locationId" (each optional).
    static Expected<std::shared_ptr<DKFileTransferProgress>> decodeWithCoder(KeyedArchiveDecoder& decoder);
    std::string archiveClassName() const override { return kArchiveClassName; }
    // Never written: fails the archive.
    void encodeWithCoder(KeyedArchiveEncoder& encoder) const override;
    bool isEqual(const KeyedArchivable& other) const override;

    bool operator==(const DKFileTransferProgress& other) const;
    // Alike for paths equal without regard to case, as equality is.
    size_t hash() const;

private:
    std::string m_path;
    int64_t m_bytesTransfered = 0;
    int64_t m_bytesToTransfer = 0;
    std::chrono::system_clock::time_point m_timestamp;
    std::optional<int64_t> m_locationId;
    int m_direction = kDirectionUpload;
    bool m_started = false;
};
