// The form's set-up and the connections of its menus and buttons.
#include "mainwindow/morvaP.h"

#include "dialogs/TextFitting.h"
#include "viewer/Viewer.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <cstdio>

void morvaP::setUI()
{
    ui.setupUi(this);
    // The view draws from the plate as soon as it is shown.
    ui.viewer->setHost(&m_viewerHost);
    // The printer's name in the narrow panel: whole words, smaller if need be.
    textfitting::fitTextBox(ui.printerName);
    setWindowTitle(QStringLiteral("PLOVA Vorezov"));
    std::printf("pixelRatio: %d\n", static_cast<int>(devicePixelRatio()));

    QImage logo(QStringLiteral(":/morvaP/Resources/ci_ver.png"));
    QPixmap logoPixmap = logo.isNull() ? QPixmap() : QPixmap::fromImage(logo);
    logoPixmap.setDevicePixelRatio(devicePixelRatio());
    ui.ci->setPixmap(logoPixmap);

    ui.actionSlice->setVisible(false);
    ui.actionSave_GCode->setEnabled(false);
    setAcceptDrops(true);

    for (int i = 1; i <= 5; ++i)
        ui.radiusSize->addItem(QIcon(QStringLiteral(":/morvaP/Resources/radiusSize%1.png").arg(i)), QString::number(i));
    ui.radiusSize->setCurrentIndex(2);

    connect(ui.editSlider, SIGNAL(valueChanged(int)), ui.viewer, SLOT(SetLayer(int)));
    connect(ui.radiusSize, SIGNAL(currentIndexChanged(int)), this, SLOT(setBrushRadius(int)));
    setBrushRadius(2);
    ui.actionNormal_Viewer->setEnabled(false);
}

void morvaP::setConnection()
{
    connect(ui.actionLoad_model_file, SIGNAL(triggered(bool)), this, SLOT(LoadModelFile()));
    connect(ui.actionLoad_GCode, SIGNAL(triggered(bool)), this, SLOT(LoadPathfromGCode()));
    connect(ui.actionSave_GCode, SIGNAL(triggered(bool)), this, SLOT(SaveGCode()));
    connect(ui.actionSlice, SIGNAL(triggered(bool)), this, SLOT(Slice()));
    connect(ui.actionDelete_All, SIGNAL(triggered(bool)), this, SLOT(DeleteVolume_All()));
    connect(ui.isometric, SIGNAL(clicked(bool)), ui.viewer, SLOT(IsometricCamera()));
    connect(ui.top, SIGNAL(clicked(bool)), ui.viewer, SLOT(TopView()));
    connect(ui.left, SIGNAL(clicked(bool)), ui.viewer, SLOT(LeftView()));
    connect(ui.right, SIGNAL(clicked(bool)), ui.viewer, SLOT(RightView()));
    connect(ui.front, SIGNAL(clicked(bool)), ui.viewer, SLOT(FrontView()));
    connect(ui.actionReload_All, SIGNAL(triggered(bool)), this, SLOT(ReloadVolume_All()));
    connect(ui.actionMachine_Setting, SIGNAL(triggered(bool)), this, SLOT(ViewProfileSettingMachineDlg()));
    connect(ui.actionStartEnd_Gcode, SIGNAL(triggered(bool)), this, SLOT(ViewStartEndGcodeDlg()));
    connect(ui.actionReset_Profile, SIGNAL(triggered(bool)), this, SLOT(ResetProfile()));
    connect(ui.actionImport_Profile, SIGNAL(triggered(bool)), this, SLOT(ImportProfile()));
    connect(ui.actionExport_Profile, SIGNAL(triggered(bool)), this, SLOT(ExportProfile()));
    connect(ui.actionMy_Printers, SIGNAL(triggered(bool)), this, SLOT(showMyPrinters()));
    connect(ui.actionAdd_My_Printer, SIGNAL(triggered(bool)), this, SLOT(showAddNetPrinter()));
    connect(ui.actionAdd_Local_Printer, SIGNAL(triggered(bool)), this, SLOT(showAddUSBPrinter()));
    connect(ui.actionAdd_IP_Address, SIGNAL(triggered(bool)), this, SLOT(showFindIPPrinter()));
    connect(ui.actionCheck_OpenGL_ver, SIGNAL(triggered(bool)), this, SLOT(CheckOpenGLversion()));
    connect(ui.actionProgram_Version, SIGNAL(triggered(bool)), this, SLOT(ProgramVersion()));
    connect(ui.actionThickness_Overhang, SIGNAL(triggered(bool)), this, SLOT(ShowAnalysisDialog()));
    connect(ui.actionOptimized_Direction, SIGNAL(triggered(bool)), this, SLOT(ShowOptimizedDialog()));
    connect(ui.actionShortcutInfo, SIGNAL(triggered(bool)), this, SLOT(ShowShortcutInfoDialog()));
    connect(ui.actionInformation, SIGNAL(triggered(bool)), this, SLOT(ShowInformationDialog()));
    connect(ui.loadIcon, SIGNAL(clicked()), this, SLOT(LoadModelFile()));
    connect(ui.actionHome, SIGNAL(triggered(bool)), ui.viewer, SLOT(IsometricCamera()));
    connect(ui.actionPosition, SIGNAL(triggered(bool)), this, SLOT(showMoveDialog()));
    connect(ui.actionScale, SIGNAL(triggered(bool)), this, SLOT(showScaleDialog()));
    connect(ui.actionRotation, SIGNAL(triggered(bool)), this, SLOT(showRotateDialog()));
    connect(ui.actionNormal_Viewer, SIGNAL(triggered(bool)), this, SLOT(setNormalViewerModeForAction()));
    connect(ui.actionEdit_Support, SIGNAL(triggered(bool)), this, SLOT(setEditViewerModeForAction()));
    connect(ui.actionLayer_Viewer, SIGNAL(triggered(bool)), this, SLOT(setLayerViewerModeForAction()));
    connect(ui.actionPrint_2, SIGNAL(triggered(bool)), this, SLOT(startPrint()));
    connect(ui.actionWeb_Browser, SIGNAL(triggered(bool)), this, SLOT(viewBrowser()));
    connect(ui.move, SIGNAL(clicked()), this, SLOT(showMoveDialog()));
    connect(ui.scale, SIGNAL(clicked()), this, SLOT(showScaleDialog()));
    connect(ui.rotate, SIGNAL(clicked()), this, SLOT(showRotateDialog()));
    connect(ui.normalViewer, SIGNAL(clicked()), this, SLOT(setNormalViewerMode()));
    connect(ui.editViewer, SIGNAL(clicked()), this, SLOT(setEditViewerMode()));
    connect(ui.layerViewer, SIGNAL(clicked()), this, SLOT(setLayerViewerMode()));
    connect(ui.print, SIGNAL(clicked()), this, SLOT(startPrint()));
    setViewerButton(ui.normalViewer);
    connect(ui.layerSlider, SIGNAL(valueChanged(int)), ui.CurLayerNo, SLOT(setNum(int)));
    connect(ui.layerSlider, SIGNAL(valueChanged(int)), ui.viewer, SLOT(SetLayer(int)));
    connect(ui.MoveLine, SIGNAL(toggled(bool)), ui.viewer, SLOT(setVisualMoveLine(bool)));
    connect(ui.actionUpdate, SIGNAL(triggered(bool)), this, SLOT(chkVersion()));
    connect(ui.actionOnline_FAQ, SIGNAL(triggered(bool)), this, SLOT(faqOpen()));
}
