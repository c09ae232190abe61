// The search texts (table "Search"): each looked up once per process, with its English entry as the
// fallback. The two texts with a count go through the positional formatter with a typed argument, never
// through printf.
#pragma once

#include <cstdint>
#include <string>

// Stateless. Thread-safe: all methods (each text is initialised once, thread-safely).
class SearchStrings {
public:
    static constexpr const char* kTable = "Search";

    static const std::string& shortcutSpace();
    static const std::string& title();
    static const std::string& placeholder();
    static const std::string& noResults();
    static const std::string& failedToLoad();
    static const std::string& updatedBy();
    static const std::string& itemName();
    static const std::string& tryAgain();
    static const std::string& hideFilters();
    static const std::string& genericError();
    static const std::string& disconnected();
    static const std::string& tooFewCharacters();
    static const std::string& noDrives();
    static const std::string& noInternetConnection();
    static const std::string& syncDisabled();
    static const std::string& longResponseTime();
    static const std::string& filterAny();
    static const std::string& filterFiles();
    static const std::string& filterFolders();
    static const std::string& filterPdf();
    static const std::string& filterDocument();
    static const std::string& filterSpreadsheet();
    static const std::string& filterPresentation();
    static const std::string& filterAnyTime();
    static const std::string& filterDay();
    static const std::string& filterWeek();
    static const std::string& filterAnyone();
    static const std::string& filterMe();
    static const std::string& categoryType();
    static const std::string& categoryUploaded();
    static const std::string& categoryUpdatedBy();
    static const std::string& search();
    static const std::string& clearFilters();
    static const std::string& enterCharacters();
    static const std::string& pickAnotherLocation();
    static const std::string& notApplicableForFolders();
    static const std::string& primaryDateFormat();
    static const std::string& secondaryDateFormat();
    static const std::string& columnFile();
    static const std::string& columnDate();
    static const std::string& columnOwner();

    // "com.orvane.search.buttons.showFilters" with the number of filters applied; the English entry
    // "Filters" places no number, and a translation may place it with "%d".
    static std::string showFilters(std::int64_t count);
    // "com.orvane.search.filters.month" with the number of months. Its English entry places the count
    // ("Last %d months"; the translators' comment is "Last X months"), so the month options differ.
    static std::string lastMonths(std::int64_t count);
    static constexpr const char* kLastMonthsEnglish = "Last %d months";
};
