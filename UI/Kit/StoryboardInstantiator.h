// Controllers are made by class name, as the windows' layouts are found: each storyboard (an area of the
// user interface: "MainTabBar", "Search", "Tooltips" ...) is a table of factories under the controllers'
// bare class names, filled by the screens' own files at start-up. A class a storyboard does not know is
// a packaging defect and ends the process with the instantiator's fatal error.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <QWidget>

// Thread-safe registration; instantiation on the main queue.
class StoryboardInstantiator {
public:
    using Factory = std::function<std::unique_ptr<QWidget>()>;

    // Adds (or replaces) the factory of a controller class in a storyboard.
    static void registerController(const std::string& storyboard, const std::string& identifier, Factory factory);

    explicit StoryboardInstantiator(std::string storyboard) : m_storyboard(std::move(storyboard)) {}

    // A new controller of class T, found by T::storyboardIdentifier(); the process ends when the
    // storyboard has no such scene or the scene makes another class.
    template <typename T>
    std::unique_ptr<T> instantiate() const
    {
        auto identifier = T::storyboardIdentifier();
        auto made = make(identifier);
        if (auto* typed = dynamic_cast<T*>(made.get())) {
            made.release();
            return std::unique_ptr<T>(typed);
        }
        std::fprintf(stderr, "Fatal error: Could not instantiate view controller of this type (identifier: %s)\n",
                     identifier.c_str());
        std::abort();
    }
    // Whether the storyboard knows the identifier.
    bool hasScene(const std::string& identifier) const;

private:
    std::unique_ptr<QWidget> make(const std::string& identifier) const;

    // Set once in the constructor.
    const std::string m_storyboard;
};
