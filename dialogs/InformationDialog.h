#pragma once
// The about window: product, version, OpenGL version, maker and a link to
// the maker's home page. Constructing it shows it modally.
#include <QDialog>
#include <memory>

class Ui_InformationDialog;

class InformationDialog : public QDialog {
    Q_OBJECT
public:
    // version: the program's version text, from the opener. The opener makes
    // the OpenGL context current first; without one the OpenGL version line
    // ends after its label.
    InformationDialog(QWidget* parent, const QString& version);
    ~InformationDialog() override;

    void setContents(const QString& version);
    // The label text for a version and an OpenGL version string.
    static QString aboutText(const QString& version, const QString& openGLVersion);
    // GL_VERSION of the context current in this thread, empty without one.
    static QString currentOpenGLVersion();
    // The link to the maker's home page.
    static QString homePageLink();

private:
    std::unique_ptr<Ui_InformationDialog> ui;
};
