#pragma once
// Every message, question and warning the user sees goes through one
// presenter. The program's presenter translates the id in its context, fills
// "%1"/"%2" and runs the message dialog; tests install a recording presenter
// that keeps what was asked and answers from a script.
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The message dialog's type codes.
enum MessageType {
    MsgPlain = 0,
    MsgInfo = 1,
    MsgAlert = 2,
    MsgError = 3,
    MsgQuestion = 4,
    MsgProgress = 5,
};

enum MessageButton {
    BtnOk = 1,
    BtnCancel = 2,
    BtnYes = 4,
    BtnNo = 8,
};

struct MessageRequest {
    QString context;          // translation context, e.g. "morvaP"
    QString id;               // translation id, e.g. "MainMsgB"; empty with `text`
    QString text;             // already translated text (used when `id` is empty)
    QStringList args;         // fill "%1", "%2", ...
    int type = MsgAlert;
    int buttons = BtnOk;      // MessageButton flags
    QString checkBoxId;       // non-empty: show a ticked-or-not check box with this id's text
    bool checkBoxTicked = false;
    QSize fixedSize;          // valid: the dialog takes this fixed size
};

struct MessageAnswer {
    bool ok = false;
    bool yes = false;
    bool no = false;
    bool checkBox = false;    // the box's state when the dialog closed
};

using MessageAnswered = std::function<void(const MessageAnswer&)>;

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual MessageAnswer present(QWidget* parent, const MessageRequest& request) = 0;
    // Shows the message and returns without running a loop of its own, so
    // work waiting in a loop below it can end while it is up; `answered` runs
    // once the user has answered. A presenter that answers at once (a test's
    // script) may call it before returning.
    virtual void open(QWidget* parent, const MessageRequest& request, MessageAnswered answered)
    {
        answered(present(parent, request));
    }
};

// The process's presenter: the installed one, else the program's own.
MessagePresenter& messagePresenter();
// Installs a presenter (tests); null restores the program's own. Not owned.
void setMessagePresenter(MessagePresenter* presenter);

// The program's own presenter: a factory the dialogs library provides.
MessagePresenter& defaultMessagePresenter();

// Shorthands for the common cases. `id` is a QT_TR_NOOP-marked id of `context`.
MessageAnswer showMessage(QWidget* parent, const char* context, const char* id, int type = MsgAlert,
                          int buttons = BtnOk, const QStringList& args = {});
// The same, opened without a loop of its own (MessagePresenter::open).
void openMessage(QWidget* parent, const char* context, const char* id, int type, int buttons,
                 const QStringList& args, MessageAnswered answered);
// Text already translated by the caller (the processor's warnings).
MessageAnswer showMessageText(QWidget* parent, const QString& text, int type = MsgAlert, int buttons = BtnOk);
// A yes/no question (type 4); true on Yes.
bool askQuestion(QWidget* parent, const char* context, const char* id, const QStringList& args = {});

// The text of `id` in `context` under the installed translation.
QString translateMessage(const QString& context, const QString& id);
// Replaces "%1".."%9" by `args` in one pass; placeholders without an argument stay.
QString fillMessageArgs(const QString& text, const QStringList& args);
