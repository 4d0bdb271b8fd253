#pragma once
// How the mouse and the keys drive the 3D view, in two tabs. Constructing it
// shows it modally, always on "Mouse Control".
#include <QDialog>
#include <memory>

class Ui_ShortcutInfoDialog;

class ShortcutInfoDialog : public QDialog {
    Q_OBJECT
public:
    explicit ShortcutInfoDialog(QWidget* parent);
    ~ShortcutInfoDialog() override;

public slots:
    void dialogClose();

private:
    std::unique_ptr<Ui_ShortcutInfoDialog> ui;
};
