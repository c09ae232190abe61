// The test harness's alert walk: shows alerts one at a time through the application's dialog display,
// each dialog carrying its label as accessibility identifier, and goes on to the next only when the one
// shown has closed. With a screenshot folder the walk writes each dialog to <folder>/<label>.png once it
// has been laid out (in the step's subfolder: two groups may show alerts of the same label) and then
// closes it itself; without one it waits for the dialog's answer.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Components/Alerts/MessageProvider.h"

class DialogAlertDisplay;

class AlertWalk {
public:
    struct Step {
        std::string label;
        MessageProvider message;
        std::string subfolder;  // of the screenshot folder; empty: the folder itself
    };
    // One alert as it was shown: the identifier its dialog carried and where its image went (none when
    // no folder was given or the image could not be written).
    struct Shown {
        std::string label;
        std::string dialogIdentifier;
        std::optional<std::filesystem::path> screenshot;
    };
    static constexpr std::chrono::milliseconds kSettle{150};  // the dialog's layout before its image

    // The image's file name for a label: the label itself, a slash made "_".
    static std::string fileNameForLabel(const std::string& label);

    // Main queue. `display` must outlive the walk; `finished` gets every alert shown, in order.
    AlertWalk(DialogAlertDisplay& display, std::vector<Step> steps, std::optional<std::filesystem::path> folder,
              std::function<void(const std::vector<Shown>&)> finished);
    ~AlertWalk();
    AlertWalk(const AlertWalk&) = delete;
    AlertWalk& operator=(const AlertWalk&) = delete;

    void start();
    bool isFinished() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
