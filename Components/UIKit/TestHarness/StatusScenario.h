// The test scenario's sync and connection state ("statusScenario"): the sync status the application
// reports ("statusInfo", in the sync status's JSON form with its nine keys), the skipped files not yet
// seen and already seen ("newSkippedFiles", "seenSkippedFiles"), whether the connection counts as
// unstable ("unstableConnection"), and the harness's timed changes of the status ("steps", optional).
#pragma once

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "Components/UIKit/SkippedFiles/SkippedFilesEntry.h"
#include "Components/UIKit/TestHarness/ScenarioSteps.h"
#include "Platform/Error.h"

// Immutable value; shared as std::shared_ptr<const StatusScenario>.
struct StatusScenario {
    // Checked when decoded: an object with the nine keys of the sync status, each of its kind
    // ("syncError" a number from 0 to 5). The connection-monitor mock makes its status from it.
    nlohmann::json statusInfo;
    std::vector<SkippedFilesEntry> newSkippedFiles;
    std::vector<SkippedFilesEntry> seenSkippedFiles;
    bool unstableConnection = false;
    std::vector<ScenarioStep> steps;

    // The four keys required; a skipped file that does not decode rejects the sub-scenario. Steps that
    // are not well formed are left out (and logged).
    static Expected<StatusScenario> decode(const nlohmann::json& json);
    nlohmann::ordered_json encode() const;
    // Connected, every other field false or zero; no skipped file; a stable connection. One object for
    // the process.
    static const std::shared_ptr<const StatusScenario>& defaultScenario();
    // The default scenario's "statusInfo".
    static nlohmann::json defaultStatusInfo();

private:
    // As read, for encoding (the entries keep no JSON form of their own).
    nlohmann::json m_newSkippedFilesDocument = nlohmann::json::array();
    nlohmann::json m_seenSkippedFilesDocument = nlohmann::json::array();
    nlohmann::json m_stepsDocument;
};
