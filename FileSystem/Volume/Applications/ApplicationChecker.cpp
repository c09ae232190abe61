/*
 * Looks up an application's entry in one constant table by raw value and compares the caller's
 * bundle identifier, extension or program name with it. Every comparison goes through known(),
 * which turns a value outside the table into a null entry and so into the answer false. The office
 * questions repeat the single-type question for the three types in kOfficeTypes. The table never
 * changes, so the methods need no lock and no order of calls.
 */
#include "FileSystem/Volume/Applications/ApplicationChecker.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

#include "Common/Unicode/Unicode.h"

namespace {

enum class Match { equal, prefix };

struct KnownApplication {
    std::string_view bundleID;
    Match match;
    std::vector<std::string_view> extensions;
    // Compared with a lower-cased file name, so an entry with an upper-case letter could not
    // match.
    std::vector<std::string_view> linuxNames;  // lower-case program names of the same application
};

// In the order of the raw values.
const std::array<KnownApplication, 9> kApplications = {{
    {"com.adobe.Photoshop", Match::equal, {"psd"}, {}},
    {"com.adobe.PremierePro.CC13", Match::equal, {"prproj"}, {}},
    {"com.adobe.InDesign", Match::equal, {"indd"}, {}},
    {"com.autodesk.AutoCAD", Match::prefix, {"bak"}, {}},
    {"com.apple.finder", Match::equal, {}, {"nautilus"}},
    {"com.microsoft.Excel", Match::equal, {"xls"}, {}},
    {"com.microsoft.Powerpoint", Match::equal, {"ppt"}, {}},
    // LibreOffice is one program for documents, spreadsheets and presentations; it takes the office
    // suite's first type.
    {"com.microsoft.Word", Match::equal, {"doc"}, {"soffice.bin"}},
    {"", Match::equal, {"tmp"}, {}},
}};

// any_of stops at the first match, so LibreOffice, listed under Word, is found with the first
// question.
constexpr std::array kOfficeTypes = {ApplicationType::word, ApplicationType::powerPoint, ApplicationType::excel};

const KnownApplication* known(int application)
{
    // Callers pass a plain int: -1 and 9 give null, 8 is the last valid index.
    if (application < 0 || application >= static_cast<int>(kApplications.size()))
        return nullptr;
    return &kApplications[static_cast<std::size_t>(application)];
}

}  // namespace

bool ApplicationChecker::isBundleID(const std::string& bundleID, int application) const
{
    const KnownApplication* entry = known(application);
    if (!entry)
        return false;
    // By prefix, "com.autodesk.AutoCAD2024" belongs to AutoCAD; by equality,
    // "com.adobe.Photoshop2" does not belong to Photoshop.
    return entry->match == Match::prefix ? std::string_view(bundleID).starts_with(entry->bundleID)
                                         : bundleID == entry->bundleID;
}

bool ApplicationChecker::isExtension(const std::string& extension, int application) const
{
    const KnownApplication* entry = known(application);
    // Case-sensitive and without the dot: "xls" matches Excel, while "XLS", ".xls" and "xlsx" do
    // not.
    return entry && std::find(entry->extensions.begin(), entry->extensions.end(), extension) != entry->extensions.end();
}

bool ApplicationChecker::isBundleId(const std::string& bundleID, const std::string& extension, int application) const
{
    return isBundleID(bundleID, application) && isExtension(extension, application);
}

bool ApplicationChecker::isMSApplicationWithBundleID(const std::string& bundleID) const
{
    return std::any_of(kOfficeTypes.begin(), kOfficeTypes.end(),
                       [&](ApplicationType type) { return isBundleID(bundleID, static_cast<int>(type)); });
}

bool ApplicationChecker::isMSExtension(const std::string& extension) const
{
    return std::any_of(kOfficeTypes.begin(), kOfficeTypes.end(),
                       [&](ApplicationType type) { return isExtension(extension, static_cast<int>(type)); });
}

bool ApplicationChecker::isApplication(const std::optional<DKApplicationInformation>& application, ApplicationType type) const
{
    if (!application)
        return false;
    // A bundle identifier that does not match is not final: the program name is still tried below.
    if (application->bundleId && isBundleID(*application->bundleId, static_cast<int>(type)))
        return true;
    const KnownApplication* entry = known(static_cast<int>(type));
    if (!entry || entry->linuxNames.empty())
        return false;
    // /usr/lib/libreoffice/program/soffice.bin gives "soffice.bin", which the Word entry lists.
    auto name = Unicode::lowercased(std::filesystem::path(application->applicationPath).filename().string());
    return std::find(entry->linuxNames.begin(), entry->linuxNames.end(), name) != entry->linuxNames.end();
}

bool ApplicationChecker::isMSApplication(const std::optional<DKApplicationInformation>& application) const
{
    return std::any_of(kOfficeTypes.begin(), kOfficeTypes.end(),
                       [&](ApplicationType type) { return isApplication(application, type); });
}

bool ApplicationChecker::isApplication(const std::optional<DKApplicationInformation>& application,
                                       const std::string& extension, ApplicationType type) const
{
    return isApplication(application, type) && isExtension(extension, static_cast<int>(type));
}
