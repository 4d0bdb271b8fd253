/*
 * Routes the message helpers through one replaceable presenter, held in a file-level pointer. The
 * id-based helpers pack their arguments into a MessageRequest, while showMessageText fills in
 * finished text and leaves the id empty. present() returns the answer, whereas open() delivers it
 * through a callback. Translating and filling in arguments are separate functions that do not use
 * the presenter.
 */
#include "dialogs/MessagePresenter.h"

#include <QCoreApplication>
#include <utility>

namespace {
// Whoever installs a presenter must replace it or set null before destroying it, or the next
// message would go through a dangling pointer.
MessagePresenter* installed = nullptr;
}

MessagePresenter& messagePresenter()
{
    return installed ? *installed : defaultMessagePresenter();
}

void setMessagePresenter(MessagePresenter* presenter)
{
    installed = presenter;
}

namespace {
MessageRequest requestOf(const char* context, const char* id, int type, int buttons, const QStringList& args)
{
    MessageRequest request;
    request.context = QString::fromUtf8(context);
    request.id = QString::fromUtf8(id);
    request.args = args;
    request.type = type;
    request.buttons = buttons;
    return request;
}
} // namespace

MessageAnswer showMessage(QWidget* parent, const char* context, const char* id, int type, int buttons,
                          const QStringList& args)
{
    return messagePresenter().present(parent, requestOf(context, id, type, buttons, args));
}

void openMessage(QWidget* parent, const char* context, const char* id, int type, int buttons,
                 const QStringList& args, MessageAnswered answered)
{
    messagePresenter().open(parent, requestOf(context, id, type, buttons, args), std::move(answered));
}

MessageAnswer showMessageText(QWidget* parent, const QString& text, int type, int buttons)
{
    MessageRequest request;
    request.text = text;
    request.type = type;
    request.buttons = buttons;
    return messagePresenter().present(parent, request);
}

bool askQuestion(QWidget* parent, const char* context, const char* id, const QStringList& args)
{
    return showMessage(parent, context, id, MsgQuestion, BtnYes | BtnNo, args).yes;
}

QString translateMessage(const QString& context, const QString& id)
{
    // The temporary byte arrays live until translate() returns, so both pointers stay valid for
    // the call.
    return QCoreApplication::translate(context.toUtf8().constData(), id.toUtf8().constData());
}

QString fillMessageArgs(const QString& text, const QStringList& args)
{
    // One pass, so an argument that itself holds "%2" (a file name) stays as it is.
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size() && text[i + 1].isDigit()) {
            const int n = text[i + 1].digitValue();
            // Only one digit is read: "%12" with the single argument "a" gives "a2". "%0" is
            // copied unchanged.
            if (n >= 1 && n <= args.size()) {
                out += args[n - 1];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}
