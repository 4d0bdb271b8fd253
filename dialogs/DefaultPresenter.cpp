// Stand-in until the message dialog exists: prints the request, answers nothing.
#include "dialogs/MessagePresenter.h"

#include <QCoreApplication>
#include <cstdio>

namespace {
class StderrPresenter : public MessagePresenter {
public:
    MessageAnswer present(QWidget*, const MessageRequest& r) override
    {
        QString text = r.id.isEmpty() ? r.text
                                       : QCoreApplication::translate(r.context.toUtf8().constData(),
                                                                     r.id.toUtf8().constData());
        for (const QString& a : r.args)
            text = text.arg(a);
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
        return {};
    }
};
}

MessagePresenter& defaultMessagePresenter()
{
    static StderrPresenter presenter;
    return presenter;
}
