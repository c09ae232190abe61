// What the about window asks of its flow: to open the acknowledgments article (and then close itself and
// the main user interface).
#pragma once

#include "Components/UIKit/Main/FlowControllerProtocol.h"

// Main queue only.
class AboutFlowControllerProtocol : public FlowControllerProtocol {
public:
    // Opens the acknowledgments article of the help centre; once it is open the flow closes.
    virtual void openHelpArticle() = 0;
};
