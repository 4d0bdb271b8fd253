#pragma once
// The program's own message dialog as the user sees it: what it said, its
// icon and a picture of it, then OK pressed through the window system.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace windowtest {

struct ShownMessage {
    QString text;
    bool errorIcon = false;
};

// Watches for the next message dialog while `owner` lives; saves its picture
// as `png` and answers it with OK.
inline void onNextMessageDialog(QObject* owner, ShownMessage* shown, const QString& png)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, shown, png] {
        auto* d = QApplication::activeModalWidget();
        if (!d || d->objectName() != "commonDialog" || !d->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        shown->text = d->findChild<QLabel*>("Message")->text();
        shown->errorIcon = d->findChild<QPushButton*>("img_error")->isVisible();
        QDir().mkpath(QFileInfo(png).path());
        d->grab().save(png);
        const QPushButton* ok = d->findChild<QPushButton*>("buttonOK");
        QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, ok->mapTo(d, ok->rect().center()));
    });
    timer->start();
}

} // namespace windowtest
