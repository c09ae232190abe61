// The texts of the file-manager actions ("FinderExtension" table): menu titles, badge labels, the
// notifications that follow a link action, the access sentences of a copied link and the alerts of failed
// actions. Texts without arguments are looked up once; texts with arguments at every call. Their English
// defaults mark the argument places with X and Y, which only a translation table turns into
// placeholders: formatted without a table, a default shows its letters.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// Stateless. Thread-safe: all methods.
class FinderExtensionStrings {
public:
    static constexpr const char* kTable = "FinderExtension";
    static constexpr const char* kKeyPrefix = "com.orvane.finderExtension.";

    // Menu items.
    static const std::string& parentFolderExcludedFromSync();
    static const std::string& parentFolderConnected();
    static const std::string& childFolderConnected();
    static const std::string& subscribePath();
    static const std::string& syncInProgress();
    static const std::string& copyLink();
    static const std::string& copyDirectLink();
    static const std::string& viewInCloud();
    static const std::string& viewLinkOptions();
    static const std::string& fileExcluded();
    static const std::string& manageOfflineFolders();
    static const std::string& connectFolder();
    static const std::string& disconnectFolder();
    static const std::string& searchInFolder();
    static const std::string& share();
    static const std::string& openWith();
    // Badge labels.
    static const std::string& statusUpload();
    static const std::string& statusSync();
    static const std::string& statusPartiallySync();
    static const std::string& statusCheck();
    static const std::string& statusError();
    static const std::string& statusVortiqSync();
    static const std::string& statusConnectedFolder();
    // Notifications.
    static const std::string& unableToCreateLink();
    static const std::string& unableToCreateDirectLink();
    static const std::string& goOnlineTitle();
    static const std::string& goOnlineMessage();
    static const std::string& copiedToClipboardLinkAndPassword();
    static const std::string& copiedToClipboardLink();
    static const std::string& accessForOrvaneUsers();
    // Access of a copied link; `expiration` is the expiry sentence (possibly empty).
    static std::string accessWithPassword(const std::string& expiration);
    static std::string accessWithLink(const std::string& expiration);
    static std::string accessForServerUsers(const std::string& domain, const std::string& expiration);
    static std::string accessExpiresAfterClicks(std::int64_t clicks);
    // The day written "MM/dd/yyyy" in the process's local time.
    static std::string accessExpiresOnDate(std::chrono::system_clock::time_point date);
    // Alerts of failed actions.
    static const std::string& failedToGeneratePreview();
    static const std::string& failedToOpenViaPartnerApp();
    static const std::string& failedToViewLinkOptions();
};

using OVLocalizedFinderExtensionStrings = FinderExtensionStrings;
