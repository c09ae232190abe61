// The FUSE check's alert as the application shows it, offscreen: the check over a root without FUSE runs
// before the alert presentation exists (as at start-up) and returns at once; the alert then opens as the
// application's critical dialog, never run modally, naming what is missing, and its button closes it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

#include "App/Alerts/AppAlertPresentation.h"
#include "App/System/AppFuseAlert.h"
#include "App/System/OVFuseKextVerifier.h"
#include "UI/Main/Alerts/DialogAlertDisplay.h"
#include "tests/support/QtWidgetTests.h"
#include "tests/support/TemporaryFolder.h"

TEST(FuseAlert, AMissingFuseOpensTheApplicationsDialogOnceThePresentationExists)
{
    offscreenApplication();
    TemporaryFolder root("fuse-alert-root");  // no /dev/fuse, no kernel table, no fusermount3
    auto display = std::make_shared<DialogAlertDisplay>();
    std::shared_ptr<AppAlertPresentation> presentation;
    OVFuseKextVerifier verifier(nullptr, AppFuseAlert::presenter(DispatchQueue::main(), [&] { return presentation; }),
                                root.path(), true);
    // Answered without waiting for anybody to read the alert.
    EXPECT_FALSE(verifier.verifyKextVersion());
    EXPECT_EQ(display->currentDialog(), nullptr);

    presentation = std::make_shared<AppAlertPresentation>(display);
    ASSERT_TRUE(processEventsUntil([&] { return display->currentDialog() && display->currentDialog()->isVisible(); }));
    QMessageBox* box = display->currentDialog();
    EXPECT_EQ(box->text().toStdString(), OVFuseKextVerifier::kAlertMessage);
    const auto information = box->informativeText().toStdString();
    for (auto problem : {OVFuseProblem::deviceNotOpenable, OVFuseProblem::fileSystemNotListed, OVFuseProblem::mountProgramMissing})
        EXPECT_NE(information.find(toString(problem)), std::string::npos) << information;
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    // Opened, not run modally: this thread goes on while the dialog is up.
    EXPECT_TRUE(box->isVisible());
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons().front()->text().toStdString(), OVFuseKextVerifier::kAlertButton);
    box->buttons().front()->click();
    EXPECT_TRUE(processEventsUntil([&] { return display->currentDialog() == nullptr; }));
    closeTopLevelWidgets();
}
