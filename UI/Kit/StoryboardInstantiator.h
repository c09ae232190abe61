// Controllers are made by class name, as the windows' layouts are found: each storyboard (an area of the
// user interface: "MainTabBar", "Search", "Tooltips" ...) is a table of scenes under the controllers' bare
// class names, filled by the wireframe of that storyboard when it is first loaded. A scene builds its
// controller in code; a controller that needs values at construction declares the scene's signature as
// `StoryboardScene`. A class a storyboard does not know, or a scene of another class, is a packaging defect
// and ends the process with the instantiator's fatal error.
#pragma once

#include <any>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <QWidget>

// What a scene of controller class T is called with: T::StoryboardScene when T declares one, else nothing.
template <typename T>
struct StoryboardSceneOf {
    using type = std::function<std::unique_ptr<QWidget>()>;
};
template <typename T>
    requires requires { typename T::StoryboardScene; }
struct StoryboardSceneOf<T> {
    using type = typename T::StoryboardScene;
};

// A controller class that is a window of its own (its fatal error names a window controller).
template <typename T>
concept StoryboardWindowController = requires { requires T::kIsWindowController; };

// A controller class that pages through other controllers (its fatal error names a page controller).
template <typename T>
concept StoryboardPageController = requires { requires T::kIsPageController; };

// Thread-safe registration; instantiation on the main queue.
class StoryboardInstantiator {
public:
    using Factory = std::function<std::unique_ptr<QWidget>()>;

    // Adds (or replaces) a scene without values under an identifier of the storyboard.
    static void registerController(const std::string& storyboard, const std::string& identifier, Factory factory);
    // Adds (or replaces) the scene of controller class T, under T's bare class name.
    template <typename T>
    static void registerScene(const std::string& storyboard, typename StoryboardSceneOf<T>::type scene)
    {
        registerAny(storyboard, T::storyboardIdentifier(), std::any(std::move(scene)));
    }

    explicit StoryboardInstantiator(std::string storyboard) : m_storyboard(std::move(storyboard)) {}

    const std::string& storyboard() const { return m_storyboard; }

    // A new controller of class T, found by T::storyboardIdentifier() and built with the values T's scene
    // takes; the process ends when the storyboard has no such scene or the scene makes another class.
    template <typename T, typename... Args>
    std::unique_ptr<T> instantiate(Args&&... args) const
    {
        using Scene = typename StoryboardSceneOf<T>::type;
        const std::string identifier = T::storyboardIdentifier();
        std::any scene = find(identifier);
        std::unique_ptr<QWidget> made;
        if (auto* typedScene = std::any_cast<Scene>(&scene); typedScene && *typedScene)
            made = (*typedScene)(std::forward<Args>(args)...);
        if (auto* typed = dynamic_cast<T*>(made.get())) {
            made.release();
            return std::unique_ptr<T>(typed);
        }
        if constexpr (StoryboardWindowController<T>)
            std::fprintf(stderr, "Fatal error: Could not instantiate window controller of this type (identifier: %s)\n",
                         identifier.c_str());
        else if constexpr (StoryboardPageController<T>)
            std::fprintf(stderr, "Fatal error: Could not instantiate page controller of this type (identifier: %s)\n",
                         identifier.c_str());
        else
            std::fprintf(stderr, "Fatal error: Could not instantiate view controller of this type (identifier: %s)\n",
                         identifier.c_str());
        std::abort();
    }
    // Whether the storyboard knows the identifier.
    bool hasScene(const std::string& identifier) const;

private:
    static void registerAny(const std::string& storyboard, const std::string& identifier, std::any scene);
    // The scene under the identifier (copied out of the table: a scene may build other controllers), or empty.
    std::any find(const std::string& identifier) const;

    // Set once in the constructor.
    const std::string m_storyboard;
};
