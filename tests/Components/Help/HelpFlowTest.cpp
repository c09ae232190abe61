/*
 * Drives the contact-support form and the help links through fakes, so that no log is uploaded, no
 * window is shown and no browser is started. The fixture hands the same support, alert and dialog
 * fakes to each form model, and an opener whose callback only writes down the address. The form
 * tests call send on a model and read the outcome from the alerts, the progress flag and the
 * recorded uploads. The link tests go through the flow controller, which needs its presenter set
 * first, and then run the main queue until the opener has recorded an address.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "Components/Help/ContactSupportStrings.h"
#include "Components/Help/HelpFlowController.h"
#include "Components/SupportLogs/Pipeline/OVSupportLogsProviderProtocol.h"
#include "Components/UIKit/Main/OVURLOpener.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "tests/Components/Preferences/PreferencesTestSupport.h"

namespace {

class RecordingSupport : public OVSupportLogsProviderProtocol {
public:
    // Records first and then answers inside the call, so a failed upload is found in sent as well.
    // Set fails before the form is sent, because it is read at this moment.
    void sendWithMessage(const std::string& message, const std::string& contact, Completion completion) override
    {
        sent.emplace_back(message, contact);
        completion(fails ? std::optional<Error>(Error::make("support", 5, "upload failed")) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::string>> sent;
    bool fails = false;
};

class RecordingPresenter : public ContactSupportPresenter {
public:
    bool isContactSupportShown() const override { return shown; }
    // Nothing here sets shown back to false, so after one presentation the controller is told that
    // the form is up for the rest of the test.
    void presentContactSupport(std::shared_ptr<ContactSupportViewModel> viewModel) override
    {
        presented.push_back(std::move(viewModel));
        shown = true;
    }
    void closeRootUIContainer() override { ++closed; }
    std::vector<std::shared_ptr<ContactSupportViewModel>> presented;
    bool shown = false;
    int closed = 0;
};

class HelpFlowTest : public ::testing::Test {
protected:
    // The lambda reads interfaceUp when the form asks for it, not when the model is built, so a
    // test can switch it between sends. It holds the fixture by a bare pointer, which is good only
    // as long as the test runs.
    ContactSupportViewModel::Collaborators contactSupport()
    {
        return {support, world.alerts, world.dialogs, [this] { return interfaceUp; }, world.updater};
    }
    // Returns a copy made under the lock, because the opener's callback may be adding an address
    // while the test looks.
    std::vector<std::string> openedUrls()
    {
        std::lock_guard lock(m_mutex);
        return m_opened;
    }

    PreferencesWorld world;
    std::shared_ptr<RecordingSupport> support = std::make_shared<RecordingSupport>();
    bool interfaceUp = true;
    // Guards m_opened. Both stand before opener on purpose: members are destroyed in reverse
    // order, so the fixture drops its opener before the list and the mutex that the callback uses.
    std::mutex m_mutex;
    std::vector<std::string> m_opened;
    std::shared_ptr<OVURLOpener> opener = std::make_shared<OVURLOpener>(
        [this](const std::string& url) {
            std::lock_guard lock(m_mutex);
            m_opened.push_back(url);
            return true;
        },
        DispatchQueue::createSerial("com.orvane.tests.url-opener"));
};

}  // namespace

TEST_F(HelpFlowTest, SendRefusesWithoutInterfaceOrDescriptionAndNeverAsksForLogsThen)
{
    struct Case {
        const char* name;
        bool interfaceUp;
        const char* message;
        const char* phone;
        std::string alert;
    };
    const Case cases[] = {
        {"interface down", false, "It broke", "", "No Internet connection"},
        {"phone without description", true, "", "+1 555 0100", ContactSupportStrings::noDescription()},
    };
    // The fakes live as long as the test, so alerts are cleared for each row; the upload and log
    // counters are not, and their zero covers the rows so far.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        interfaceUp = c.interfaceUp;
        world.alerts->shown.clear();
        auto model = ContactSupportViewModel::create(contactSupport());
        model->message = c.message;
        model->phone = c.phone;
        // Starts out empty to tell "never called" from "called with false". No queue is run before
        // the check, so a refusal has to reach the completion before send returns.
        std::optional<bool> result;
        model->send([&](bool sent) { result = sent; });
        EXPECT_EQ(result, false);
        ASSERT_EQ(world.alerts->shown.size(), 1u);
        EXPECT_EQ(world.alerts->shown[0], (Alert{c.alert, Alert::Kind::error, Alert::kDefaultTimeout}));
        EXPECT_EQ(world.processes->prepareLogsCalls, 0);
        EXPECT_TRUE(support->sent.empty());
    }
}

TEST_F(HelpFlowTest, SendGoesOnWhenTheEngineCannotPrepareLogsAndReportsTheOutcomeOnce)
{
    // A failed log preparation must not end the send: in both rounds the outcome follows the
    // upload alone.
    world.processes->prepareLogsSucceeds = false;
    for (bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "pipeline fails" : "pipeline succeeds");
        support->fails = fails;
        world.alerts->shown.clear();
        auto model = ContactSupportViewModel::create(contactSupport());
        model->message = "  ";  // blanks are a message
        std::optional<bool> result;
        model->send([&](bool sent) { result = sent; });
        // Checked before the main queue runs: progress must be up as soon as send returns, and it
        // must be gone by the time the completion has been seen.
        EXPECT_TRUE(world.dialogs->progressShown);
        ASSERT_TRUE(MainQueue::runUntil([&] { return result.has_value(); }, std::chrono::seconds(5)));
        EXPECT_EQ(*result, !fails);
        EXPECT_FALSE(world.dialogs->progressShown);
        // Exactly one alert per round, so an implementation that also reported the failed log
        // preparation would be caught here.
        ASSERT_EQ(world.alerts->shown.size(), 1u);
        const Alert expected = fails ? Alert{ContactSupportStrings::unableToContact(), Alert::Kind::error, Alert::kDefaultTimeout}
                                             : Alert{ContactSupportStrings::sent(), Alert::Kind::info, Alert::kDefaultTimeout};
        EXPECT_EQ(world.alerts->shown[0], expected);
    }
    // The last entry comes from the succeeding round. The two blanks arrive untrimmed.
    EXPECT_EQ(support->sent.back(), (std::pair<std::string, std::string>{"  ", ""})) << "an empty contact is sent as it is";
}

TEST_F(HelpFlowTest, ContactSupportShowsTheFormOnceWithAnAccountAndMailsSupportWithout)
{
    bool hasAccounts = false;
    // The account check is captured by reference, so the same controller sees the change to
    // hasAccounts further down.
    HelpFlowController flow({opener, [&] { return hasAccounts; }, contactSupport(), HelpAddresses{}});
    RecordingPresenter presenter;
    flow.setPresenter(&presenter);

    flow.presentContactSupport();
    ASSERT_TRUE(MainQueue::runUntil([&] { return !openedUrls().empty(); }, std::chrono::seconds(5)));
    // The address and subject are percent-encoded, "@" as %40 and a blank as %20, while the body
    // is present but empty.
    EXPECT_EQ(openedUrls()[0], "mailto:support%40orvane.example?subject=OrvaneConnect%20support%20request&body=");
    EXPECT_TRUE(presenter.presented.empty());

    hasAccounts = true;
    flow.presentContactSupport();
    flow.presentContactSupport();  // the form is already on top
    // The first call sets shown in the presenter, so the second one must neither present again nor
    // fall back to mail.
    EXPECT_EQ(presenter.presented.size(), 1u);
    EXPECT_EQ(openedUrls().size(), 1u);
}

TEST_F(HelpFlowTest, LinksOpenTheirFixedAddressesAndCloseTheWindowAtOnce)
{
    HelpAddresses addresses;
    addresses.helpCentreBase = "https://help.example";
    addresses.trainingBase = "https://learn.example";
    HelpFlowController flow({opener, [] { return true; }, contactSupport(), addresses});
    RecordingPresenter presenter;
    flow.setPresenter(&presenter);
    flow.openTraining();
    // The main queue has not been run yet at this point, so the close must happen within
    // openTraining itself.
    EXPECT_EQ(presenter.closed, 1) << "closing does not wait for the opener";
    flow.openHelpdesk();
    // Waits for both addresses before comparing, since the list is checked as a whole and in the
    // order of the calls.
    ASSERT_TRUE(MainQueue::runUntil([&] { return openedUrls().size() == 2; }, std::chrono::seconds(5)));
    EXPECT_EQ(openedUrls(), (std::vector<std::string>{"https://learn.example/orvane-connect-desktop-app?ref=app_mac",
                                                      "https://help.example/hc/en-us/categories/360001767951"}));
    // The article address starts from helpCentreBase too, so replacing that base moves categories
    // and articles together.
    EXPECT_EQ(addresses.article(HelpdeskArticle::collaboration), "https://help.example/hc/en-us/articles/360053677912");
}
