// The Help page's flow: opens the training site and the help centre (then closes the window that shows
// the page), and on "Contact Support" shows the contact-support form, or, when no account is connected,
// opens a new mail to support in the desktop's mail program.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Components/Help/ContactSupportViewModel.h"
#include "Components/Help/HelpAddresses.h"

class OVURLOpener;

// Where the flow shows the form; the settings window implements it.
class ContactSupportPresenter {
public:
    virtual ~ContactSupportPresenter() = default;
    // True while a contact-support form is the topmost content.
    virtual bool isContactSupportShown() const = 0;
    // Shows a new form over the model; nothing when there is no window to show it in.
    virtual void presentContactSupport(std::shared_ptr<ContactSupportViewModel> viewModel) = 0;
    // Closes the window (or popover) that shows the Help page.
    virtual void closeRootUIContainer() = 0;
};

// Queue: main. Owned by the settings window; the presenter must outlive it.
class HelpFlowController {
public:
    struct Collaborators {
        std::shared_ptr<OVURLOpener> urlOpener;
        std::function<bool()> hasAccounts;  // true when at least one account is connected
        ContactSupportViewModel::Collaborators contactSupport;
        HelpAddresses addresses;
    };

    explicit HelpFlowController(Collaborators collaborators);

    void setPresenter(ContactSupportPresenter* presenter) { m_presenter = presenter; }
    // The form, unless it is already shown; the support mail without an account.
    void presentContactSupport();
    // "mailto:" the support address with the subject "OrvaneConnect support request" and an empty body,
    // opened by the desktop's handler; nothing when the link cannot be made.
    void composeSupportEmail();
    void openTraining();
    void openHelpdesk();

    const Collaborators& collaborators() const { return m_collaborators; }

private:
    void openAndClose(const std::string& url);

    // Set once in the constructor.
    const Collaborators m_collaborators;
    // Main queue only.
    ContactSupportPresenter* m_presenter = nullptr;
};
