/*
 * Keeps a map of hidden paths in a JSON file, as an object whose "hidden" array has one entry per
 * path with its date and temporary path. Loading never reports failure to the caller: a file that
 * is missing or unusable gives an empty map, and a malformed entry is dropped alone. Saving writes
 * the whole map in place of the old content, so callers pass the full map and not just what
 * changed.
 */
#include "FileSystem/Metadata/TemporaryNameHidings.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "Common/Logger/Logger.h"
#include "Platform/FileSystem/AtomicFile.h"

namespace temporarynamehidings {

TemporaryNameHidings load(const std::filesystem::path& file)
{
    std::error_code code;
    // With the error code this overload does not throw; a failed check counts as a missing file
    // and is not logged.
    if (!std::filesystem::exists(file, code))
        return {};
    auto bytes = readWholeFile(file);
    if (!bytes) {
        Logger::sharedLogger()->error("Reading the files hidden under temporary names failed",
                                      {{"path", file.string()}, {"error", bytes.error().message}});
        return {};
    }
    // With exceptions off, bad JSON comes back as a discarded value, which the next test catches
    // first. That test also confirms the key exists before json["hidden"], which would otherwise
    // add it.
    auto json = nlohmann::json::parse(*bytes, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("hidden") || !json["hidden"].is_array()) {
        Logger::sharedLogger()->error("The file of the files hidden under temporary names is not readable; it is ignored",
                                      {{"path", file.string()}});
        return {};
    }
    TemporaryNameHidings hidings;
    for (const auto& entry : json["hidden"]) {
        if (!entry.is_object())
            continue;
        auto path = entry.find("path");
        auto date = entry.find("date");
        auto temporaryPath = entry.find("temporaryPath");
        // The types are checked first because get throws on a mismatch.
        if (path == entry.end() || !path->is_string() || date == entry.end() || !date->is_number() ||
            temporaryPath == entry.end() || !temporaryPath->is_string())
            continue;
        const auto pathText = path->get<std::string>();
        const auto temporaryText = temporaryPath->get<std::string>();
        const auto seconds = date->get<double>();
        if (pathText.empty() || temporaryText.empty() || !std::isfinite(seconds))
            continue;
        // When a path occurs twice, the later entry wins.
        hidings.insert_or_assign(pathText, TemporaryNameHiding{seconds, temporaryText});
    }
    return hidings;
}

Status save(const std::filesystem::path& file, const TemporaryNameHidings& hidings)
{
    // Made an array explicitly so that an empty map is written as [], which load accepts; a null
    // would be rejected there.
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& [path, hiding] : hidings)
        entries.push_back({{"path", path}, {"date", hiding.date}, {"temporaryPath", hiding.temporaryPath}});
    // A name that is not valid UTF-8 is written with replacement characters (its hiding then ends at the
    // next start) rather than failing the whole file.
    return writeFileAtomically(file, nlohmann::json{{"hidden", entries}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace temporarynamehidings
