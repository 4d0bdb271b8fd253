#include "printers/LanguageDetector.h"

#include <QLocale>
#include <QTextCodec>

LanguageDetector& LanguageDetector::GetLanguageDetector()
{
    // A function-local static is made once, also when threads race to it.
    static LanguageDetector instance(QLocale::system().name());
    return instance;
}

QString LanguageDetector::WhatLanguage()
{
    return GetLanguageDetector().code;
}

LanguageDetector::LanguageDetector(const QString& localeName) : code(languageOf(localeName))
{
}

QString LanguageDetector::languageOf(const QString& localeName)
{
    const int cut = localeName.lastIndexOf(QLatin1Char('_'));
    return cut < 0 ? QString() : localeName.left(cut);
}

QByteArray LanguageDetector::ConvertWithCodec(const QString& text) const
{
    const char* name = nullptr;
    if (code == QLatin1String("ko"))
        name = "EUC-KR";
    else if (code == QLatin1String("zh"))
        name = "GB18030";
    // A Qt built without the codec still gives the text, in the local encoding.
    if (QTextCodec* codec = name ? QTextCodec::codecForName(name) : nullptr)
        return codec->fromUnicode(text);
    return text.toLocal8Bit();
}
