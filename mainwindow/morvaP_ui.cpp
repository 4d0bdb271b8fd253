// The form's set-up and the connections of its menus and buttons.
#include "mainwindow/morvaP.h"

#include "dialogs/TextFitting.h"
#include "viewer/Viewer.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <cstdio>

// Builds the main window's widgets and wires their signals to the window's own slots and to the
// viewer. setUI has to run before setConnection, because setupUi creates the widgets that every
// connection refers to. Menu entries and buttons that do the same job end in the same slot, or for
// the view modes in a small wrapper around it. Camera and layer signals go straight to the viewer.
// Neither method guards against a second call, which would connect everything twice and run each
// slot twice per signal.
void morvaP::setUI()
{
    ui.setupUi(this);
    // The view draws from the plate as soon as it is shown.
    ui.viewer->setHost(this);
    ui.viewer->setCommands(this);
    // The printer's name in the narrow panel: whole words, smaller if need be.
    textfitting::fitTextBox(ui.printerName);
    setWindowTitle(QStringLiteral("PLOVA Vorezov"));
    std::printf("pixelRatio: %d\n", static_cast<int>(devicePixelRatio()));

    // An image that fails to load gives an empty pixmap, so the label stays blank. The ratio makes
    // image pixels match screen pixels: at ratio 2, an image 200 pixels wide takes up 100 units of
    // layout.
    QImage logo(QStringLiteral(":/morvaP/Resources/ci_ver.png"));
    QPixmap logoPixmap = logo.isNull() ? QPixmap() : QPixmap::fromImage(logo);
    logoPixmap.setDevicePixelRatio(devicePixelRatio());
    ui.ci->setPixmap(logoPixmap);

    // Slicing is still reached through the layer view, as setLayerViewerMode calls Slice itself.
    ui.actionSlice->setVisible(false);
    setAcceptDrops(true);

    // Labels run from 1 to 5 but indexes from 0 to 4, and setBrushRadius works from the index.
    for (int i = 1; i <= 5; ++i)
        ui.radiusSize->addItem(QIcon(QStringLiteral(":/morvaP/Resources/radiusSize%1.png").arg(i)), QString::number(i));
    ui.radiusSize->setCurrentIndex(2);
    // The narrow tool bar leaves the box little room beside its icon and arrow.
    textfitting::fitComboItems(ui.radiusSize);

    connect(ui.editSlider, &QSlider::valueChanged, ui.viewer, &Viewer::SetLayer);
    // Connected only after the box is filled and preset, so those index changes do not reach
    // setBrushRadius.
    connect(ui.radiusSize, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &morvaP::setBrushRadius);
    // The preset above sent no signal to this slot, so the radius is set by hand. Index 2, shown
    // as "3", gives (2 + 1) * 4 = 12. Keep this argument equal to the preset index.
    setBrushRadius(2);
    updateCommandStates();
}

void morvaP::setConnection()
{
    connect(ui.actionLoad_model_file, &QAction::triggered, this, &morvaP::LoadModelFile);
    connect(ui.actionLoad_GCode, &QAction::triggered, this, &morvaP::LoadPathfromGCode);
    connect(ui.actionSave_GCode, &QAction::triggered, this, &morvaP::SaveGCode);
    connect(ui.actionSlice, &QAction::triggered, this, &morvaP::Slice);
    connect(ui.actionDelete_All, &QAction::triggered, this, &morvaP::DeleteVolume_All);
    connect(ui.isometric, &QPushButton::clicked, ui.viewer, &Viewer::IsometricCamera);
    connect(ui.top, &QPushButton::clicked, ui.viewer, &Viewer::TopView);
    connect(ui.left, &QPushButton::clicked, ui.viewer, &Viewer::LeftView);
    connect(ui.right, &QPushButton::clicked, ui.viewer, &Viewer::RightView);
    connect(ui.front, &QPushButton::clicked, ui.viewer, &Viewer::FrontView);
    connect(ui.actionReload_All, &QAction::triggered, this, &morvaP::ReloadVolume_All);
    connect(ui.actionMachine_Setting, &QAction::triggered, this, &morvaP::ViewProfileSettingMachineDlg);
    connect(ui.actionStartEnd_Gcode, &QAction::triggered, this, &morvaP::ViewStartEndGcodeDlg);
    connect(ui.actionReset_Profile, &QAction::triggered, this, &morvaP::ResetProfile);
    connect(ui.actionImport_Profile, &QAction::triggered, this, &morvaP::ImportProfile);
    connect(ui.actionExport_Profile, &QAction::triggered, this, &morvaP::ExportProfile);
    connect(ui.actionMy_Printers, &QAction::triggered, this, &morvaP::showMyPrinters);
    connect(ui.actionAdd_My_Printer, &QAction::triggered, this, &morvaP::showAddNetPrinter);
    connect(ui.actionAdd_Local_Printer, &QAction::triggered, this, &morvaP::showAddUSBPrinter);
    connect(ui.actionAdd_IP_Address, &QAction::triggered, this, &morvaP::showFindIPPrinter);
    connect(ui.actionCheck_OpenGL_ver, &QAction::triggered, this, &morvaP::CheckOpenGLversion);
    connect(ui.actionProgram_Version, &QAction::triggered, this, &morvaP::ProgramVersion);
    connect(ui.actionThickness_Overhang, &QAction::triggered, this, &morvaP::ShowAnalysisDialog);
    connect(ui.actionOptimized_Direction, &QAction::triggered, this, &morvaP::ShowOptimizedDialog);
    connect(ui.actionShortcutInfo, &QAction::triggered, this, &morvaP::ShowShortcutInfoDialog);
    connect(ui.actionInformation, &QAction::triggered, this, &morvaP::ShowInformationDialog);
    connect(ui.loadIcon, &QPushButton::clicked, this, &morvaP::LoadModelFile);
    connect(ui.actionHome, &QAction::triggered, ui.viewer, &Viewer::IsometricCamera);
    connect(ui.actionPosition, &QAction::triggered, this, &morvaP::showMoveDialog);
    connect(ui.actionScale, &QAction::triggered, this, &morvaP::showScaleDialog);
    connect(ui.actionRotation, &QAction::triggered, this, &morvaP::showRotateDialog);
    // A menu entry does not check the mode's button, so these three slots check it first.
    // Otherwise beginModeSwitch would take the unchecked button for a click on the current mode
    // and stop there.
    connect(ui.actionNormal_Viewer, &QAction::triggered, this, &morvaP::setNormalViewerModeForAction);
    connect(ui.actionEdit_Support, &QAction::triggered, this, &morvaP::setEditViewerModeForAction);
    connect(ui.actionLayer_Viewer, &QAction::triggered, this, &morvaP::setLayerViewerModeForAction);
    connect(ui.actionPrint_2, &QAction::triggered, this, &morvaP::startPrint);
    connect(ui.actionWeb_Browser, &QAction::triggered, this, &morvaP::viewBrowser);
    connect(ui.move, &QPushButton::clicked, this, &morvaP::showMoveDialog);
    connect(ui.scale, &QPushButton::clicked, this, &morvaP::showScaleDialog);
    connect(ui.rotate, &QPushButton::clicked, this, &morvaP::showRotateDialog);
    // A checkable button flips before clicked is sent, so the slot sees the new state. Clicking
    // the current mode unchecks its button, and beginModeSwitch checks it again without redoing
    // the work.
    connect(ui.normalViewer, &QPushButton::clicked, this, &morvaP::setNormalViewerMode);
    connect(ui.editViewer, &QPushButton::clicked, this, &morvaP::setEditViewerMode);
    connect(ui.layerViewer, &QPushButton::clicked, this, &morvaP::setLayerViewerMode);
    connect(ui.print, &QPushButton::clicked, this, &morvaP::startPrint);
    // Starts in the normal mode with the layer and edit frames hidden. One button must be checked
    // from the outset, since beginModeSwitch returns to the checked one when the plate is empty.
    setViewerButton(ui.normalViewer);
    // setNum has int and double overloads, so the int one is named. Slots run in connection order,
    // so the number changes before the viewer's layer does.
    connect(ui.layerSlider, &QSlider::valueChanged, ui.CurLayerNo, QOverload<int>::of(&QLabel::setNum));
    connect(ui.layerSlider, &QSlider::valueChanged, ui.viewer, &Viewer::SetLayer);
    connect(ui.MoveLine, &QCheckBox::toggled, ui.viewer, &Viewer::setVisualMoveLine);
    connect(ui.actionUpdate, &QAction::triggered, this, &morvaP::chkVersion);
    connect(ui.actionOnline_FAQ, &QAction::triggered, this, &morvaP::faqOpen);
}
