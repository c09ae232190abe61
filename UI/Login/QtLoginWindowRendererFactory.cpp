#include "UI/Login/QtLoginWindowRendererFactory.h"

#include <cstdlib>

#include "Components/UIKit/Main/OVURLOpener.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/UI/QtEventLoop.h"
#include "UI/Login/DesktopFileSystemInteractor.h"
#include "UI/Login/LoginWindowController.h"

ViewBasedLoginSessionRenderer::Dependencies QtLoginWindowRendererFactory::defaultDependencies()
{
    ViewBasedLoginSessionRenderer::Dependencies dependencies;
    dependencies.urlOpener = [](const std::string& url) {
        OVURLOpener::defaultOpener()->open(url, DispatchQueue::main(), [](bool) {});
    };
    dependencies.fileSystemInteractor = std::make_shared<DesktopFileSystemInteractor>();
    const char* uiTests = std::getenv("ui_tests");
    dependencies.underUITests = uiTests && std::string(uiTests) == "enabled";
    return dependencies;
}

std::shared_ptr<QtLoginWindowRendererFactory> QtLoginWindowRendererFactory::createIfAvailable()
{
    if (!QtEventLoop::isActive())
        return nullptr;
    return std::make_shared<QtLoginWindowRendererFactory>(defaultDependencies());
}

QtLoginWindowRendererFactory::QtLoginWindowRendererFactory(ViewBasedLoginSessionRenderer::Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
{
}

std::shared_ptr<LoginSessionRenderer> QtLoginWindowRendererFactory::makeRenderer(std::shared_ptr<const LoginSessionOptions> options)
{
    std::string title = options ? options->mainTitle : std::string();
    return ViewBasedLoginSessionRenderer::create(std::move(options), m_dependencies,
                                                 [title](std::weak_ptr<ViewBasedLoginSessionRenderer> renderer) {
                                                     return LoginWindowController::create(std::move(renderer), title);
                                                 });
}
