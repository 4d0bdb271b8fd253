#include "dialogs/MessagePresenter.h"

namespace {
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

MessageAnswer showMessage(QWidget* parent, const char* context, const char* id, int type, int buttons,
                          const QStringList& args)
{
    MessageRequest request;
    request.context = QString::fromUtf8(context);
    request.id = QString::fromUtf8(id);
    request.args = args;
    request.type = type;
    request.buttons = buttons;
    return messagePresenter().present(parent, request);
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
