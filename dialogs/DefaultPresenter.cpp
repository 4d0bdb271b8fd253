// The program's presenter: translates the id in its caller's context, fills
// the placeholders and runs the message dialog modally.
#include "dialogs/InsertedText.h"
#include "dialogs/MessagePresenter.h"
#include "dialogs/commonDialog.h"

#include <QApplication>

namespace {
// The keyboard back to the window under the box as it goes: a window manager
// hands it back, but without one the X server leaves it on the root window,
// where no key reaches the program.
void keyboardBack(QWidget* parent)
{
    QWidget* next = QApplication::activeModalWidget();
    if (!next && parent)
        next = parent->window();
    if (next && next->isVisible())
        next->activateWindow();
}

class DialogPresenter : public MessagePresenter {
public:
    MessageAnswer present(QWidget* parent, const MessageRequest& r) override
    {
        const MessageAnswer answer = run(parent, r);
        keyboardBack(parent);
        return answer;
    }

private:
    static MessageAnswer run(QWidget* parent, const MessageRequest& r)
    {
        // Arguments are names and answers from printers, servers and files: they
        // must not turn the sentence around them.
        const QString text =
            r.id.isEmpty() ? r.text : fillMessageArgs(translateMessage(r.context, r.id), isolatedTexts(r.args));
        const bool ok = r.buttons & BtnOk, cancel = r.buttons & BtnCancel, yes = r.buttons & BtnYes,
                   no = r.buttons & BtnNo;
        MessageAnswer answer;
        if (!r.fixedSize.isValid() && r.checkBoxId.isEmpty()) {
            commonDialog dialog(parent, text, r.type, ok, cancel, yes, no, false);
            answer.ok = dialog.isOkClicked();
            answer.yes = dialog.isYesClicked();
            answer.no = dialog.isNoClicked();
            answer.checkBox = dialog.isCheckboxChecked();
            return answer;
        }
        commonDialog dialog(parent);
        if (r.fixedSize.isValid())
            dialog.setFixedSize(r.fixedSize);
        if (!r.checkBoxId.isEmpty())
            dialog.setCheckbox(true, translateMessage(r.context, r.checkBoxId), r.checkBoxTicked);
        dialog.setDialogContents(text, r.type, ok, cancel, yes, no, false);
        dialog.exec();
        answer.ok = dialog.isOkClicked();
        answer.yes = dialog.isYesClicked();
        answer.no = dialog.isNoClicked();
        answer.checkBox = dialog.isCheckboxChecked();
        return answer;
    }
};
}

MessagePresenter& defaultMessagePresenter()
{
    static DialogPresenter presenter;
    return presenter;
}
