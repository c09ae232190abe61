// The texts of the skipped-files screen: the string table "SkippedFiles" (every key with its English
// text as the default) and the skip reasons' texts and help-article anchors.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Stateless. Thread-safe: all methods.
class SkippedFilesStrings {
public:
    static constexpr const char* kTable = "SkippedFiles";

    static std::string title();
    static std::string retryAll();
    static std::string sectionNew();
    static std::string sectionEarlier();
    static std::string columnFile();
    static std::string columnReason();
    static std::string contextMenuOpen();
    static std::string contextMenuOpenFolder();
    static std::string contextMenuViewReason();
    static std::string contextMenuIgnore();
    static std::string confirmationTitle();
    static std::string confirmationMessage();
    static std::string confirmationCheckbox();
    static std::string moveFailed();
    // "X file / files have been moved to desktop." with the count in place of X.
    static std::string ignored(std::int64_t count);
    static std::string syncDisabled();
    static std::string noInternetConnection();
    // "Unable to sync file." below 2, else "Unable to sync X files." with the count.
    static std::string unableToSyncTitle(std::int64_t count);
    static std::string unableToSyncInformation();

    // The reason's text; a reason outside 0-17 reads as the unknown reason's.
    static std::string reasonText(int reason);
    // The anchor of the reason's help article ("#OutOfSpace"); none for noConnection.
    static std::optional<std::string> helpArticleAnchor(int reason);
    // The help centre's base address, the one article's path, then the anchor; none without an anchor.
    static std::optional<std::string> helpArticleAddress(int reason, const std::string& helpCentreBase);
};
