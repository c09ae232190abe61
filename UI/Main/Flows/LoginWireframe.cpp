/*
 * Registers the login window, its container and nine pages as scenes of one storyboard. The
 * registrations share its name and differ in the controller type, so a scene is requested by type
 * together with its arguments. The window and the container take a title, while each page takes a
 * single view model. Nothing here fixes the order in which the pages appear.
 */
#include "UI/Main/Flows/LoginWireframe.h"

#include <mutex>

#include "UI/Login/ChooseDomainViewController.h"
#include "UI/Login/DomainViewController.h"
#include "UI/Login/DriveConnectedViewController.h"
#include "UI/Login/ForgotPasswordViewController.h"
#include "UI/Login/LoginContainerViewController.h"
#include "UI/Login/LoginProgressViewController.h"
#include "UI/Login/LoginWindowController.h"
#include "UI/Login/PasswordViewController.h"
#include "UI/Login/SingleSignOnViewController.h"
#include "UI/Login/TwoFactorAuthenticationViewController.h"
#include "UI/Login/UsernameOrEmailViewController.h"

namespace {

// The storyboard's scenes: the controllers built in code, once for the process.
void loadScenes()
{
    static std::once_flag loaded;
    // None of these factories instantiates another scene, so their order in the block carries no
    // meaning.
    std::call_once(loaded, [] {
        // The renderer arrives as a weak pointer and is passed on unchecked, so this factory does
        // not keep it alive and can be called after it has expired.
        StoryboardInstantiator::registerScene<LoginWindowController>(LoginWireframe::kStoryboardName, [](std::weak_ptr<ViewBasedLoginSessionRenderer> renderer, const std::string& mainTitle) {
            return std::make_unique<LoginWindowController>(std::move(renderer), mainTitle);
        });
        // The size is a plain value given by the caller; along with the title it must be known
        // before the container is built.
        StoryboardInstantiator::registerScene<LoginContainerViewController>(LoginWireframe::kStoryboardName, [](const std::string& mainTitle, QSize contentSize, QWidget* parent) {
            return std::make_unique<LoginContainerViewController>(mainTitle, contentSize, parent);
        });
        // From here on, the factories take no parent widget: the page is held by the returned
        // unique_ptr until the caller places it. The view model's shared pointer is moved through,
        // leaving the page with the factory's reference.
        StoryboardInstantiator::registerScene<UsernameOrEmailViewController>(LoginWireframe::kStoryboardName, [](std::shared_ptr<UsernameOrEmailViewModel> viewModel) {
            return std::make_unique<UsernameOrEmailViewController>(std::move(viewModel));
        });
        StoryboardInstantiator::registerScene<DomainViewController>(LoginWireframe::kStoryboardName, [](std::shared_ptr<DomainViewModel> viewModel) {
            return std::make_unique<DomainViewController>(std::move(viewModel));
        });
        StoryboardInstantiator::registerScene<ChooseDomainViewController>(LoginWireframe::kStoryboardName, [](std::shared_ptr<ChooseDomainViewModel> viewModel) {
            return std::make_unique<ChooseDomainViewController>(std::move(viewModel));
        });
        StoryboardInstantiator::registerScene<SingleSignOnViewController>(LoginWireframe::kStoryboardName, [](std::shared_ptr<SingleSignOnViewModel> viewModel) {
            return std::make_unique<SingleSignOnViewController>(std::move(viewModel));
        });
        StoryboardInstantiator::registerScene<PasswordViewController>(LoginWireframe::kStoryboardName, [](std::shared_ptr<PasswordViewModel> viewModel) {
            return std::make_unique<PasswordViewController>(std::move(viewModel));
        });
        StoryboardInstantiator::registerScene<TwoFactorAuthenticationViewController>(LoginWireframe::kStoryboardName, [](std::shared_ptr<TwoFactorAuthenticationViewModel> viewModel) {
            return std::make_unique<TwoFactorAuthenticationViewController>(std::move(viewModel));
        });
        StoryboardInstantiator::registerScene<ForgotPasswordViewController>(LoginWireframe::kStoryboardName, [](std::shared_ptr<ForgotPasswordViewModel> viewModel) {
            return std::make_unique<ForgotPasswordViewController>(std::move(viewModel));
        });
        StoryboardInstantiator::registerScene<LoginProgressViewController>(LoginWireframe::kStoryboardName, [](std::shared_ptr<LoginProgressViewModel> viewModel) {
            return std::make_unique<LoginProgressViewController>(std::move(viewModel));
        });
        // A further page needs its own entry in this block, since each registration covers just
        // the one type named in it.
        StoryboardInstantiator::registerScene<DriveConnectedViewController>(LoginWireframe::kStoryboardName, [](std::shared_ptr<DriveConnectedViewModel> viewModel) {
            return std::make_unique<DriveConnectedViewController>(std::move(viewModel));
        });
    });
}

}  // namespace

LoginWireframe::LoginWireframe() : StoryboardWireframe(kStoryboardName, &loadScenes) {}
