#pragma once
// A window showing a network printer's root page.
#include <QDialog>
#include <QString>

#include <memory>

class Ui_webBrowser;

class webBrowser : public QDialog {
    Q_OBJECT
public:
    explicit webBrowser(const QString& address, QWidget* parent = nullptr);
    ~webBrowser() override;

private:
    std::unique_ptr<Ui_webBrowser> ui;
};
