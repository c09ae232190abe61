// The fake cloud's update feed: GET kUpdateFeedPath answers the document a test set (404 while none is
// set). The request is recorded with its headers, and per-path faults apply as to every other route.
#include "tests/support/FakeCloud/FakeCloudState.h"

namespace fakecloud {

void FakeCloud::State::installUpdateFeedRoutes()
{
    server->Get(kUpdateFeedPath, [this](const httplib::Request& request, httplib::Response& response) {
        RecordedRequest record{request.method, request.path, request.target, {}, {}, {}, {}};
        for (const auto& [key, value] : request.headers)
            record.headers.emplace_back(key, value);
        std::optional<Fault> fault;
        std::string document;
        {
            std::lock_guard lock(mutex);
            if (options.recordRequests)
                requests.push_back(record);
            fault = takeFaultLocked(request.method, request.path, request);
            document = updateFeed;
        }
        changed.notify_all();
        if (fault) {
            if (fault->delay.count() > 0 && !sleepUnlessStopping(fault->delay))
                return;
            if (fault->status != 0) {
                response.status = fault->status;
                for (const auto& [name, value] : fault->headers)
                    response.set_header(name, value);
                response.set_content(fault->body, "text/plain");
                return;
            }
        }
        if (document.empty()) {
            response.status = 404;
            return;
        }
        response.status = 200;
        response.set_content(document, "application/rss+xml");
    });
}

void FakeCloud::setUpdateFeed(std::string document)
{
    std::lock_guard lock(m_state->mutex);
    m_state->updateFeed = std::move(document);
}

}  // namespace fakecloud
