#include "Components/UIKit/Onboarding/OnboardingPagesModel.h"

#include "Components/Strings/GenericStrings.h"
#include "Platform/Localization/LocalizedStrings.h"

namespace {

OnboardingPage page(const char* titleKey, const char* title, const char* descriptionKey, const char* description,
                    const char* image)
{
    return {localizedString("Collaboration", std::string("com.orvane.collaboration.onboarding.title.") + titleKey, title),
            localizedString("Collaboration", std::string("com.orvane.collaboration.onboarding.description.") + descriptionKey,
                            description),
            image};
}

constexpr const char* kRightClickDescription =
    "Right-click on a file you would like to collaborate on and select \u201cCo-edit in ...\u201d from the context menu. If "
    "you have more co-editing options available, you will be able to find them in the \u201cOpen with\u201d menu.";

std::vector<OnboardingPage> pagesOf(OnboardingPageGroupId group)
{
    if (group == OnboardingPageGroupId::collaboration)
        return {page("startCoEdtiting", "Start co-editing on your desktop!", "startCoEdtiting",
                     "Create content faster by working with your colleagues collaboratively. From quickly creating a "
                     "presentation together to making last-minute changes to a document that\u2019s being worked on by your peers.",
                     "start_co_editing"),
                page("startCoEditViaRightClick", "Start co-editing via right-click context menu", "coEditViaRightClick",
                     kRightClickDescription, "co_edit_via_right_click"),
                page("otherWaysToCoEdit", "Other ways to co-edit", "otherWaysToCoEdit",
                     "Co-editing is also possible after double-clicking the document or through Web UI. If you would like to "
                     "share the co-editing session simply share a link to the file as you normally would.",
                     "other_ways_to_co_edit")};
    return {page("learnHowToCollaborate", "Learn how to collaborate", "learnHowToCollaborate",
                 "In the following screens, we will give you a rundown on how to co-edit your documents with others.",
                 "learn_how_to_collaborate"),
            page("processForCoEditing", "Process for co-editing", "processForCoEditing",
                 "A browser prompt will appear every time you start co-editing. From there you will be able to open the "
                 "proper app with your file in co-editing mode.",
                 "process_for_co_editing"),
            page("coEditViaRightClick", "Co-edit via right-click context menu", "coEditViaRightClick", kRightClickDescription,
                 "co_edit_via_right_click"),
            page("coEditViaPopup", "Co-edit via our pop-up after you open a file", "coEditViaPopup",
                 "If you double click on a file, wait for our pop-up to load, and click on the \u201cCo-edit ...\u201c button. "
                 "It's recommended that you close the document you currently have open.",
                 "co_edit_via_popup")};
}

}  // namespace

OnboardingPagesModel::OnboardingPagesModel(OnboardingPageGroupId group, std::string appVersion)
    : OnboardingPagesModel(group, pagesOf(group))
{
    if (group == OnboardingPageGroupId::collaboration)
        m_windowTitle = GenericStrings::appName() + " " + appVersion + " - " + GenericStrings::whatsNew();
}

OnboardingPagesModel::OnboardingPagesModel(OnboardingPageGroupId group, std::vector<OnboardingPage> pages)
    : m_group(group), m_pages(std::move(pages)), m_windowTitle(GenericStrings::appName())
{
}

OnboardingControls OnboardingPagesModel::controls() const
{
    OnboardingControls controls;
    controls.nextTitle = isLastPage() ? GenericStrings::done() : GenericStrings::continueButton();
    controls.backTitle = GenericStrings::back();
    if (m_group == OnboardingPageGroupId::collaborationTutorial) {
        controls.learnMoreVisible = !isLastPage();
        controls.checkboxVisible = isLastPage();
        if (m_current == 0) {
            controls.nextTitle = GenericStrings::howTo();
            controls.backTitle = GenericStrings::skipTutorial();
        }
    } else {
        controls.backVisible = m_current != 0;
    }
    return controls;
}

std::string OnboardingPagesModel::learnMoreTitle() { return GenericStrings::learnMore(); }

std::string OnboardingPagesModel::dontShowThisAgainTitle() { return GenericStrings::dontShowAgain(); }

void OnboardingPagesModel::next(bool checkboxOn)
{
    if (!isLastPage()) {
        ++m_current;
        return;
    }
    m_checkboxOn = checkboxOn;
    if (closeAction)
        closeAction();
    if (m_group == OnboardingPageGroupId::collaborationTutorial && dontShowThisAgainAction)
        dontShowThisAgainAction(checkboxOn);
}

void OnboardingPagesModel::back()
{
    if (m_group == OnboardingPageGroupId::collaborationTutorial && m_current == 0) {
        if (dontShowThisAgainAction)
            dontShowThisAgainAction(true);
        if (closeAction)
            closeAction();
    }
    if (m_current > 0)
        --m_current;
}

void OnboardingPagesModel::checkboxToggled(bool on)
{
    m_checkboxOn = on;
    if (dontShowThisAgainAction)
        dontShowThisAgainAction(on);
}

void OnboardingPagesModel::learnMore()
{
    if (learnMoreAction)
        learnMoreAction();
}
