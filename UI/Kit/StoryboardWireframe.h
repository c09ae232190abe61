// What every storyboard's wireframe does: it loads the storyboard's scenes on first use and makes its
// controllers by class name through its instantiator. A flow makes a fresh wireframe where it builds a
// screen and lets it go; the scenes are loaded once for the process.
#pragma once

#include <optional>
#include <string>

#include "UI/Kit/StoryboardInstantiator.h"

// Main queue only.
class StoryboardWireframe {
public:
    // The storyboard, its scenes loaded on first use.
    const std::string& storyboard();
    // An instantiator over the storyboard, made on first use.
    const StoryboardInstantiator& instantiator();

protected:
    // `loadScenes` registers the storyboard's scenes; it is called before the storyboard is first used and
    // must register them only once for the process.
    StoryboardWireframe(const char* storyboardName, void (*loadScenes)());

private:
    // Set once in the constructor.
    const char* const m_storyboardName;
    void (*const m_loadScenes)();
    // Main queue only; made on first use.
    std::optional<std::string> m_storyboard;
    std::optional<StoryboardInstantiator> m_instantiator;
};
