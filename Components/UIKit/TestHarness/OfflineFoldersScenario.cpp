/*
 * Converts the offline-folder rows of a test document to typed values and back. decode hands each
 * list entry to folderOf, which reads its four keys through textOf and integerOf; the first
 * failure travels up and rejects the whole list. encode keeps the order of the rows.
 */
#include "Components/UIKit/TestHarness/OfflineFoldersScenario.h"

#include "Components/UIKit/TestHarness/ScenarioDecoding.h"

using namespace scenariodecoding;

namespace {

constexpr const char* kArea = "offlineFoldersScenario";
// Errors inside a row carry this longer area, which sets them apart from errors about the list
// itself.
constexpr const char* kFolderArea = "offlineFoldersScenario.offlineFolders";

Expected<std::string> textOf(const nlohmann::json& json, const char* key)
{
    auto value = TRY(require(json, kFolderArea, key));
    if (!value->is_string())
        return makeUnexpected(error(wrongKind, kFolderArea, key, "is not a text"));
    return value->get<std::string>();
}

Expected<std::int64_t> integerOf(const nlohmann::json& json, const char* key)
{
    auto value = TRY(require(json, kFolderArea, key));
    // Looks at how the number is stored, not at its value: 3 passes, 3.0 does not.
    if (!value->is_number_integer())
        return makeUnexpected(error(wrongKind, kFolderArea, key, "is not an integer"));
    return value->get<std::int64_t>();
}

Expected<OfflineFoldersScenario::Folder> folderOf(const nlohmann::json& json)
{
    TRY(requireObject(json, kFolderArea));
    OfflineFoldersScenario::Folder folder;
    folder.driveName = TRY(textOf(json, "driveName"));
    folder.path = TRY(textOf(json, "path"));
    folder.size = TRY(integerOf(json, "size"));
    // Two separate checks: the inner one refuses anything but an integer, the one below an integer
    // that matches no state. Without the second, an empty optional would be dereferenced.
    auto state = offlineFolderStateFromInteger(TRY(integerOf(json, "state")));
    if (!state)
        return makeUnexpected(error(wrongKind, kFolderArea, "state", "is not an offline-folder state"));
    folder.state = *state;
    return folder;
}

}  // namespace

Expected<OfflineFoldersScenario> OfflineFoldersScenario::decode(const nlohmann::json& json)
{
    TRY(requireObject(json, kArea));
    OfflineFoldersScenario scenario;
    for (const auto& item : *TRY(requireList(json, kArea, "offlineFolders")))
        scenario.offlineFolders.push_back(TRY(folderOf(item)));
    return scenario;
}

nlohmann::ordered_json OfflineFoldersScenario::encode() const
{
    // Made an array explicitly, so that a scenario without folders encodes as an empty list and
    // not as null.
    nlohmann::ordered_json folders = nlohmann::ordered_json::array();
    // The four name and value pairs in braces become one object, and the state goes out as the
    // number decode reads.
    for (const auto& folder : offlineFolders)
        folders.push_back({{"driveName", folder.driveName},
                           {"path", folder.path},
                           {"size", folder.size},
                           {"state", static_cast<int>(folder.state)}});
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["offlineFolders"] = std::move(folders);
    return json;
}

const std::shared_ptr<const OfflineFoldersScenario>& OfflineFoldersScenario::defaultScenario()
{
    static const std::shared_ptr<const OfflineFoldersScenario> scenario = std::make_shared<const OfflineFoldersScenario>();
    return scenario;
}
