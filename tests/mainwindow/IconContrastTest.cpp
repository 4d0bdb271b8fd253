// Every icon button of the window's bars reads against the ground it sits on:
// the pixels of the real window, grabbed under Xvfb, give each enabled icon a
// contrast of at least 4.5:1 (relative luminance, as WCAG counts it), and each
// disabled form is plainly dimmer than its enabled one.
#include "harness/common/FormPart.h"
#include "common/Shots.h"
#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPushButton>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace windowtest;

namespace {

double channel(int c)
{
    const double s = c / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

double luminance(QRgb c)
{
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct IconReading {
    QRgb ground = 0;
    QRgb ink = 0;
    double inkContrast = 1.0; // a quarter of the icon's pixels reach this: its strokes
    double medianContrast = 1.0; // half of the icon's pixels reach this
    int inkPixels = 0;
};

// Reads the icon of a button from its pixels: the ground is the commonest
// colour; the ink every pixel that differs from it. The icon's contrast is the
// one that a quarter of the ink reaches: the solid strokes, not the blends at
// their edges; its colour is that pixel's.
IconReading read(const QImage& shot)
{
    IconReading r;
    QHash<QRgb, int> counts;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ++counts[shot.pixel(x, y) | 0xff000000u];
    int best = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > best) {
            best = it.value();
            r.ground = it.key();
        }
    std::vector<std::pair<double, QRgb>> all;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        const QRgb c = it.key();
        const int d = std::max({std::abs(qRed(c) - qRed(r.ground)), std::abs(qGreen(c) - qGreen(r.ground)),
                                std::abs(qBlue(c) - qBlue(r.ground))});
        if (d <= 6)
            continue;
        r.inkPixels += it.value();
        all.insert(all.end(), size_t(it.value()), std::make_pair(contrast(c, r.ground), c));
    }
    if (all.empty())
        return r;
    std::sort(all.begin(), all.end());
    r.medianContrast = all[all.size() / 2].first;
    r.inkContrast = all[all.size() * 3 / 4].first;
    r.ink = all[all.size() * 3 / 4].second;
    return r;
}

QString rgb(QRgb c)
{
    return QString("rgb(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

class IconContrast : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(openShown());
        QTest::qWait(50);
    }
    // The pixels of the button's icon as the window shows them: the icon's
    // square in the middle of the button, a pixel of ground around it.
    QImage shot(QPushButton* b)
    {
        b->repaint();
        const QImage all = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QSize icon = b->iconSize() + QSize(2, 2);
        const QPoint centre = b->mapTo(window.get(), b->rect().center());
        const QRect r(centre - QPoint(icon.width() / 2, icon.height() / 2), icon);
        const qreal ratio = all.devicePixelRatio();
        return all.copy(QRect(r.topLeft() * ratio, r.size() * ratio));
    }
};

TEST_F(IconContrast, EveryBarIconReadsAndItsDisabledFormIsDimmer)
{
    const auto button = [this](const char* name) { return part<QPushButton>(*window, name); };
    const std::vector<QPushButton*> buttons = {button("loadIcon"), button("settingIcon"), button("isometric"),
                                               button("front"), button("top"), button("left"), button("right"),
                                               button("normalViewer"), button("editViewer"), button("layerViewer"),
                                               button("move"), button("scale"), button("rotate"), button("print")};
    testsupport::saveShot(window->grab(), "window", "icons");
    testsupport::saveShot(part<QFrame>(*window, "rightMenuFrame"), "right_bar", "icons");
    testsupport::saveShot(part<QFrame>(*window, "menubarFrame"), "left_panel", "icons");
    testsupport::saveShot(part<QFrame>(*window, "topMenuFrame"), "top_bar", "icons");

    QFile file(testsupport::shotFolder("icons") + "/contrast.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QTextStream table(&file);
    table << QString("%1 %2 %3 %4 %5 %6 %7\n")
                 .arg("button", -13)
                 .arg("state", -9)
                 .arg("ground", -20)
                 .arg("icon colour", -20)
                 .arg("contrast", 9)
                 .arg("median", 7)
                 .arg("ink px", 7);
    for (QPushButton* b : buttons) {
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        // A checked mode button sits on the pressed grey: read it so, then as
        // every other button, unchecked, enabled and disabled.
        std::vector<std::pair<const char*, IconReading>> rows;
        const bool checked = b->isChecked();
        if (checked) {
            rows.emplace_back("checked", read(shot(b)));
            b->setChecked(false);
        }
        const IconReading on = read(shot(b));
        b->setEnabled(false);
        const QImage offShot = shot(b);
        const IconReading off = read(offShot);
        b->setEnabled(true);
        b->setChecked(checked);
        rows.emplace_back("enabled", on);
        rows.emplace_back("disabled", off);
        if (b == button("move") || b == button("print") || b == button("normalViewer"))
            testsupport::saveShot(offShot, b->objectName() + "_disabled", "icons");
        if (checked) {
            EXPECT_GE(rows.front().second.inkContrast, 4.5)
                << b->objectName().toStdString() << " checked: icon " << rgb(rows.front().second.ink).toStdString()
                << " on " << rgb(rows.front().second.ground).toStdString();
        }
        for (const auto& row : rows)
            table << QString("%1 %2 %3 %4 %5 %6 %7\n")
                         .arg(b->objectName(), -13)
                         .arg(row.first, -9)
                         .arg(rgb(row.second.ground), -20)
                         .arg(rgb(row.second.ink), -20)
                         .arg(row.second.inkContrast, 9, 'f', 2)
                         .arg(row.second.medianContrast, 7, 'f', 2)
                         .arg(row.second.inkPixels, 7);
        const std::string name = b->objectName().toStdString();
        EXPECT_GT(on.inkPixels, 40) << name << " shows no icon";
        EXPECT_GE(on.inkContrast, 4.5) << name << " icon " << rgb(on.ink).toStdString() << " on "
                                       << rgb(on.ground).toStdString();
        // Dimmer: well below the enabled form's contrast, yet still drawn.
        EXPECT_GT(off.inkPixels, 40) << name << " disabled shows no icon";
        EXPECT_LE(off.inkContrast, on.inkContrast / 1.5) << name;
        EXPECT_LT(off.medianContrast, on.medianContrast) << name;
    }
}

} // namespace
