#include "UI/Kit/Views/NamedImage.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>

namespace NamedImage {

QPixmap pixmap(const std::string& name)
{
    return name.empty() ? QPixmap() : QPixmap(QString::fromStdString(":/images/" + name + ".svg"));
}

QIcon icon(const std::string& name)
{
    return name.empty() ? QIcon() : QIcon(QString::fromStdString(":/images/" + name + ".svg"));
}

QPixmap tinted(const std::string& name, const QColor& color)
{
    QPixmap image = pixmap(name);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

QLabel* makeView(const std::string& name, QSize size, QWidget* parent)
{
    auto* view = new QLabel(parent);
    view->setFixedSize(size);
    view->setAlignment(Qt::AlignCenter);
    show(*view, name);
    return view;
}

void show(QLabel& view, const std::string& name) { view.setPixmap(pixmap(name)); }

void setOpacity(QLabel& view, double opacity)
{
    if (opacity >= 1.0) {
        view.setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view.graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(&view);
        view.setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

}  // namespace NamedImage
