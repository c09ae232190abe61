/*
 * Supplies the texts of the search interface from one localization table. The fixed texts share
 * one pattern: a function-local static is filled by the first call, and later calls return a
 * reference to the same string. The two texts with a count are built on every call and returned by
 * value, because the result depends on the argument. The filter classes take their titles from
 * here, while the identifiers and query codes they use are separate, untranslated literals.
 */
#include "Components/Search/SearchStrings.h"

#include "Components/Strings/PositionalFormatter.h"
#include "Platform/Localization/LocalizedStrings.h"

// The pattern of all the fixed texts: the lookup runs on the first call only, so a change of
// language afterwards is not picked up until the process restarts. The reference stays valid until
// static objects are destroyed at exit.
const std::string& SearchStrings::shortcutSpace()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.shortcut.space", "Space");
    return text;
}

const std::string& SearchStrings::title()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.labels.title", "Search in");
    return text;
}

const std::string& SearchStrings::placeholder()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.labels.placeholder", "Search for files and folders...");
    return text;
}

const std::string& SearchStrings::noResults()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.labels.noResults", "No results found");
    return text;
}

const std::string& SearchStrings::failedToLoad()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.labels.failedToLoad", "Failed to load results");
    return text;
}

const std::string& SearchStrings::updatedBy()
{
    // Three keys have the English text "Updated by": this label, the filter category and the owner
    // column. They are looked up separately, so a translation may word each one differently, and
    // changing one leaves the others as they are.
    static const std::string text = localizedString(kTable, "com.orvane.search.labels.updatedBy", "Updated by");
    return text;
}

const std::string& SearchStrings::itemName()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.labels.itemName", "Item name");
    return text;
}

const std::string& SearchStrings::tryAgain()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.buttons.tryAgain", "Try again");
    return text;
}

const std::string& SearchStrings::hideFilters()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.buttons.hideFilters", "Hide");
    return text;
}

const std::string& SearchStrings::genericError()
{
    // The apostrophe in the English text is the typographic one, not ASCII, so the string has more
    // bytes than characters and the source must be kept in UTF-8.
    static const std::string text = localizedString(kTable, "com.orvane.search.errors.generic", "This search can’t be performed now. Please try again later");
    return text;
}

const std::string& SearchStrings::disconnected()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.errors.disconnected", "Drive has been disconnected");
    return text;
}

const std::string& SearchStrings::tooFewCharacters()
{
    // The 3 is part of the text, not an argument. A different minimum means changing this entry,
    // enterCharacters() and the translations of both.
    static const std::string text = localizedString(kTable, "com.orvane.search.errors.tooFewCharacters", "Please enter at least 3 characters");
    return text;
}

const std::string& SearchStrings::noDrives()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.errors.noDrives", "You need to add a drive to search");
    return text;
}

const std::string& SearchStrings::noInternetConnection()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.errors.noInternetConnection", "You need an internet connection to search");
    return text;
}

const std::string& SearchStrings::syncDisabled()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.errors.syncDisabled", "Enable sync and go online to search");
    return text;
}

const std::string& SearchStrings::longResponseTime()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.alerts.longResponseTime", "Hang in there!. We are still working to get your search results.");
    return text;
}

const std::string& SearchStrings::filterAny()
{
    // The title of the unrestricted choice in the Type category. The date and user categories have
    // their own texts, filterAnyTime() and filterAnyone(), so that a language can inflect each one
    // to fit.
    static const std::string text = localizedString(kTable, "com.orvane.search.filters.any", "Any");
    return text;
}

const std::string& SearchStrings::filterFiles()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.filters.files", "Files");
    return text;
}

const std::string& SearchStrings::filterFolders()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.filters.folders", "Folders");
    return text;
}

// The English text equals the "PDF" code that TypeSearchFilter::apply puts in the query, but the
// two are independent: this one may be translated, the code stays fixed.
const std::string& SearchStrings::filterPdf()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.filters.pdf", "PDF");
    return text;
}

const std::string& SearchStrings::filterDocument()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.filters.document", "Document");
    return text;
}

const std::string& SearchStrings::filterSpreadsheet()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.filters.spreadsheet", "Spreadsheet");
    return text;
}

const std::string& SearchStrings::filterPresentation()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.filters.presentation", "Presentation");
    return text;
}

const std::string& SearchStrings::filterAnyTime()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.filters.anytime", "Any time");
    return text;
}

const std::string& SearchStrings::filterDay()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.filters.day", "Last 24 hours");
    return text;
}

const std::string& SearchStrings::filterWeek()
{
    // Labels a range that UploadedDateSearchFilter counts as seven days back from now, not the
    // previous calendar week.
    static const std::string text = localizedString(kTable, "com.orvane.search.filters.week", "Last week");
    return text;
}

const std::string& SearchStrings::filterAnyone()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.filters.anyone", "Anyone");
    return text;
}

const std::string& SearchStrings::filterMe()
{
    // A fixed word; the user name itself goes only into the query, through
    // UpdatedBySearchFilter::apply.
    static const std::string text = localizedString(kTable, "com.orvane.search.filters.me", "Me");
    return text;
}

const std::string& SearchStrings::categoryType()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.filters.category.type", "Type");
    return text;
}

const std::string& SearchStrings::categoryUploaded()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.filters.category.uploaded", "Uploaded");
    return text;
}

const std::string& SearchStrings::categoryUpdatedBy()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.filters.category.updatedBy", "Updated by");
    return text;
}

const std::string& SearchStrings::search()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.buttons.search", "Search");
    return text;
}

const std::string& SearchStrings::clearFilters()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.buttons.clearFilters", "Clear filters");
    return text;
}

const std::string& SearchStrings::enterCharacters()
{
    // Longer than tooFewCharacters() and under a labels key instead of an errors key, so the two
    // can be worded separately.
    static const std::string text = localizedString(kTable, "com.orvane.search.labels.enterCharacters", "Please enter at least 3 characters to search");
    return text;
}

const std::string& SearchStrings::pickAnotherLocation()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.labels.pickAnotherLocation", "Pick another location...");
    return text;
}

const std::string& SearchStrings::notApplicableForFolders()
{
    // The reason TypeSearchFilter::status attaches when it disallows the other categories for
    // folders.
    static const std::string text = localizedString(kTable, "com.orvane.search.filters.errors.notApplicable", "Not applicable for folders");
    return text;
}

const std::string& SearchStrings::primaryDateFormat()
{
    // A date pattern, not a text to display: it gives a form such as "Jan 5, 2024". Being a table
    // entry, it lets a translation reorder the fields, but the pattern letters must stay valid.
    static const std::string text = localizedString(kTable, "com.orvane.search.format.primary", "MMM d, yyyy");
    return text;
}

const std::string& SearchStrings::secondaryDateFormat()
{
    // Also a pattern: a 12-hour clock without a leading zero and with a day-period marker, as in
    // "3:07 PM". A translation can switch to a 24-hour form.
    static const std::string text = localizedString(kTable, "com.orvane.search.format.secondary", "h:mm a");
    return text;
}

const std::string& SearchStrings::columnFile()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.column.file", "Name");
    return text;
}

const std::string& SearchStrings::columnDate()
{
    static const std::string text = localizedString(kTable, "com.orvane.search.column.date", "Date modified");
    return text;
}

const std::string& SearchStrings::columnOwner()
{
    // The key speaks of an owner, but the column heading shown in English is "Updated by".
    static const std::string text = localizedString(kTable, "com.orvane.search.column.owner", "Updated by");
    return text;
}

// Tries the text with the count, then without arguments, then falls back to the English word, so
// the result is usable whatever the table holds. With count 3, a translation "Filters (%d)" gives
// "Filters (3)", while the English entry gives "Filters".
std::string SearchStrings::showFilters(std::int64_t count)
{
    // The English entry holds no placeholder: the count is shown only by a translation that places it.
    static const std::string text = localizedString(kTable, "com.orvane.search.buttons.showFilters", "Filters");
    if (auto formatted = PositionalFormatter::format(text, {FormatArgument(count)}))
        return *formatted;
    // Reached when the formatter refused the text together with the count; a text that needs no
    // argument can still succeed here.
    if (auto plain = PositionalFormatter::format(text, {}))
        return *plain;
    // Last resort for a table text that the formatter refuses both ways, so the caller never gets
    // an unformatted pattern.
    return "Filters";
}

// The English pattern is passed along as the fallback: lastMonths(6) then gives "Last 6 months".
// UploadedDateSearchFilter uses this as its title, so the count is what tells two month choices
// apart on screen.
std::string SearchStrings::lastMonths(std::int64_t count)
{
    return PositionalFormatter::localized(kTable, "com.orvane.search.filters.month", kLastMonthsEnglish, {FormatArgument(count)});
}
