// Turns a path a user typed on the command line into the path the offline service, the file system or the
// cloud expects: the user-name placeholder becomes the drive's user name, the private-folder root is
// completed for subscriptions, and cloud paths are normalised (NFC, one trailing "/" dropped) so that every
// check compares the same text.
#pragma once

#include <string>

#include "Common/Models/Drive.h"
#include "Platform/Error.h"

// Value: one path and one drive.
class CommandLineParamPathResolver {
public:
    static constexpr const char* kUserNamePlaceholder = "::ORVANE_USERNAME::";
    static constexpr const char* kPrivateRoot = "/Private";
    static constexpr const char* kErrorDomain = "DKCommandLineParamPathProvider";

    CommandLineParamPathResolver(std::string path, Drive drive);

    // Every placeholder (letter case ignored) replaced by the user name; refused when the path holds a
    // placeholder and the user name is not one plain path component (no "/", not "." or "..").
    Expected<std::string> resolveLocalPath() const;
    // resolveCloudPath, and "/Private" (any case) becomes "/Private/<user name>".
    Expected<std::string> resolveSubscribePath() const;
    // resolveLocalPath, then NFC with one trailing "/" dropped ("/" stays).
    Expected<std::string> resolveCloudPath() const;
    Expected<std::string> resolveUnsubscribePath() const { return resolveCloudPath(); }
    Expected<std::string> resolveIncludePath() const { return resolveCloudPath(); }
    Expected<std::string> resolveExcludePath() const { return resolveCloudPath(); }

private:
    const std::string m_path;
    const Drive m_drive;
};
