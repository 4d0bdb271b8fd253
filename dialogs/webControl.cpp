#include "dialogs/webControl.h"

#include "dialogs/MakerServer.h"

#include <QDesktopServices>
#include <QSettings>

QString webControl::faqPath(const QString& lang)
{
    return QStringLiteral("/FAQs?morva_lang=") + lang;
}

QString webControl::downloadPath(const QString& lang)
{
    return QStringLiteral("/Downloads?morva_lang=") + lang;
}

QString webControl::storedLanguage()
{
    QSettings settings(QStringLiteral("Tarven"), QStringLiteral("PLOVA Vorezov"));
    return settings.value(QStringLiteral("lang")).toString();
}

void webControl::faqOpen()
{
    QDesktopServices::openUrl(makerServerUrl(faqPath(storedLanguage())));
}
