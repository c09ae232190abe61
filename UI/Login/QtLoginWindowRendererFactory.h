// The application's login windows: one window renderer per login session, over the shared URL opener
// (pages open in the default browser) and the desktop's file manager.
#pragma once

#include <memory>

#include "Components/Authentication/Supervisor/DriveOperations.h"
#include "Components/Authentication/LoginScreens/ViewBasedLoginSessionRenderer.h"

// Main queue.
class QtLoginWindowRendererFactory final : public LoginWindowRendererFactory {
public:
    // The renderers' shared parts; underUITests from "ui_tests" = "enabled" in the environment.
    static ViewBasedLoginSessionRenderer::Dependencies defaultDependencies();
    // Null without a running Qt event loop (headless: window logins cannot be shown).
    static std::shared_ptr<QtLoginWindowRendererFactory> createIfAvailable();

    explicit QtLoginWindowRendererFactory(ViewBasedLoginSessionRenderer::Dependencies dependencies);
    std::shared_ptr<LoginSessionRenderer> makeRenderer(std::shared_ptr<const LoginSessionOptions> options) override;

private:
    // Set once in the constructor.
    const ViewBasedLoginSessionRenderer::Dependencies m_dependencies;
};
