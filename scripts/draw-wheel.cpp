// Draws the waiting screen's wheel (src/reference/NextParticipantWheel.png).
// Build: g++ -std=c++20 -fPIC draw-wheel.cpp $(pkg-config --cflags --libs Qt6Gui) -o draw-wheel
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

// The wheel is painted back to front on a transparent 720-pixel square: rim disc, twelve coloured
// sectors, white spokes, 24 lights, a faint ring, then the hub with its notch and blue centre.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const int size = 720;
    const QPointF c(size / 2.0, size / 2.0);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Radii are in pixels from the centre at 360. The rim leaves an 8-pixel margin, and the gap
    // between rim and face is a 34-pixel band for the lights.
    const double rim = 352, face = 318, hub = 74;
    // Rim
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(38, 50, 72));
    p.drawEllipse(c, rim, rim);
    // Segments
    const QColor colours[] = {QColor(0, 122, 255), QColor(52, 199, 89), QColor(255, 149, 0), QColor(175, 82, 222),
                              QColor(90, 200, 250), QColor(255, 204, 0)};
    const int segments = 12;
    for (int i = 0; i < segments; ++i) {
        QPainterPath path;
        path.moveTo(c);
        // arcTo counts angles counterclockwise from three o'clock, so a start of 90 − i·30 with a
        // −30 sweep runs clockwise from twelve. Segment 0 spans twelve to one o'clock; segment 3
        // starts at 0°.
        path.arcTo(QRectF(c.x() - face, c.y() - face, 2 * face, 2 * face), 90 - i * 30.0, -30.0);
        path.closeSubpath();
        // The six colours go round twice, so segment i and segment i + 6, directly opposite, share
        // a colour.
        p.setBrush(colours[i % 6]);
        p.drawPath(path);
    }
    // Separators
    p.setPen(QPen(QColor(255, 255, 255, 230), 6, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < segments; ++i) {
        // Screen y grows downward, so −90° points up, and the spokes fall on the sector edges.
        const double a = qDegreesToRadians(-90.0 + i * 30.0);
        p.drawLine(c, c + QPointF(std::cos(a), std::sin(a)) * face);
    }
    // Rim lights
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 24; ++i) {
        const double a = qDegreesToRadians(-90.0 + i * 15.0);
        p.setBrush(i % 2 ? QColor(255, 236, 179) : QColor(255, 255, 255));
        // Lights sit at (352 + 318) / 2 = 335 pixels, mid-band, every 15°, which puts two on each
        // segment.
        p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * ((rim + face) / 2), 8, 8);
    }
    // Inner ring that softens the segment tips
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawEllipse(c, 150, 150);
    // Hub with a marker notch, so the turning shows
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(c, hub, hub);
    p.setBrush(QColor(38, 50, 72));
    // A dark disc of radius 60 inside the white one of 74 leaves a 14-pixel white ring.
    p.drawEllipse(c, hub - 14, hub - 14);
    p.setBrush(QColor(255, 255, 255));
    QPainterPath notch;
    // The triangle's tip lies 104 pixels above the centre and its 36-wide base 68 above, so it
    // crosses the white ring and points up.
    notch.moveTo(c + QPointF(0, -hub - 30));
    notch.lineTo(c + QPointF(-18, -hub + 6));
    notch.lineTo(c + QPointF(18, -hub + 6));
    notch.closeSubpath();
    p.drawPath(notch);
    p.setBrush(QColor(0, 122, 255));
    p.drawEllipse(c, 22, 22);
    p.end();
    // The exit status is 0 when the PNG was written and 1 when saving failed.
    return image.save(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("NextParticipantWheel.png")) ? 0 : 1;
}
