// The co-editing windows' images, drawn in code: the three steps' pictures ("office_step_ic",
// "web_step_ic", "collaboration_step_ic"), the upload spinner's "syncing_ic", the step arrow and the
// description line's icon.
#pragma once

#include <string>

#include <QPixmap>

class CollaborationImages {
public:
    // A transparent square of the size for an unknown name.
    static QPixmap pixmap(const std::string& name, int size);
};
