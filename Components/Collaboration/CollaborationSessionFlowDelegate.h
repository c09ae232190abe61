// What the session window's view model and its buttons ask of the co-editing session.
#pragma once

#include <string>

// Main queue.
class CollaborationSessionFlowDelegate {
public:
    virtual ~CollaborationSessionFlowDelegate() = default;
    // Asks the cloud to open the document in the partner's editor and closes the window.
    virtual void launch(const std::string& fileId) = 0;
    // Rebuilds the window's content with a new view model.
    virtual void restart() = 0;
    // "Cancel co-editing".
    virtual void cancel() = 0;
};
