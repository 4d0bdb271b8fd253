#pragma once
// The move tool window: moves the selected model by typed X and Y distances,
// centres it on the plate or returns it to its origin position.
#include "dialogs/IconDialog.h"
#include "ui_MoveDialog.h"

class MoveToolView;

class MoveDialog : public IconDialog {
    Q_OBJECT
public:
    MoveDialog(QWidget* parent, MoveToolView* viewer);
    ~MoveDialog() override;

    void OnHide() override;
    void OnShow() override;
    void reUI();

    Ui_MoveDialog ui;

signals:
    void VolumeTransformed();

public slots:
    void OnApplyTranslation();
    void AfterTransformed();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    MoveToolView* m_viewer;
};
