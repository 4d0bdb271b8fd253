#pragma once
// Opens the maker's help page in the system browser, in the user's language,
// and any page in the system browser, saying so where none can be started.
#include <QObject>
#include <QString>
#include <QUrl>

class QWidget;

class webControl : public QObject {
    Q_OBJECT
public:
    webControl() = default;

    // The help and download pages for a language code (may be empty), which
    // goes in percent-encoded.
    static QString faqPath(const QString& lang);
    static QString downloadPath(const QString& lang);
    // The stored interface language ("lang"), empty when none was stored.
    static QString storedLanguage();

    // The help page's address in the stored language.
    static QUrl faqUrl();

    // Opens `page` in the system browser. Without a browser to start nothing
    // would open: the user is told why over `parent`, with the address to
    // open by hand. False then.
    static bool openPage(QWidget* parent, const QUrl& page);

public slots:
    // False when no browser could be started for it.
    bool faqOpen();
};
