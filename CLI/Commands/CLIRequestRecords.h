// The request records of every command: method, parameters, reply parser and, for the five long drive
// operations, the awaited status notification with a fresh command identifier. Constructors only fill
// the record; the commands decide which empty values count as absent.
#pragma once

#include <optional>
#include <string>

#include "CLI/Executor/CLICommand.h"

// The reply parser of a record: an "error" text fails with the record's own error (domain errorType,
// the text as its only message); else the success member of the expected kind is the result; else
// CLICommandError unexpectedResponse.
CLICommand::ResultParser replyParser(std::string successKey, CommandPayload::Kind kind, std::string errorType,
                                     std::string errorCase);

// Stateless constructors of the records, by command.
struct CLIRequestRecords {
    // drives
    static CLICommand listDrives();
    static CLICommand connectDrive(const std::string& driveName);
    static CLICommand disconnectDrive(const std::string& driveName);
    static CLICommand removeDrive(const std::string& driveName);
    static CLICommand addDrive(const std::string& driveName, const std::string& username, const std::string& domainUrl,
                               const std::optional<std::string>& cloudStartPath, const std::string& password);
    static CLICommand addPendingDrive(const std::string& driveName, const std::optional<std::string>& username,
                                      const std::optional<std::string>& domainUrl,
                                      const std::optional<std::string>& cloudStartPath, bool forceSSO, bool openSession);
    static CLICommand configureDrive(const std::string& driveName, const std::optional<std::string>& newDriveName,
                                     const std::optional<std::string>& cloudStartPath);
    // offline; the paths are sent as given (the commands shape them)
    static CLICommand listOfflineFolders(const std::optional<std::string>& driveName);
    static CLICommand subscribePath(const std::string& driveName, const std::string& path);
    static CLICommand unsubscribePath(const std::string& driveName, const std::string& path);
    static CLICommand unsubscribeAll(const std::string& driveName);
    static CLICommand includePath(const std::string& driveName, const std::string& path);
    static CLICommand excludePath(const std::string& driveName, const std::string& path);
    // proxy; proxyMode is a text form of the proxy mode
    static CLICommand showProxy();
    static CLICommand setProxy(const std::optional<std::string>& proxyMode, const std::string& address, int64_t port,
                               const std::optional<std::string>& username, const std::optional<std::string>& password);
    static CLICommand enableProxy(bool enable);
    // modes
    static CLICommand showLogsMode();
    static CLICommand setLogsMode(const std::string& mode);
    static CLICommand showAutoLaunchMode();
    static CLICommand setAutoLaunchMode(const std::string& mode);
    static CLICommand showDoubleClickCollaboration();
    static CLICommand toggleDoubleClickCollaboration(bool enable);
    // connected folders and sync
    static CLICommand listConnectedFolders(const std::optional<std::string>& driveName);
    static CLICommand addConnectedFolder(const std::string& driveName, const std::string& localPath,
                                         const std::string& cloudPath);
    static CLICommand removeConnectedFolder(const std::string& driveName, const std::string& localPath);
    static CLICommand disableSync(bool enable);
    static CLICommand showSyncState();
    // bandwidth and shortcuts
    static CLICommand setMaxBandwidth(int64_t maxUploadKBps, int64_t maxDownloadKBps);
    static CLICommand showMaxBandwidth();
    static CLICommand listKeyboardShortcuts();
    static CLICommand disableKeyboardShortcut(const std::string& shortcutName, bool enable);
    static CLICommand resetKeyboardShortcuts();
};
