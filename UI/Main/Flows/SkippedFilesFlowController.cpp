#include "UI/Main/Flows/SkippedFilesFlowController.h"

#include "Components/UIKit/Main/OVURLOpener.h"
#include "Platform/Dispatch/DispatchQueue.h"

SkippedFilesFlowController::SkippedFilesFlowController(std::shared_ptr<OVURLOpener> urlOpener) : m_urlOpener(std::move(urlOpener)) {}

SkippedFilesViewModel::Flow SkippedFilesFlowController::flowDelegate()
{
    std::weak_ptr<SkippedFilesFlowController> weakSelf = weak_from_this();
    SkippedFilesViewModel::Flow flow;
    flow.openURL = [weakSelf](const std::string& url, std::function<void()> completion) {
        auto self = weakSelf.lock();
        if (!self || !self->m_urlOpener)
            return;
        self->m_urlOpener->open(url, DispatchQueue::main(), [completion = std::move(completion)](bool) {
            if (completion)
                completion();
        });
    };
    flow.close = [weakSelf] {
        if (auto self = weakSelf.lock())
            self->close();
    };
    return flow;
}
