#pragma once
// A small fixed catalogue of printing messages in English ("US") and Korean
// ("KR") with a standard message box. Kept for completeness: the program shows
// its messages through the translated message dialog instead.
#include <QString>

class msgControl {
public:
    msgControl() = default;

    // Shows the message for `id` in `language` in a standard box and returns
    // when the user closed it. The second text is not used.
    void viewMessage(const QString& id, const QString& unused, const QString& language);

    QString getMessage() const;
    QString getHeader() const;

    QString id;
    QString language;
};
