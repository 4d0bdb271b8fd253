#pragma once
// Keeps every message a test's code shows and answers from a script, whatever
// translation is installed. Installed for its lifetime.
#include "dialogs/MessagePresenter.h"

#include <deque>
#include <vector>

struct RecordedMessage {
    QString context;
    QString id;      // empty for already translated text
    QString text;
    QStringList args;
    int type = 0;
    int buttons = 0;
    QString checkBoxId;
    bool checkBoxTicked = false;
};

class RecordingPresenter : public MessagePresenter {
public:
    RecordingPresenter() { setMessagePresenter(this); }
    ~RecordingPresenter() override { setMessagePresenter(nullptr); }

    MessageAnswer present(QWidget*, const MessageRequest& r) override
    {
        messages.push_back({r.context, r.id, r.text, r.args, r.type, r.buttons, r.checkBoxId, r.checkBoxTicked});
        if (script.empty())
            return defaultAnswer;
        MessageAnswer a = script.front();
        script.pop_front();
        return a;
    }

    // Ids in the order shown.
    QStringList ids() const
    {
        QStringList out;
        for (const auto& m : messages)
            out << m.id;
        return out;
    }
    int count(const QString& id) const
    {
        int n = 0;
        for (const auto& m : messages)
            n += m.id == id;
        return n;
    }
    void answerYes() { MessageAnswer a; a.yes = true; script.push_back(a); }
    void answerNo() { MessageAnswer a; a.no = true; script.push_back(a); }
    void answerOk() { MessageAnswer a; a.ok = true; script.push_back(a); }

    std::vector<RecordedMessage> messages;
    std::deque<MessageAnswer> script;
    MessageAnswer defaultAnswer; // when the script is empty: nothing pressed
};

// Also keeps the fixed size each message asked for.
class SizedRecordingPresenter : public RecordingPresenter {
public:
    MessageAnswer present(QWidget* parent, const MessageRequest& r) override
    {
        sizes.push_back(r.fixedSize);
        return RecordingPresenter::present(parent, r);
    }
    std::vector<QSize> sizes;
};
