// A screen whose controls stop accepting input while another screen is presented over it.
#pragma once

#include <vector>

class QWidget;

// Main queue only.
class ControllableViewController {
public:
    virtual ~ControllableViewController() = default;
    // The elements disabled while a screen is presented over this one and enabled again after it.
    virtual std::vector<QWidget*> controllableElements() const = 0;
};
