/*
 * Turns a fixed table of offers into integrations, building each one anew on every call from JSON
 * that goes through the integration's own parser. Both listing methods walk the table in order and
 * apply the same filter for default choices; one of them also narrows the rows to the kind of the
 * first path. File ids come from the scenario's recent files and not from the table. The scenario
 * may be null, in which case the defaults are offered and no path has an id.
 */
#include "App/TestHarness/IntegrationsProviderMock.h"

#include "Common/CloudPath/CloudPath.h"
#include "Components/OpenFileManager/FileExtension.h"
#include "Components/UIKit/TestHarness/Scenario.h"

namespace {

constexpr const char* kIconAddress = "https://icons.orvane.test/spreadsheet.png";

// One row of the table. The strings are plain pointers so that the whole table can be a
// compile-time constant.
struct Offered {
    FileExtension kind;
    const char* appId;
    const char* text;
    bool byDefault;
    bool sizeLimited;
};

// In the order each kind offers them.
constexpr Offered kOffered[] = {
    {FileExtension::presentation, "mscollabdesktop", "Microsoft PowerPoint", true, false},
    {FileExtension::presentation, "mswopi", "Microsoft PowerPoint Online", false, false},
    {FileExtension::presentation, "gdoc", "Google Docs", false, false},
    {FileExtension::wordProcessing, "mscollabdesktop", "Microsoft Word", false, false},
    {FileExtension::wordProcessing, "mswopi", "Microsoft Word Online", true, true},
    {FileExtension::wordProcessing, "gdoc", "Google Docs", false, true},
    {FileExtension::spreadsheet, "mscollabdesktop", "Microsoft Excel", false, false},
    {FileExtension::spreadsheet, "mswopi", "Microsoft Excel Online", false, false},
    {FileExtension::spreadsheet, "gdoc", "Google Docs", true, false},
};

// A default row gets priority 10 and the others 1. "Microsoft Word Online" thus becomes a default
// with priority 10 and a size limit, while "Microsoft Word" gets priority 1 and no "limitations"
// key at all.
partnerkit::Integration make(const Offered& offered)
{
    nlohmann::json representation = {{"appId", offered.appId},
                                     {"entryActionId", "mock-entryActionId"},
                                     {"text", offered.text},
                                     {"editorName", offered.text},
                                     {"iconUrl", kIconAddress},
                                     {"actionType", "open"},
                                     {"collaboration", true},
                                     {"collaborationDefault", offered.byDefault},
                                     {"collaborationPriority", offered.byDefault ? 10 : 1}};
    // The double braces make an object with one key; a single pair of braces would make a
    // two-element array.
    if (offered.sizeLimited)
        representation["limitations"] = {{"sizeKB", 61263}};
    // The parsed result is dereferenced without a check, so a change to the keys or value types
    // above has to remain something the parser accepts.
    return *partnerkit::Integration::fromJavaScriptRepresentation(representation);
}

}  // namespace

IntegrationsProviderMock::IntegrationsProviderMock(std::shared_ptr<const Scenario> scenario) : m_scenario(std::move(scenario)) {}

bool IntegrationsProviderMock::offersDefaults() const
{
    return !m_scenario || m_scenario->collaborationScenario()->defaultApplication;
}

std::vector<partnerkit::Integration> IntegrationsProviderMock::integrationsForDrive(const Drive&, const std::vector<std::string>& paths)
{
    std::vector<partnerkit::Integration> integrations;
    if (paths.empty())
        return integrations;
    auto kind = fileextension::fromPathExtension(CloudPath::pathExtension(paths.front()));
    if (!kind)
        return integrations;
    // With the defaults off, each kind keeps two of its three rows: a word-processing path yields
    // "Microsoft Word" and "Google Docs", in that order.
    const bool defaults = offersDefaults();
    for (const auto& offered : kOffered)
        if (offered.kind == *kind && (defaults || !offered.byDefault))
            integrations.push_back(make(offered));
    return integrations;
}

std::vector<partnerkit::Integration> IntegrationsProviderMock::integrationsForDrive(const Drive&) const
{
    // Gives nine integrations with the defaults and six without.
    std::vector<partnerkit::Integration> integrations;
    const bool defaults = offersDefaults();
    for (const auto& offered : kOffered)
        if (defaults || !offered.byDefault)
            integrations.push_back(make(offered));
    return integrations;
}

std::optional<std::string> IntegrationsProviderMock::fileIdForPath(const std::string& path, const Drive& drive)
{
    if (!m_scenario)
        return std::nullopt;
    // Entries are compared by full local path, so the drive's mount point has to be put in front
    // first. The comparison is exact, and the first matching entry wins if a path is listed twice.
    const auto full = CloudPath::join(drive.mountPoint, path);
    for (const auto& entry : m_scenario->recentsScenario()->entries)
        if (entry.path() == full)
            return entry.entryId();
    return std::nullopt;
}
