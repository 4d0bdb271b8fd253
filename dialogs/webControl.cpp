#include "dialogs/webControl.h"

#include "dialogs/MakerServer.h"
#include "dialogs/MessagePresenter.h"

#include <QDesktopServices>
#include <QSettings>
#include <QUrl>

namespace {
// The stored value is whatever the settings file holds: as a query value it
// may add no parameter ("&"), fragment ("#") or anything else to the address.
QString queryValue(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
}

QString webControl::faqPath(const QString& lang)
{
    return QStringLiteral("/FAQs?morva_lang=") + queryValue(lang);
}

QString webControl::downloadPath(const QString& lang)
{
    return QStringLiteral("/Downloads?morva_lang=") + queryValue(lang);
}

QString webControl::storedLanguage()
{
    QSettings settings(QStringLiteral("Tarven"), QStringLiteral("PLOVA Vorezov"));
    return settings.value(QStringLiteral("lang")).toString();
}

QUrl webControl::faqUrl()
{
    return makerServerUrl(faqPath(storedLanguage()));
}

bool webControl::faqOpen()
{
    return QDesktopServices::openUrl(faqUrl());
}

bool webControl::openPage(QWidget* parent, const QUrl& page)
{
    if (QDesktopServices::openUrl(page))
        return true;
    showMessage(parent, "morvaP", QT_TRANSLATE_NOOP("morvaP", "MainMsg_NoBrowser"), MsgAlert, BtnOk,
                {page.toString()});
    return false;
}
