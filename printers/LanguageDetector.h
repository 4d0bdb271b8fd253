#pragma once
// The language of the system locale and the byte encoding that goes with it:
// EUC-KR for Korean, GB18030 for Chinese, the local 8-bit encoding otherwise.
#include <QByteArray>
#include <QString>

class LanguageDetector {
public:
    // The process-wide instance, made once on first use from the system locale.
    static LanguageDetector& GetLanguageDetector();
    static QString WhatLanguage();

    // A detector for the given locale name (such as "ko_KR"); tests use it.
    explicit LanguageDetector(const QString& localeName);

    QString language() const { return code; }
    QByteArray ConvertWithCodec(const QString& text) const;

    // The part of a locale name before its last "_"; empty without one.
    static QString languageOf(const QString& localeName);

private:
    QString code;
};
