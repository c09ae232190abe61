// The onboarding window's pages and controls: the co-editing what's-new group (0) and tutorial (1) with
// their texts, the current page, and which buttons show with which texts on it.
#pragma once

#include <functional>
#include <string>
#include <vector>

enum class OnboardingPageGroupId : int { collaboration = 0, collaborationTutorial = 1 };

struct OnboardingPage {
    std::string title;
    std::string description;
    std::string imageName;
};

// What the window shows for the current page.
struct OnboardingControls {
    std::string nextTitle;
    std::string backTitle;
    bool backVisible = true;
    bool learnMoreVisible = true;
    bool checkboxVisible = false;

    bool operator==(const OnboardingControls&) const = default;
};

// Main queue only. Owner: the onboarding window.
class OnboardingPagesModel {
public:
    // The group's pages in order (with their texts looked up now).
    explicit OnboardingPagesModel(OnboardingPageGroupId group, std::string appVersion = {});
    // A group of given pages (tests).
    OnboardingPagesModel(OnboardingPageGroupId group, std::vector<OnboardingPage> pages);

    OnboardingPageGroupId group() const { return m_group; }
    const std::vector<OnboardingPage>& pages() const { return m_pages; }
    int currentPage() const { return m_current; }
    const std::string& windowTitle() const { return m_windowTitle; }
    OnboardingControls controls() const;
    static std::string learnMoreTitle();
    static std::string dontShowThisAgainTitle();

    bool isLastPage() const { return m_current + 1 >= static_cast<int>(m_pages.size()); }
    // Whether the don't-show-again checkbox is on (as last toggled or reported by forward).
    bool isCheckboxOn() const { return m_checkboxOn; }

    // Actions the window's owner sets; each does nothing until set.
    std::function<void()> learnMoreAction;
    std::function<void()> closeAction;
    std::function<void(bool dontShowAgain)> dontShowThisAgainAction;

    // Forward: the next page, or on the last one close (and, for the tutorial, report the checkbox).
    void next(bool checkboxOn);
    // Back: on the tutorial's first page skips it (switched off, closed); else the previous page.
    void back();
    void checkboxToggled(bool on);
    void learnMore();

private:

    // Set once in the constructor.
    const OnboardingPageGroupId m_group;
    std::vector<OnboardingPage> m_pages;
    std::string m_windowTitle;
    // Main queue.
    int m_current = 0;
    bool m_checkboxOn = false;
};
