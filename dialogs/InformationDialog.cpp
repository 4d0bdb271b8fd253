/*
 * Fills the about window and runs it from inside its own constructor. The constructor builds the
 * widgets, applies the shared frame, sets both labels and then blocks in exec(), so the opener
 * gets the object back only after the user has closed it. The static helpers only build strings
 * and touch no widget.
 */
#include "dialogs/InformationDialog.h"

#include "ui_InformationDialog.h"

#include "dialogs/DialogFrame.h"

#include "dialogs/MakerServer.h"

#include <QIcon>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

InformationDialog::InformationDialog(QWidget* parent, const QString& version)
    : QDialog(parent)
    , ui(new Ui_InformationDialog)
{
    ui->setupUi(this);
    DialogFrame::install(this, DialogFrameOptions::dialogFrame());
    setWindowIcon(QIcon());
    setContents(version);
    exec();
}

QString InformationDialog::currentOpenGLVersion()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return QString();
    const GLubyte* text = context->functions()->glGetString(GL_VERSION);
    // glGetString returns null on failure; that ends as an empty string, just like a missing
    // context.
    return text ? QString::fromLatin1(reinterpret_cast<const char*>(text)) : QString();
}

QString InformationDialog::aboutText(const QString& version, const QString& openGLVersion)
{
    return QStringLiteral("PLOVA Vorezov") + "\n\n\n" + "Version : " + version + "\n\n" + "OpenGL Version : "
           + openGLVersion + "\n\n\n" + "Tarven develops PLOVA Vorezov." + "\n\n"
           + QString::fromUtf8("\u00a9 2026 Tarven. All rights reserved.");
}

QString InformationDialog::homePageLink()
{
    const QString home = makerServer();
    // Both "%1" take the same escaped address, so a quote or "&" in PLOVA_SERVER cannot end the
    // attribute early.
    return QStringLiteral("<a href=\"%1\">%1</a>").arg(home.toHtmlEscaped());
}

void InformationDialog::setContents(const QString& version)
{
    // The window's fixed 350 x 280 was laid out for 13 pt at 72 dpi; at 96 dpi the
    // rights line would fall off the bottom. Driver version strings run long
    // ("4.5 (Compatibility Profile) Mesa ..."): wrap them.
    QFont font = ui->label->font();
    // A pixel size does not grow with the screen's dpi, as a point size would.
    font.setPixelSize(15);
    ui->label->setFont(font);
    ui->label->setWordWrap(true);
    ui->label->setText(aboutText(version, currentOpenGLVersion()));
    ui->label_2->setOpenExternalLinks(true);
    ui->label_2->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    ui->label_2->setText(homePageLink());
}

InformationDialog::~InformationDialog() = default;
