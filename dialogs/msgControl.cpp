/*
 * Looks up a message by id and language in a fixed table and shows it in a modal box; viewMessage
 * stores both keys first, because getHeader and getMessage take no arguments and read them from
 * the members.
 */
#include "dialogs/msgControl.h"

#include <QMessageBox>

namespace {
struct CatalogueEntry {
    const char* id;
    const char* us;
    const char* kr; // UTF-8: never through a local 8-bit codec, which may lack Korean
};

const CatalogueEntry catalogue[] = {
    {"noIPAddress", "Please, enter your IP address.", "IP 주소를 입력해 주십시오."},
    {"statusNG", "US_statusNG", "선택한 프린터는 사용할 수 없는 상태입니다."},
    {"noPrinter", "US_noPrinter", "선택한 프린터를 찾을 수 없습니다."},
    {"noSelectedPrinter", "US_noSelectedPrinter", "선택된 프린터가 없습니다."},
    {"noSelectedSTL", "US_noSelectedSTL", "선택된 모델 파일이 없습니다."},
    {"failPrint", "US_failPrint", "출력되지 않았습니다."},
    {"GCodeSaved", "Save G-code Completed!!", ""},
};
}

void msgControl::viewMessage(const QString& messageId, const QString&, const QString& lang)
{
    id = messageId;
    language = lang;
    QMessageBox box(QMessageBox::NoIcon, getHeader(), getMessage());
    box.exec();
}

QString msgControl::getMessage() const
{
    QString text;
    for (const CatalogueEntry& e : catalogue) {
        if (id != QLatin1String(e.id))
            continue;
        if (language == QLatin1String("US"))
            text = QString::fromUtf8(e.us);
        else if (language == QLatin1String("KR"))
            text = QString::fromUtf8(e.kr);
    }
    // The fallback covers an id the table lacks and a language other than US or KR.
    return text.isEmpty() ? QStringLiteral("no message setting.") : text;
}

QString msgControl::getHeader() const
{
    // The heading depends on both keys: noIPAddress is headed Alert in US but Information in KR.
    if (language == QLatin1String("US") && id == QLatin1String("noIPAddress"))
        return QStringLiteral("Alert");
    return QStringLiteral("Information");
}
