// The host's upload commands.
#include "Upload/UploadCommander.h"

#include "Platform/Identifiers/UUIDString.h"
#include "Upload/UploadCommands.h"
#include "Upload/UploadPaths.h"

namespace upload {

// Turns each host request into one command and performs it before returning. Path operations first
// go through checkedPath, which validates the path as received and only then converts it, so
// commands carry the converted form; a refused path ends the operation there. The command is then
// moved into a shared const object and handed to perform. Nothing is remembered between calls
// beyond the dispatcher and logger.
std::optional<std::string> UploadCommander::checkedPath(const std::string& path, const char* message)
{
    auto valid = validateCloudPath(path);
    if (!valid) {
        m_logger->error(std::string(message) + debugOrLocalizedDescription(valid.error()), nullptr);
        return std::nullopt;
    }
    return precomposedPath(path);
}

// Gives true only when the dispatcher returned a value; an error is logged behind the message
// prefix and becomes false. Just upload reads the result, so for the other operations the log is
// the sole sign of failure.
bool UploadCommander::perform(cqrs::CommandPtr command, const char* message)
{
    auto performed = m_commandDispatcher->perform(command);
    if (!performed)
        m_logger->error(std::string(message) + debugOrLocalizedDescription(performed.error()), nullptr);
    return performed.has_value();
}

std::optional<std::string> UploadCommander::upload(const std::string& path, const std::optional<std::string>& groupId,
                                                   const std::optional<std::string>& entryId,
                                                   const std::optional<LocalFileIdentity>& sourceFile)
{
    constexpr const char* kMessage = "Unable to start upload: ";
    auto checked = checkedPath(path, kMessage);
    if (!checked)
        return std::nullopt;
    PrepareUploadCommand c;
    // A fresh UUID on each call makes two uploads of the same path two entities, unlike the
    // path-keyed commands below.
    c.id = makeUUIDString(), c.cloudPath = *checked, c.groupId = groupId, c.entryId = entryId, c.sourceFile = sourceFile;
    // Copied before the move below, after which c.id no longer has a dependable value.
    auto id = c.id;
    if (!perform(command(std::move(c)), kMessage))
        return std::nullopt;
    return id;
}

void UploadCommander::retryUpload(const std::string& path)
{
    constexpr const char* kMessage = "Unable to retry upload: ";
    if (auto checked = checkedPath(path, kMessage)) {
        RetryUploadCommand c;
        c.path = *checked;
        perform(command(std::move(c)), kMessage);
    }
}

void UploadCommander::cancelUpload(const std::string& path, CancelUploadOptions options)
{
    constexpr const char* kMessage = "Unable to cancel upload: ";
    if (auto checked = checkedPath(path, kMessage)) {
        CancelUploadCommand c;
        // No upload id is needed: the command's entity id is this path in lower case, so
        // /Docs/A.txt and /docs/a.txt address the same entity.
        c.cloudPath = *checked, c.options = options;
        perform(command(std::move(c)), kMessage);
    }
}

void UploadCommander::pauseUploads()
{
    PauseUploadsCommand c;
    // Pause and resume share this fixed id, so both address the one queue entity.
    c.id = kUploadsQueueId;
    perform(command(std::move(c)), "Unable to pause upload: ");
}

void UploadCommander::resumeUploads()
{
    ResumeUploadsCommand c;
    c.id = kUploadsQueueId;
    perform(command(std::move(c)), "Unable to resume upload: ");
}

void UploadCommander::removeFile(const std::string& path)
{
    constexpr const char* kMessage = "Unable to remove file: ";
    if (auto checked = checkedPath(path, kMessage)) {
        RemoveFileCommand c;
        c.path = *checked;
        perform(command(std::move(c)), kMessage);
    }
}

void UploadCommander::hideFile(const std::string& path)
{
    constexpr const char* kMessage = "Unable to remove file: ";
    if (auto checked = checkedPath(path, kMessage)) {
        RemoveFileCommand c;
        c.path = *checked, c.hidden = true;
        perform(command(std::move(c)), kMessage);
    }
}

void UploadCommander::moveFile(const std::string& source, const std::string& destination)
{
    constexpr const char* kMessage = "Unable to move file: ";
    auto checkedSource = checkedPath(source, kMessage);
    // Checked even when the source was refused, so two bad paths give two log lines; one refusal
    // is enough to send nothing.
    auto checkedTarget = checkedPath(destination, kMessage);
    if (checkedSource && checkedTarget) {
        MoveFileCommand c;
        c.sourcePath = *checkedSource, c.targetPath = *checkedTarget;
        perform(command(std::move(c)), kMessage);
    }
}

void UploadCommander::moveDirectory(const std::string& source, const std::string& destination)
{
    constexpr const char* kMessage = "Unable to move directory: ";
    auto checkedSource = checkedPath(source, kMessage);
    auto checkedTarget = checkedPath(destination, kMessage);
    if (checkedSource && checkedTarget) {
        MoveDirectoryCommand c;
        // The command names just the two directories; its entity id comes from the source path, in
        // lower case.
        c.sourcePath = *checkedSource, c.targetPath = *checkedTarget;
        perform(command(std::move(c)), kMessage);
    }
}

void UploadCommander::migrateFile(const std::string& path)
{
    constexpr const char* kMessage = "Unable to migrate file: ";
    if (auto checked = checkedPath(path, kMessage)) {
        MigrateFileCommand c;
        c.path = *checked;
        perform(command(std::move(c)), kMessage);
    }
}

}  // namespace upload
