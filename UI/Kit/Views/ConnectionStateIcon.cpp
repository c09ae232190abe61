#include "UI/Kit/Views/ConnectionStateIcon.h"

#include <QLabel>

#include "UI/Kit/Views/NamedImage.h"

namespace ConnectionStateIcon {

QLabel* makeView(QWidget* parent) { return NamedImage::makeView({}, kSize, parent); }

void show(QLabel& view, const std::string& imageName) { NamedImage::show(view, imageName); }

}  // namespace ConnectionStateIcon
