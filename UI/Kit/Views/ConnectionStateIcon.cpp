#include "UI/Kit/Views/ConnectionStateIcon.h"

#include <QLabel>
#include <QPixmap>

namespace ConnectionStateIcon {

QLabel* makeView(QWidget* parent)
{
    auto* view = new QLabel(parent);
    view->setFixedSize(kSize);
    view->setAlignment(Qt::AlignCenter);
    return view;
}

void show(QLabel& view, const std::string& imageName)
{
    view.setPixmap(imageName.empty() ? QPixmap() : QPixmap(QString::fromStdString(":/images/" + imageName + ".svg")));
}

}  // namespace ConnectionStateIcon
