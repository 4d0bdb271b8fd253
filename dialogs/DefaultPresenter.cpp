// The program's presenter: translates the id in its caller's context, fills
// the placeholders and runs the message dialog modally.
#include "dialogs/InsertedText.h"
#include "dialogs/MessagePresenter.h"
#include "dialogs/commonDialog.h"

#include <QApplication>
#include <QPointer>
#include <utility>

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

// The dialog filled for `r`; filling shows it, modal to the whole program.
void fill(commonDialog& dialog, const MessageRequest& r)
{
    // Arguments are names and answers from printers, servers and files: they
    // must not turn the sentence around them.
    const QString text =
        r.id.isEmpty() ? r.text : fillMessageArgs(translateMessage(r.context, r.id), isolatedTexts(r.args));
    if (r.fixedSize.isValid())
        dialog.setFixedSize(r.fixedSize);
    if (!r.checkBoxId.isEmpty())
        dialog.setCheckbox(true, translateMessage(r.context, r.checkBoxId), r.checkBoxTicked);
    dialog.setDialogContents(text, r.type, r.buttons & BtnOk, r.buttons & BtnCancel, r.buttons & BtnYes,
                             r.buttons & BtnNo, false);
}

MessageAnswer answerOf(const commonDialog& dialog)
{
    MessageAnswer answer;
    answer.ok = dialog.isOkClicked();
    answer.yes = dialog.isYesClicked();
    answer.no = dialog.isNoClicked();
    answer.checkBox = dialog.isCheckboxChecked();
    return answer;
}

class DialogPresenter : public MessagePresenter {
public:
    MessageAnswer present(QWidget* parent, const MessageRequest& r) override
    {
        commonDialog dialog(parent);
        fill(dialog, r);
        dialog.exec();
        const MessageAnswer answer = answerOf(dialog);
        keyboardBack(parent);
        return answer;
    }

    void open(QWidget* parent, const MessageRequest& r, MessageAnswered answered) override
    {
        // Owned by its parent until it closes; as modal as under exec(), but
        // without a loop of its own.
        auto* dialog = new commonDialog(parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &QDialog::finished, dialog,
                         [dialog, under = QPointer<QWidget>(parent), answered = std::move(answered)] {
                             answered(answerOf(*dialog));
                             keyboardBack(under);
                         });
        fill(*dialog, r);
    }
};
} // namespace

MessagePresenter& defaultMessagePresenter()
{
    static DialogPresenter presenter;
    return presenter;
}
