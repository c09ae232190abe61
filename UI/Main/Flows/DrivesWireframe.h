// The wireframe of the "Drives" storyboard (the drives page, the configure-drive dialog and its co-editing
// group): it loads the storyboard's scenes on first use and makes its controllers by class name through its
// instantiator. A flow makes a fresh one where it builds a screen and lets it go.
#pragma once

#include <optional>
#include <string>

#include "UI/Kit/StoryboardInstantiator.h"

// Main queue only.
class DrivesWireframe {
public:
    static constexpr const char* kStoryboardName = "Drives";

    DrivesWireframe() = default;

    // The storyboard, its scenes loaded on first use.
    const std::string& storyboard();
    // An instantiator over the storyboard, made on first use.
    const StoryboardInstantiator& instantiator();

private:
    // Main queue only; made on first use.
    std::optional<std::string> m_storyboard;
    std::optional<StoryboardInstantiator> m_instantiator;
};
