// The configure-drive form's model: the label answers map to the form's states; a save is reported as
// saved only on the configurer's success, a failed save as an error with the form left open, and the
// blocking start-path check never runs on the main queue.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "Components/UIKit/ConfigureDrive/ConfigureDriveViewModel.h"
#include "Platform/Dispatch/MainQueue.h"

using namespace std::chrono_literals;

namespace {

// Answers label and path checks from fixed rules and finishes saves on a thread of its own, so the
// model has to cope with completions that arrive off the main thread.
class FakeConfigurer final : public DriveConfiguring {
public:
    // The codes are what the model turns into states: 0 valid, 1 exists, 2 too long, 3 bad
    // structure. The first match wins, so a label of 21 characters that also holds a slash gives
    // 2.
    int validateLabel(const std::string& label) const override
    {
        if (label == "Taken")
            return 1;
        if (label.size() > 20)
            return 2;
        if (label.find('/') != std::string::npos)
            return 3;
        return 0;
    }
    std::optional<std::string> validateCloudStartPath(const std::string& path) const override
    {
        // Sticky: one call on the main thread keeps the flag true for good, so a single check at
        // the end of a test covers every save before it. It is atomic because the check runs on
        // another thread than the test's reads.
        checkedOnMain = checkedOnMain || MainQueue::isMainThread();
        if (path == "/missing")
            return std::nullopt;
        return path == "/docs" ? std::optional<std::string>("/Docs") : path;
    }
    void save(const std::string& label, const std::string& path, std::function<void(Status)> completion) override
    {
        // Recorded before the outcome is known, so a save that fails is counted as well.
        saved.push_back(label + " " + path);
        // The thread owns copies of the completion and the error. Changing saveError later does
        // not affect a save already under way, and the detached thread never touches this object.
        std::thread([completion, error = saveError] {
            completion(error ? Status(std::unexpected(*error)) : Status());
        }).detach();
    }

    mutable std::atomic<bool> checkedOnMain{false};
    std::optional<Error> saveError;
    std::vector<std::string> saved;
};

struct Outcome {
    std::optional<std::string> notice;
    std::optional<ConfigureDriveValidationState> invalid;
    std::optional<std::pair<std::string, std::string>> failure;
    bool done() const { return notice || invalid || failure; }
};

// Runs one save to its end and returns which callback was called. The callbacks share ownership of
// the outcome, so one that arrives after the five-second limit still writes to live memory; a
// timeout fails the test and returns an empty outcome.
Outcome saveAndWait(ConfigureDriveViewModel& model)
{
    auto outcome = std::make_shared<Outcome>();
    model.save({[outcome](const std::string& notice) { outcome->notice = notice; },
                [outcome](ConfigureDriveValidationState state) { outcome->invalid = state; },
                [outcome](const std::string& message, const std::string& detail) { outcome->failure = {message, detail}; }});
    EXPECT_TRUE(MainQueue::runUntil([&] { return outcome->done(); }, 5s));
    return *outcome;
}

TEST(ConfigureDriveViewModel, LabelStatesAndTheirTexts)
{
    auto configurer = std::make_shared<FakeConfigurer>();
    auto model = ConfigureDriveViewModel::create("Demo", "ann", "/", configurer);
    struct Case {
        std::string label;
        ConfigureDriveValidationState state;
        std::optional<std::string> text;
        bool canSave;
    };
    // A valid label is not enough to save: "Demo" equals the label the model was created with, so
    // canSave() stays false until something differs.
    for (const auto& c : {Case{"Demo", ConfigureDriveValidationState::valid, std::nullopt, false},  // nothing changed
                          Case{"Demo 2", ConfigureDriveValidationState::valid, std::nullopt, true},
                          Case{"Taken", ConfigureDriveValidationState::exists, "Drive with given label already exists", false},
                          Case{std::string(21, 'a'), ConfigureDriveValidationState::invalidLength, "Drive label is too long", false},
                          Case{"a/b", ConfigureDriveValidationState::invalidStructure, "Invalid drive label", false}}) {
        model->setLabel(c.label);
        EXPECT_EQ(model->validateLabel(), c.state) << c.label;
        EXPECT_EQ(errorText(c.state), c.text) << c.label;
        EXPECT_EQ(model->canSave(), c.canSave) << c.label;
    }
    EXPECT_EQ(errorText(ConfigureDriveValidationState::invalidCloudStartPath), "The specified cloud start path doesn't exist");
}

TEST(ConfigureDriveViewModel, SavedOnlyWhenTheConfigurerSucceeds)
{
    auto configurer = std::make_shared<FakeConfigurer>();
    auto model = ConfigureDriveViewModel::create("Demo", "ann", "/", configurer);
    model->setLabel("Renamed");
    model->setCloudStartPath("/docs");
    auto outcome = saveAndWait(*model);
    EXPECT_EQ(outcome.notice, "Your drive configuration has been saved");
    EXPECT_EQ(configurer->saved, std::vector<std::string>{"Renamed /Docs"});  // the service's spelling is saved
    EXPECT_FALSE(configurer->checkedOnMain);

    // The error carries a raw message and a localized description; the form must show the second
    // one.
    configurer->saveError = Error::make("com.orvane.drives", 5, "database is locked",
                                        {{Error::kLocalizedDescriptionKey, "The drive could not be stored."}});
    model->setLabel("Again");
    outcome = saveAndWait(*model);
    EXPECT_FALSE(outcome.notice);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->first, "Unable to save 'Again'.");
    EXPECT_EQ(outcome.failure->second, "The drive could not be stored.");
    EXPECT_FALSE(model->isSaving());  // the form may try again

    // The label is still "Again" and saveError is still set, but the path check stops this save
    // before the configurer is asked to store anything.
    model->setCloudStartPath("/missing");
    outcome = saveAndWait(*model);
    EXPECT_EQ(outcome.invalid, ConfigureDriveValidationState::invalidCloudStartPath);
    EXPECT_EQ(configurer->saved.size(), 2u);  // nothing saved with a missing path

    // The path is still "/missing", so getting the label's state here shows that a bad label is
    // reported ahead of a bad path.
    model->setLabel("Taken");
    EXPECT_EQ(saveAndWait(*model).invalid, ConfigureDriveValidationState::exists);
    EXPECT_FALSE(configurer->checkedOnMain);
}

}  // namespace
