/*
 * Paints an icon, chosen by name, with QPainter on a transparent pixmap of double resolution.
 * Nearly all coordinates are fractions of the requested size, so the shapes scale with it, while
 * some pen widths stay fixed. A name that matches no branch leaves the pixmap empty.
 */
#include "UI/Collaboration/Windows/CollaborationImages.h"

#include <QPainter>
#include <QPainterPath>

#include "UI/Kit/Theme/ThemeQt.h"

QPixmap CollaborationImages::pixmap(const std::string& name, int size)
{
    // A size of 16 gives 32 by 32 device pixels; with the ratio of 2 the painter still works in
    // coordinates from 0 to 16. The ratio has to be set before the painter is created.
    QPixmap image(size * 2, size * 2);
    image.setDevicePixelRatio(2);
    // A new pixmap's content is undefined until it is filled.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The margin of one unit leaves room for the outer half of a 1.5 wide pen, which is 0.75.
    const QRectF box(1, 1, size - 2, size - 2);
    const QColor blue = paletteColor("#2189d2");
    if (name == "office_step_ic") {
        // A document with a folded corner and three lines.
        QPainterPath page;
        page.moveTo(box.left() + size * 0.2, box.top());
        page.lineTo(box.left() + size * 0.6, box.top());
        page.lineTo(box.right() - size * 0.15, box.top() + size * 0.25);
        page.lineTo(box.right() - size * 0.15, box.bottom());
        page.lineTo(box.left() + size * 0.2, box.bottom());
        page.closeSubpath();
        painter.setPen(QPen(blue, 1.5));
        painter.setBrush(Qt::white);
        painter.drawPath(page);
        for (int line = 0; line < 3; ++line) {
            // At size 20 the lines lie at 10, 13 and 16.
            const double y = box.top() + size * (0.45 + 0.15 * line);
            painter.drawLine(QPointF(box.left() + size * 0.32, y), QPointF(box.right() - size * 0.28, y));
        }
    } else if (name == "web_step_ic") {
        // A globe.
        painter.setPen(QPen(blue, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(box);
        painter.drawEllipse(box.adjusted(size * 0.28, 0, -size * 0.28, 0));
        painter.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
    } else if (name == "collaboration_step_ic") {
        // Two people.
        painter.setPen(Qt::NoPen);
        painter.setBrush(blue);
        painter.drawEllipse(QRectF(box.left() + size * 0.1, box.top() + size * 0.1, size * 0.3, size * 0.3));
        painter.drawEllipse(QRectF(box.left() + size * 0.55, box.top() + size * 0.1, size * 0.3, size * 0.3));
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // this is the upper half of the ellipse: the shoulders. At size 20 the rectangle starts at
        // 11 and is 16 high, so the flat edge lies at 19, exactly on the box's bottom.
        painter.drawPie(QRectF(box.left(), box.top() + size * 0.5, size * 0.5, size * 0.8), 0, 180 * 16);
        painter.drawPie(QRectF(box.left() + size * 0.45, box.top() + size * 0.5, size * 0.5, size * 0.8), 0, 180 * 16);
    } else if (name == "syncing_ic") {
        // Three quarters of a circle with an arrow head: it spins around its centre.
        painter.setPen(QPen(blue, size * 0.12, Qt::SolidLine, Qt::RoundCap));
        // The inset equals the arrow head's reach above the ring, so the head's upper corner just
        // touches the box.
        const QRectF ring = box.adjusted(size * 0.12, size * 0.12, -size * 0.12, -size * 0.12);
        // The arc runs counter-clockwise from twelve to three o'clock and leaves the upper right
        // quarter open; the head sits at the top and points into that gap.
        painter.drawArc(ring, 90 * 16, 270 * 16);
        QPainterPath head;
        head.moveTo(ring.center().x(), ring.top() - size * 0.12);
        head.lineTo(ring.center().x() + size * 0.2, ring.top());
        head.lineTo(ring.center().x(), ring.top() + size * 0.12);
        head.closeSubpath();
        painter.setBrush(blue);
        painter.setPen(Qt::NoPen);
        painter.drawPath(head);
    } else if (name == "step_arrow_ic") {
        painter.setPen(QPen(QColor(0x9b, 0x9b, 0x9b), 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(box.center().x(), box.top() + size * 0.15), QPointF(box.center().x(), box.bottom() - size * 0.15));
        painter.drawLine(QPointF(box.center().x() - size * 0.2, box.bottom() - size * 0.35),
                         QPointF(box.center().x(), box.bottom() - size * 0.15));
        painter.drawLine(QPointF(box.center().x() + size * 0.2, box.bottom() - size * 0.35),
                         QPointF(box.center().x(), box.bottom() - size * 0.15));
    } else if (name == "info_ic") {
        painter.setPen(Qt::NoPen);
        painter.setBrush(blue);
        painter.drawEllipse(box);
        painter.setPen(QPen(Qt::white, size * 0.12, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(box.center().x(), box.top() + size * 0.45), QPointF(box.center().x(), box.bottom() - size * 0.22));
        // With the round cap a point becomes a dot as wide as the pen.
        painter.drawPoint(QPointF(box.center().x(), box.top() + size * 0.27));
    }
    return image;
}
