// Draws the program's icons into resources/Resources/. Run by hand after a
// change (build target draw_icons, then `draw_icons <folder>`); the PNGs are
// committed so a build needs no display.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Target folder, set in main before the first drawing function runs; saveOne and panelButton both
// build their paths from it.
QString outDir;
// Icons on light ground (top bar, combo boxes).
const QColor navy(28, 45, 92);
const QColor accent(0, 140, 200);
// Icons on the dark panels, rgb(21, 44, 67), and on a pressed or checked
// button there, rgb(110, 110, 110): near-white strokes read on both; the
// disabled forms are a muted slate, plainly dimmer on the panel yet still
// apart from a pressed button's grey.
const QColor onDark(255, 255, 255);
const QColor onDarkAccent(140, 215, 250);
const QColor onDarkGrey(130, 140, 152);
const QColor onDarkGreySecond(112, 122, 134);

using Draw = std::function<void(QPainter&, const QColor& main, const QColor& second)>;

// Paints one picture on a transparent canvas and writes it as outDir/file.png. The two colours are
// only handed on to the callback, so one drawing can be saved in several colour pairs. A failed
// write is reported on stderr and the run goes on with the next icon.
void saveOne(const QString& file, QSize size, const Draw& draw, QColor main, QColor second)
{
    QImage img(size, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so it must be cleared before anything is painted with
    // antialiased edges.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    draw(p, main, second);
    // Painting ends before the save, so the painter no longer holds the image when it is written.
    p.end();
    if (!img.save(outDir + "/" + file + ".png"))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
}

void save(const QString& name, QSize size, const Draw& draw)
{
    saveOne(name, size, draw, navy, accent);
}

// An icon of the dark tool bar, with its disabled form "_grey".
void saveOnDark(const QString& name, QSize size, const Draw& draw)
{
    saveOne(name, size, draw, onDark, onDarkAccent);
    // viewer_edit, for example, gives viewer_edit.png and viewer_edit_grey.png from the same
    // callback. A drawing must use the colours it is given, since a fixed colour would look the
    // same in both forms.
    saveOne(name + "_grey", size, draw, onDarkGrey, onDarkGreySecond);
}

// Leaves the painter without a pen and with c as its brush, so a caller that strokes lines
// afterwards has to set a pen first.
void disc(QPainter& p, QColor c, QRectF r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(r);
}

// Centres the text in r. The size is in pixels, not points, so the result does not depend on the
// image's resolution setting. The font and pen stay set on the painter afterwards.
void glyph(QPainter& p, QRectF r, const QString& text, QColor c, int px, bool bold = true)
{
    QFont f("Liberation Sans");
    f.setPixelSize(px);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, text);
}

void messageIcons()
{
    // The four message icons carry fixed colours of their own and ignore the pair that save
    // passes.
    const QSize s(80, 80);
    save("msg_info", s, [](QPainter& p, QColor, QColor) {
        disc(p, QColor(30, 120, 210), QRectF(4, 4, 72, 72));
        glyph(p, QRectF(0, 0, 80, 80), "i", Qt::white, 52, true);
    });
    save("msg_confirm", s, [](QPainter& p, QColor, QColor) {
        disc(p, QColor(40, 150, 90), QRectF(4, 4, 72, 72));
        glyph(p, QRectF(0, 0, 80, 80), "?", Qt::white, 52, true);
    });
    save("msg_error", s, [](QPainter& p, QColor, QColor) {
        disc(p, QColor(205, 40, 40), QRectF(4, 4, 72, 72));
        p.setPen(QPen(Qt::white, 9, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(26, 26), QPointF(54, 54));
        p.drawLine(QPointF(54, 26), QPointF(26, 54));
    });
    save("msg_alert", s, [](QPainter& p, QColor, QColor) {
        QPainterPath tri;
        tri.moveTo(40, 5);
        tri.lineTo(77, 72);
        tri.lineTo(3, 72);
        tri.closeSubpath();
        p.setPen(QPen(QColor(200, 130, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(250, 190, 30));
        p.drawPath(tri);
        // The box spans y 20 to 74, so the mark is centred at y 47, close to the triangle's
        // centroid at about 49.7. The canvas centre at y 40 would push it up towards the narrow
        // tip.
        glyph(p, QRectF(0, 20, 80, 54), "!", QColor(60, 40, 0), 44, true);
    });
}

void logo()
{
    save("logo", QSize(64, 64), [](QPainter& p, QColor main, QColor second) {
        p.setPen(Qt::NoPen);
        p.setBrush(main);
        p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
        p.setBrush(second);
        p.drawRect(QRectF(14, 46, 36, 5));
        // The box is 52 high instead of 64, which centres the letter at y 26 and leaves room for
        // the bar at y 46 to 51.
        glyph(p, QRectF(0, 0, 64, 52), "P", Qt::white, 40, true);
    });
    save("ci_ver", QSize(320, 80), [](QPainter& p, QColor main, QColor second) {
        p.setPen(Qt::NoPen);
        p.setBrush(second);
        p.drawRoundedRect(QRectF(4, 14, 52, 52), 10, 10);
        glyph(p, QRectF(4, 14, 52, 52), "P", Qt::white, 38, true);
        glyph(p, QRectF(64, 8, 250, 40), "PLOVA", Qt::white, 34, true);
        glyph(p, QRectF(64, 44, 250, 28), "Vorezov", QColor(200, 220, 240), 22, false);
    });
}

// Panel buttons: a picture over a caption.
void panelButton(const QString& name, const QString& caption, const QString& captionKo,
                 const std::function<void(QPainter&, QColor)>& picture)
{
    for (int variant = 0; variant < 3; ++variant) {
        const bool grey = variant == 1, ko = variant == 2;
        // Variant 0 is the plain name, 1 the grey form with the same caption, 2 the Korean one:
        // menu_load.png, menu_load_grey.png and menu_load_ko.png.
        const QString file = name + (grey ? "_grey" : ko ? "_ko" : "");
        QImage img(QSize(120, 120), QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = grey ? QColor(150, 150, 150) : QColor(255, 255, 255);
        // The picture may change pen and brush, as both are set again or not needed for the
        // caption. It must not leave a transform behind, because that would move the caption too.
        picture(p, c);
        // The Korean caption needs a font with Hangul glyphs.
        QFont f(ko ? "Noto Sans CJK KR" : "Liberation Sans");
        f.setPixelSize(20);
        f.setBold(true);
        p.setFont(f);
        p.setPen(c);
        // The caption owns y 86 to 116, so a picture has to end above 86. The lowest slider knob
        // reaches 74 + 8 = 82.
        p.drawText(QRectF(0, 86, 120, 30), Qt::AlignCenter, ko ? captionKo : caption);
        p.end();
        img.save(outDir + "/" + file + ".png");
    }
}

void panel()
{
    panelButton("menu_load", "Load", QString::fromUtf8("불러오기"), [](QPainter& p, QColor c) {
        p.setPen(QPen(c, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPainterPath folder;
        folder.moveTo(22, 30);
        folder.lineTo(46, 30);
        folder.lineTo(54, 38);
        folder.lineTo(98, 38);
        folder.lineTo(98, 78);
        folder.lineTo(22, 78);
        folder.closeSubpath();
        p.drawPath(folder);
        // An upward arrow inside the folder: the shaft, then two strokes that meet at (60, 47).
        p.drawLine(QPointF(60, 70), QPointF(60, 48));
        p.drawLine(QPointF(50, 57), QPointF(60, 47));
        p.drawLine(QPointF(70, 57), QPointF(60, 47));
    });
    auto sliders = [](QPainter& p, QColor c) {
        p.setPen(QPen(c, 5, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 3; ++i) {
            // Gives y 30, 52 and 74, the same heights as the knob centres below; change them
            // together.
            const double y = 30 + i * 22;
            p.drawLine(QPointF(24, y), QPointF(96, y));
        }
        // The knobs are painted after the lines so that they cover them.
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(44, 30), 8, 8);
        p.drawEllipse(QPointF(76, 52), 8, 8);
        p.drawEllipse(QPointF(56, 74), 8, 8);
    };
    panelButton("menu_adjust", "Settings", QString::fromUtf8("설정"), sliders);
    save("adjust_no_txt", QSize(100, 100), [sliders](QPainter& p, QColor main, QColor) {
        // The sliders are laid out for a canvas 120 wide, with lines from x 24 to 96 centred on
        // 60. Shifting by 10 centres them on this canvas, which is 100 wide.
        p.translate(-10, 0);
        sliders(p, main);
    });
}

void cube(QPainter& p, QColor c, int highlight, double s = 1.0)
{
    // Isometric cube in a 44 x 44 box, drawn as its edges; highlight fills one
    // side: 0 none, 1 front, 2 top, 3 left, 4 right.
    p.save();
    // The scale applies to the pen as well: at 1.22 the 4 pixel stroke becomes about 4.9. The save
    // and restore around it keep scale, pen and brush from reaching the caller.
    p.scale(s, s);
    // The three visible faces share the corner (22, 22) and their common edges, so a corner moved
    // in one array must be moved in the others.
    const QPointF top[4] = {{22, 4}, {40, 13}, {22, 22}, {4, 13}};
    const QPointF left[4] = {{4, 13}, {22, 22}, {22, 42}, {4, 32}};
    const QPointF right[4] = {{22, 22}, {40, 13}, {40, 32}, {22, 42}};
    p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    auto side = [&](const QPointF* pts, bool filled) {
        p.setBrush(filled ? QBrush(c) : QBrush(Qt::NoBrush));
        p.drawPolygon(pts, 4);
    };
    side(top, highlight == 2);
    side(left, highlight == 1 || highlight == 3);
    side(right, highlight == 1 || highlight == 4);
    p.restore();
}

void cameras()
{
    const QSize s(44, 44);
    save("isometric-navy", s, [](QPainter& p, QColor m, QColor) { cube(p, m, 0); });
    // Seen straight on, a cube is a plain square, so this view is drawn flat, with a margin of 8
    // on each side.
    save("front-navy", s, [](QPainter& p, QColor m, QColor) {
        p.setPen(QPen(m, 2.5));
        p.setBrush(m);
        p.drawRect(QRectF(8, 8, 28, 28));
    });
    save("top-navy", s, [](QPainter& p, QColor m, QColor) { cube(p, m, 2); });
    save("left-navy", s, [](QPainter& p, QColor m, QColor) { cube(p, m, 3); });
    save("right-navy", s, [](QPainter& p, QColor m, QColor) { cube(p, m, 4); });
}

// Draws a triangle with the painter's current pen and brush. The y axis points down, so 0 degrees
// points right, 90 down and -90 up. The base lies size behind the tip and reaches 0.6 * size to
// each side: tip (61, 32), angle 0 and size 14 give base corners (47, 40.4) and (47, 23.6).
void arrowHead(QPainter& p, QPointF tip, double angleDeg, double size)
{
    const double a = angleDeg * M_PI / 180.0;
    const QPointF back(tip.x() - size * std::cos(a), tip.y() - size * std::sin(a));
    const QPointF side(-std::sin(a) * size * 0.6, std::cos(a) * size * 0.6);
    const QPointF pts[3] = {tip, back + side, back - side};
    p.drawPolygon(pts, 3);
}

void tools()
{
    const QSize s(64, 64);
    saveOnDark("viewer_normal", s, [](QPainter& p, QColor m, QColor) {
        // The 44 box grows to about 53.7 at scale 1.22, so an offset of 5 leaves nearly equal
        // margins in 64.
        p.translate(5, 5);
        cube(p, m, 0, 1.22);
    });
    saveOnDark("viewer_edit", s, [](QPainter& p, QColor m, QColor second) {
        p.translate(2, 8);
        cube(p, m, 0, 1.0);
        // Drops the cube's offset, so the brush below is placed in canvas coordinates.
        p.resetTransform();
        // The brush that paints support.
        p.setPen(QPen(second, 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(58, 14), QPointF(40, 40));
        p.setPen(Qt::NoPen);
        p.setBrush(m);
        const QPointF tip[3] = {{33, 52}, {35, 40}, {44, 46}};
        p.drawPolygon(tip, 3);
    });
    saveOnDark("viewer_layer", s, [](QPainter& p, QColor m, QColor) {
        p.setPen(QPen(m, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (int i = 0; i < 4; ++i) {
            // Each layer is 16 high but the step is only 12, so neighbours overlap like a stack.
            // The last one starts at y 46 and ends at 62, just inside the canvas.
            const double y = 10 + i * 12;
            const QPointF layer[4] = {{32, y}, {58, y + 8}, {32, y + 16}, {6, y + 8}};
            p.setBrush(i == 0 ? QBrush(m) : QBrush(Qt::NoBrush));
            p.drawPolygon(layer, 4);
        }
    });
    saveOnDark("icon_move", s, [](QPainter& p, QColor m, QColor) {
        p.setPen(QPen(m, 6, Qt::SolidLine, Qt::RoundCap));
        // The shafts stop at 12 and 52, inside the heads, whose bases lie at 17 and 47; the round
        // line ends stay hidden and the tips sharp.
        p.drawLine(QPointF(12, 32), QPointF(52, 32));
        p.drawLine(QPointF(32, 12), QPointF(32, 52));
        p.setPen(Qt::NoPen);
        p.setBrush(m);
        arrowHead(p, {61, 32}, 0, 14);
        arrowHead(p, {3, 32}, 180, 14);
        arrowHead(p, {32, 3}, -90, 14);
        arrowHead(p, {32, 61}, 90, 14);
    });
    saveOnDark("icon_scale", s, [](QPainter& p, QColor m, QColor) {
        p.setPen(QPen(m, 5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(6, 26, 32, 32));
        p.setPen(QPen(m, 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(24, 40), QPointF(50, 14));
        p.setPen(Qt::NoPen);
        p.setBrush(m);
        // The shaft ends about 14 from this tip and the head is 18 long, so the two join without a
        // gap.
        arrowHead(p, {60, 4}, -45, 18);
    });
    saveOnDark("icon_rotate", s, [](QPainter& p, QColor m, QColor) {
        p.setPen(QPen(m, 6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
        // arc starts at 100 degrees and spans 290, which leaves a gap from 30 to 100 at the upper
        // right.
        p.drawArc(QRectF(10, 10, 44, 44), 100 * 16, 290 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(m);
        // Lies over the arc's start near (28, 10) and points right into the gap, so the turn reads
        // as clockwise.
        arrowHead(p, {36, 10}, 0, 16);
    });
    saveOnDark("icon_print", s, [](QPainter& p, QColor m, QColor) {
        p.setPen(QPen(m, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(8, 6, 48, 52)); // frame of the printer
        p.drawLine(QPointF(8, 18), QPointF(56, 18));
        p.setBrush(m);
        p.drawRect(QRectF(25, 18, 14, 9)); // print head
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(18, 40, 28, 14)); // the printed part
    });
}

void radii()
{
    for (int i = 1; i <= 5; ++i)
        save(QString("radiusSize%1").arg(i), QSize(26, 26), [i](QPainter& p, QColor m, QColor) {
            // The radius grows from 4.2 at i = 1 to 13 at i = 5, where the disc exactly fills the
            // 26 pixel canvas. A sixth size would need a larger one.
            const double r = 2.0 + i * 2.2;
            disc(p, m, QRectF(13 - r, 13 - r, 2 * r, 2 * r));
        });
}

void cancel()
{
    save("cancel", QSize(32, 32), [](QPainter& p, QColor, QColor) {
        disc(p, QColor(205, 40, 40), QRectF(2, 2, 28, 28));
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11, 11), QPointF(21, 21));
        p.drawLine(QPointF(21, 11), QPointF(11, 21));
    });
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin while being
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts and text painting need a living QGuiApplication, though no event loop is run.
    QGuiApplication app(argc, argv);
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // Creates missing parent folders too, and accepts a folder that already exists.
    QDir().mkpath(outDir);
    messageIcons();
    logo();
    panel();
    cameras();
    tools();
    radii();
    cancel();
    return 0;
}
