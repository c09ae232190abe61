// The icon beside a drive's name (its connection state) or a folder's (the folder image), in the drive
// rows and the search location: one of the application's images, 17 x 19 points.
#pragma once

#include <string>

#include <QSize>

class QLabel;
class QWidget;

namespace ConnectionStateIcon {

inline constexpr QSize kSize{17, 19};

// A label of the icons' size, the image centred in it.
QLabel* makeView(QWidget* parent);
// Shows the named image (":/images/<name>.svg"); an empty name shows none.
void show(QLabel& view, const std::string& imageName);

}  // namespace ConnectionStateIcon
