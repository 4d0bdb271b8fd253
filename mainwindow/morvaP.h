#pragma once
// The main window: the program's one owner and context object. It keeps the
// profiles, the engine settings, the processor and the plate, and the state
// the viewer, the dialogs and the pipeline read. The class is split across
// files by concern (morvaP_*.cpp); the header keeps the same sections.
#include "ui_morvaP.h"

#include "dialogs/MultiplyTarget.h"
#include "dialogs/OutOfMemoryGuard.h"
#include "printers/PrintStartCheck.h"
#include "analysis/zoltPrintOptimum.h"
#include "analysis/zoltVolumeAnalysis.h"
#include "profiles/EngineSettings.h"
#include "settings_dialogs/ProfileActions.h"
#include "settings_dialogs/ProfileDialogHost.h"
#include "slicer/ProcessorWindow.h"
#include "slicer/ZOLTfffProcessor.h"
#include "slicer/zoltDataStorage.h"
#include "viewer/ViewerHost.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTranslator>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

class AnalysisOverlay;
class ProgressDialogSink;
class SlicingWorker;
class EndSignals;
class TemporaryGcodeOwner;
class FilamentQuery;
class PrinterQuestion;
class IconDialog;
class ModelMatchList;
class MyPrinters;
class PrinterModelSwitch;
class NetworkInterfaceSource;
class OptimizedDialog;
class VolumeAnalysisDialog;
class WindowAnalysisHost;
class PrinterData;
class PrinterInfo;
class ProfileSettingDlg;
class ProfileSettingEasymodeDlg;
class ProfileSettingMachineDlg;
class printControl;
class QAction;
class QDragEnterEvent;
class QDropEvent;
class QPushButton;
class QTime;
class VboVolume;
class ViewerToolView;
class zoltVolume;

class morvaP : public QMainWindow,
               public ProcessorWindow,
               public ProfileDialogHost,
               public SliceWarningHost,
               public EasyPresetHost,
               public PrinterModelHost,
               public MultiplyTarget,
               public ViewerHost,
               public ViewerCommands,
               public OutOfMemoryHandler {
    Q_OBJECT
public:
    explicit morvaP(QWidget* parent = nullptr);
    ~morvaP() override;

    // ---- Start-up
    // False when start-up found no printer model to work with; the window
    // has told the user and the program ends with exit code 1.
    bool isStartedUp() const { return m_startedUp; }
    // The SIGTERM, SIGINT or SIGHUP that ended the window, 0 while none came.
    // One that came before the program's event loop ran is told only here.
    int endSignal() const { return m_endSignal; }
    // The language the window starts in: the stored one, else the locale's.
    static QString startLanguage();
    // `lang`'s translation (English for a language without one) loaded into
    // `translator` and installed; false when neither is there.
    static bool installTranslation(QTranslator& translator, const QString& lang);
    // GL_VERSION of the viewer's context (made current first); empty without one.
    QString openGLVersion();

    // ---- Stored settings (organisation "Tarven", application "PLOVA Vorezov")
    QString getProps(const QString& key) const;
    void setProps(const QString& key, const QString& value) override;

    // ---- View mode: which of the three mode buttons is checked
    bool isNormalViewerMode() const override { return ui.normalViewer->isChecked(); }
    bool isEditViewerMode() const override { return ui.editViewer->isChecked(); }
    bool isLayerViewerMode() const override { return ui.layerViewer->isChecked(); }

    void setAllMenuEnabled(bool enabled);

    // ---- ProcessorWindow
    ProgressSink* progressSink() override;
    void showWarning(const QString& text) override;
    void updateLayerPaths(engine::GCodeExport& gcode) override;
    void clearLayerPaths() override;
    QString printerModelCode() const override { return m_printerModel; }
    int platformAdhesion() const override;
    void setGcodeModel(const QString& model) override { m_gcodePrinterModel = model; }
    void setGcodeMaterial(int material) override { m_gcodeMaterial = material; }
    void setGcodePrintTime(double seconds) override { m_gcodeEstimatedTime = seconds; }
    void setGcodeFilament(double millimetres) override { m_gcodeEstimatedFilament = millimetres; }
    void setGcodeMass(double grams) override { m_gcodeMass = grams; }
    // On the slicing thread: a slice's steps are where tests hold it.
    void stepReached(int step, const std::function<bool()>& stopped) override;

    // ---- ProfileDialogHost
    QWidget* hostWindow() override { return this; }
    EngineSettings& engineSettings() override { return m_settings; }
    QString temperatureUnit() const override { return m_temperatureUnit; }
    QString profileFolder() const override { return m_profileFolder; }
    bool plateHasModels() const override;
    bool hasSelectedModel() const override;
    int checkSelectedModelRange() override;
    bool sliceFoundThinParts() const override;
    bool sliceFoundOverhangs() const override;
    bool sliceRaftPathShort() const override;
    bool thinOverhangWarningSuppressed() const override { return m_thinOverhangWarningOff; }
    QString modelRoot() const override;
    QString modelSetting() const override { return m_model; }
    void setModelSetting(const QString& model) override { m_model = model; }
    void setPrinterModelCode(const QString& code) override { m_printerModel = code; }
    void setProfileFolder(const QString& folder) override { m_profileFolder = folder; }
    QString settingMode() const override { return m_settingMode; }
    QString easyPreset() const override { return m_easyPreset; }
    void setEasyPreset(const QString& name) override { m_easyPreset = name; }
    void setModeLabel(const QString& text) override;
    void setBedSize(int width, int depth, int height) override;
    void resetCamera() override;
    void redraw() override;

    // ---- ViewerHost: the plate, the processor and the two sliders
    zoltDataStorage& plate() override { return m_dataStorage; }
    ZOLTfffProcessor& processor() override { return m_processor; }
    QAbstractSlider* layerSlider() override { return ui.layerSlider; }
    QAbstractSlider* editSlider() override { return ui.editSlider; }

    // ---- Loading and placing models
    // Reads one model file under a progress dialog and puts its models on the
    // plate; false when the file was not read (nothing changed, nothing said).
    bool loadModelFile(const QString& path);
    // Opens a G-code file for the layer view in place of the models; false when it was not read.
    bool openGcodeFile(const QString& path);
    // The display placement of one model, or of every model, into its mesh.
    void update_VBO_to_Volume(int index);
    // With `stopped`, a stop ends them early: the plate is then partly
    // carried (false) and the overlap answer is false, to be thrown away.
    bool update_VBO_to_Volume_All(const std::function<bool()>& stopped = {});
    bool isVolumeOverlap(const std::function<bool()>& stopped = {});
    // What the meshes and the thumbnail are made from: every model's identity,
    // size and display transform. Empty while a model is marked changed.
    std::vector<double> plateStamp() const;
    // Everything the job file is made of: the plate and its placement, the
    // profiles with their start/end code and e-mail lines, the support edits
    // and the names in the header. (The picture's colour follows the view
    // mode, not the job.)
    QByteArray jobInputs();
    // Something the last slice was made of has changed since: saving and
    // printing slice again. False without a slice of the current plate to
    // compare with (an opened G-code file, a failed run).
    bool jobIsStale();

    // ---- Slicing and saving (morvaP_slicing.cpp)
    // Copies a file under the saving progress dialog, written whole or not at
    // all; true once the destination holds every byte.
    bool copyFileWithProgress(const char* source, const char* destination);
    static qint64 getFileSize(FILE* file);
    // Where a save of the current job starts.
    QString defaultGcodeSavePath() const;

    // Reset, import and export of the slicing profile, made on first use.
    ProfileActions& profileActions();

    // ---- Analysis and print orientation (morvaP_analysis.cpp)
    // True while the analysis window exists and is not hidden.
    bool isShownAnalysisDialog() const override;
    bool getOptimizeMode() const { return m_optimizeMode; }
    void setOptimizeMode(bool mode) { m_optimizeMode = mode; }
    // Closes an open analysis before a command frees or replaces models.
    void closeAnalysis();

    // ---- Memory that ran out in a step (morvaP_memory.cpp)
    // What the failed step left goes and the user is told which step it was.
    void outOfMemory(const QObject* receiver, QEvent::Type type, const FailedTask& failed) override;
    // Gives the room held back for failures up and says that memory ran out
    // in `task`, once the event under way and any step still running have
    // ended, what the step left undone first; a second failure of the same
    // task meanwhile adds no second message.
    void tellOutOfMemory(MemoryTask task, const QStringList& args = {});

    // ---- Printers
    // The printer settings dialog's model switch; a test may put its own in place (null: the dialog's).
    PrinterModelSwitch* printerModelSwitch();
    void setPrinterModelSwitch(PrinterModelSwitch* modelSwitch);

    // ---- What callers outside the window read of it
    // The current job as the window knows it.
    struct JobState {
        QString file;                  // the loaded model or opened G-code file; empty without one
        bool gcodeFile = false;        // an opened G-code file is the job
        bool summaryFromGcode = false; // the print summary shows the G-code file's own values
        QString gcodePrinterModel;     // the opened file's printer model; "NONE" without one
        float filamentMetres = 0.0f;   // filament the job needs
        QString slicedFile;            // the last slice's G-code file
        QString slicedBodyFile;        // its body, written before the head
        QString savedTo;               // where the last save went
    };
    JobState jobState() const
    {
        return {m_currentFilePath, m_gcodeMode,      m_summaryFromGcode, m_gcodePrinterModel,
                m_filamentNeeded,  m_tempGcodeFile, m_tempGcodeBodyFile, m_gcodeSavePath};
    }
    // Stages a job without loading, slicing or opening one (tests and
    // benchmarks); the G-code file's values come through the setGcode* calls.
    void stageJob(const JobState& job)
    {
        m_currentFilePath = job.file;
        m_gcodeMode = job.gcodeFile;
        m_summaryFromGcode = job.summaryFromGcode;
        m_gcodePrinterModel = job.gcodePrinterModel;
        m_filamentNeeded = job.filamentMetres;
        m_tempGcodeFile = job.slicedFile;
        m_tempGcodeBodyFile = job.slicedBodyFile;
    }
    QString language() const { return m_language; }
    // Filament left on the selected printer, in percent, as its last answer said.
    int printerFilamentRemains() const { return m_filamentRemains; }
    // The selected printer's record; null before the records are made.
    const PrinterData* selectedPrinter() const { return m_printerData; }
    // The analysis window while it is open (null once closed), the orientation window, and their results.
    QPointer<VolumeAnalysisDialog> analysisDialog() const { return m_volumeAnalysisDialog; }
    QPointer<OptimizedDialog> orientationDialog() const { return m_optimizedDialog; }
    const zoltVolumeAnalysis& volumeAnalysis() const { return m_volumeAnalysis; }
    const zoltPrintOptimum& printOptimum() const { return m_printOptimum; }
    // The running print job, if any.
    printControl* printJob() const;
    // The model list the printer searches share.
    std::shared_ptr<ModelMatchList> modelMatchList() const { return m_modelMatchList; }

    // ---- What tests put in place of the machine's parts (not owned)
    void setPrinterData(PrinterData* data) { m_printerData = data; }
    void setPrinterInfo(PrinterInfo* info) { m_printerInfo = info; }
    void setInterfaceSource(const NetworkInterfaceSource* source) { m_interfaceSource = source; }
    void setPrintJob(printControl* job);
    void setThinOverhangWarningSuppressed(bool suppressed) { m_thinOverhangWarningOff = suppressed; }
    // The plate made ready for a run, as the processor's stop watcher names its
    // looks: "carrying" the models into their meshes, then "overlap".
    static constexpr const char* kPlacingStage = "placing";

    // A printer question of the window is under way (the filament query or the page's port check).
    bool printerQuestionPending() const;
    // The preparing notice shows once the printer's checks before a print have
    // taken this long; they end by PrintStartCheck::deadlineMs, however silent it is.
    static constexpr int printCheckQuietMs = 250;

public slots:
    // ---- Settings, mode, unit, language
    void setSettingMode(QString mode);
    void changeSettingMode(QAction* action);
    QString getCurrentMode() const override;
    void setTemperatureUnit(QString unit);
    void changeTemperatureUnit(QAction* action);
    void langChanged(QAction* action);
    void checkClick();

    // ---- Help menu
    QString getCurrentVersion();
    void chkVersion();
    void faqOpen();
    void ShowShortcutInfoDialog();
    void ShowInformationDialog();
    void CheckOpenGLversion();
    void ProgramVersion();

    // ---- Models and G-code files
    void LoadModelFile();
    void LoadPathfromGCode();
    void SaveGCode();
    bool Slice() override;
    void SliceForPrint();
    void DeleteVolume_All() override;
    void ReloadVolume_All() override;
    void DeleteSelectedVolume() override;
    void SplitSelectedObject() override;
    void MergingSelectedObjects() override;
    void ShowMultiplyDialog() override;
    void ConvexHullRotateRun(VboVolume* volume) override;

    // ---- Profile actions
    void ViewProfileSettingDlg();
    void ViewProfileSettingEasymodeDlg();
    void ViewProfileSettingMachineDlg();
    void ViewStartEndGcodeDlg();
    void ResetProfile();
    void ImportProfile();
    void ExportProfile();
    // Import and export ask this chooser for their file (tests answer it);
    // null restores the standard file dialogs. Not owned.
    void setProfileFileChooser(ProfileFileChooser* chooser);

    // ---- Printers and printing (printer selection: morvaP_printers.cpp)
    void getDefaultPrinter();
    void getPrinterInfo(QString connectionType, QString ip, QString printerName, QString model);
    void setFilaRemains(QString rgb, int a);
    MyPrinters* showMyPrinters();
    void addMyPrinterComp(QString connectionType, QString printerName, QString ip, QString model);
    void showAddNetPrinter();
    void showAddUSBPrinter();
    void showFindIPPrinter();
    void viewBrowser();
    void startPrint();
    void setDialogExec(QString p_message, int p_type, bool p_OkVisible = true, bool p_cancelVisible = false,
                       bool p_yesVisible = false, bool p_noVisible = false, bool p_delay = false);

    // ---- Analysis and tool windows
    void ShowAnalysisDialog();
    void ShowOptimizedDialog();
    void DeleteAnalysisDialog();
    void showMoveDialog();
    void showScaleDialog();
    void showRotateDialog();

    // ---- View modes and support editing
    void setNormalViewerMode();
    void setEditViewerMode();
    void setLayerViewerMode();
    // The last slice's warnings, the window still closeable under them.
    void showSliceWarnings();
    void setNormalViewerModeForAction();
    void setEditViewerModeForAction();
    void setLayerViewerModeForAction();
    void setViewerButton(QPushButton* button);
    bool EditSupport() override;
    void setBrushRadius(int r_int);
    void showWarningAboutModel_Thin_Overhang(bool suppressed, int kind) override;
    void showWarningAboutModel_RaftPathLength() override;
    void DeleteAllSupports() override;
    void ResetAllSupports() override;

    // ---- Print summary
    void setPrintString() override;

    // ---- Model editing and tool windows (morvaP_editing.cpp)
    void DeleteVolume(int index);
    void MultiplySelectedObject(int num) override;
    void MultiplySelectedObject();
    void finishedDialog(int result);
    void saveAMF();

public:
    // The records a model splits into (none when it is one shell of one material).
    std::vector<zoltVolume> splitVolume(const zoltVolume* volume);
    // With two or more records, the first absorbs the others in order.
    void mergingVolumes(const std::vector<zoltVolume*>& volumes);
    void SplitAllBeforeSlicing();
    void MergingAllAfterSlicing();

    std::unique_ptr<IconDialog> MakeMoveDlg();
    std::unique_ptr<IconDialog> MakeRotateDlg();
    std::unique_ptr<IconDialog> MakeScaleDlg();
    QPoint getDlgPosition(QWidget* anchor, QWidget* dialog);
    // Deletes the held tool window: moving or resizing the window, a view-mode
    // change and the print start all close it this way.
    void closeToolDialog();
    // Every command's enabled state from the window's state; the only place that sets it.
    void updateCommandStates();
    IconDialog* toolDialog() const { return m_toolDialog.get(); }
    // Every command that removes or replaces model records passes here first,
    // so windows working on a record (the analysis) can close before it goes.
    void beforeModelListChange();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    // Hides the tool window while another program is active, shows it again with the window.
    void toolDialogActivationChange();

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The keyboard back to the plate's view as a dialog or a stage ends: the
    // Load or mode button clicked keeps it otherwise, and with no window
    // manager the X server leaves it on the root window.
    void keyboardToView();
    // The window's adapter for the analysis reads its state directly.
    friend class WindowAnalysisHost;

    // Undoes and tells what tellOutOfMemory() holds back, from the event loop, once no step runs.
    void tellOnceStepsEnd(MemoryTask task, const QStringList& args);
    // What the step that ran out left goes; the plate stays. Twice is as once.
    void undoFailedStep(MemoryTask task);
    // The plate has a model and the view a selection; otherwise the user is told.
    static bool checkSelection(morvaP* window);
    static WindowAnalysisHost* analysisHostOf(morvaP* window);
    // The support grid of the edit slider's layer into the edit view.
    static void rebuildEditPlane(morvaP& w);

    Ui_morvaPClass ui;

    // ---- Profiles, engine and plate
    // The profiles and the engine settings record converted from them.
    EngineSettings m_settings;
    ZOLTfffProcessor m_processor;
    zoltDataStorage m_dataStorage;

    // ---- Files of the current job
    QString m_currentFilePath;
    QString m_gcodeSavePath;
    float m_filamentNeeded = 0.0f;

    // ---- Profile dialogs (children of the window)
    ProfileSettingDlg* m_profileSettingDlg = nullptr;
    ProfileSettingEasymodeDlg* m_profileSettingEasymodeDlg = nullptr;
    ProfileSettingMachineDlg* m_profileSettingMachineDlg = nullptr;
    // Reset, import and export of the slicing profile and the opening of the
    // advanced dialog, made on first use over the advanced dialog.
    QtProfileFileChooser m_profileFileChooser;
    std::unique_ptr<ProfileActions> m_profileActions;

    // ---- Analysis and print orientation (morvaP_analysis.cpp)
    zoltVolumeAnalysis m_volumeAnalysis;
    QPointer<VolumeAnalysisDialog> m_volumeAnalysisDialog;
    zoltPrintOptimum m_printOptimum;
    QPointer<OptimizedDialog> m_optimizedDialog;
    // The window as the analysis sees it; a child object, so it outlives the members.
    WindowAnalysisHost* m_analysisHost = nullptr;
    std::shared_ptr<AnalysisOverlay> m_analysisOverlay;

    // ---- Language, mode, unit
    QString m_language;
    QString m_settingMode;
    QString m_easyPreset;
    QString m_temperatureUnit;
    // The settings store could not be written; said once, not on every change.
    bool m_settingsWriteFailed = false;

    // ---- Printer model and printing
    int m_filamentRemains = 0;
    QString m_profileFolder;
    QString m_printerModel;
    bool m_thinOverhangWarningOff = false;
    // One load, from its file chosen until its models are placed: input is
    // held off the plate and Escape cancels it (morvaP_loading.cpp). The event
    // loop turns meanwhile, and a file dropped then would be read or placed
    // among its models.
    class LoadRun;
    LoadRun* m_loadRun = nullptr;
    bool m_loadRunningTold = false; // the "a model is loading" message is up
    // A read or placing is at work (not a load's own message waiting for its answer).
    bool m_loadAtWork = false;
    // Says that a load runs, in place of the drop or Load the user asked for.
    void tellLoadRunning();
    // The load under way, if any, stops as by its Cancel.
    void stopLoad();

    // ---- Values of an opened G-code file
    QString m_gcodePrinterModel;
    int m_gcodeMaterial = 0;
    double m_gcodeEstimatedTime = 0.0;
    double m_gcodeEstimatedFilament = 0.0;
    double m_gcodeMass = 0.0;
    bool m_summaryFromGcode = false;

    // ---- Temporary G-code files
    QString m_tempGcodeFile;
    QString m_tempGcodeBodyFile;
    // Their names' start time and process number; its lock tells other
    // instances the files are in use.
    QString m_tempGcodeBase;
    std::unique_ptr<TemporaryGcodeOwner> m_tempGcodeOwner;
    // SIGTERM, SIGINT or SIGHUP end the window as a confirmed close would,
    // the temporary files removed; the signal's number once one came.
    EndSignals* m_endSignals = nullptr;
    int m_endSignal = 0;
    void endOnSignal(int signal);
    bool m_VolumeOverlapCheck = false;
    // The plate as the meshes and "Thumbnail.png" were last made from it: a
    // slice of the same plate makes neither again. Cleared by anything else
    // that writes the meshes.
    std::vector<double> m_transferredPlate;
    std::vector<double> m_thumbnailPlate;
    // jobInputs() of the last slice that ended well; empty after any other end.
    QByteArray m_slicedFrom;
    // A slice runs on its worker: the window's event loop runs meanwhile and
    // must not start another or change the plate under it.
    class SliceRunGuard;
    bool m_sliceRunning = false;
    bool m_slicePrintPending = false;
    SlicingWorker* m_sliceWorker = nullptr; // the run in progress, if any
    bool m_closeAfterSlice = false;         // closing was confirmed during a run

    // ---- Closing: the question is opened over whatever runs, which goes on
    // under it; Yes stops a stage under way and closes the window.
    bool m_quitAsked = false;     // the question is up
    bool m_sliceWarningsHeld = false; // a slice ended under the question: its warnings wait for No
    bool m_quitConfirmed = false; // Yes came
    void askToQuit();
    // Yes or an end signal: stages look here to stop between two steps.
    bool ending() const { return m_quitConfirmed || m_endSignal != 0; }

    // ---- Stored printer model, printers
    QString m_model;
    PrinterInfo* m_printerInfo = nullptr;   // the printers library fills these
    PrinterData* m_printerData = nullptr;
    QTranslator m_translator;
    bool m_optimizeMode = true;
    QPointer<printControl> m_printControl; // the running job, if any
    // The machine's interfaces for the printer checks; null: the system's (tests set a table).
    const NetworkInterfaceSource* m_interfaceSource = nullptr;
    bool m_gcodeMode = false;
    // Shared with the printer dialogs and their search workers, which may outlive the window.
    std::shared_ptr<ModelMatchList> m_modelMatchList;

    // ---- Tool windows and splitting
    std::unique_ptr<IconDialog> m_toolDialog;
    ViewerToolView* m_toolView = nullptr;
    // Where the window's frame stood and its size when the tool window was placed.
    QRect m_toolPlacedOver;
    // Records per model and each model's first record, from SplitAllBeforeSlicing.
    std::vector<int> m_splitCounts;
    std::vector<int> m_splitFirsts;

    // False, after telling the user, when a model lies outside the bed.
    bool modelsInsideBed();

    // ---- Start-up steps, in order
    void getInitValue();
    void setUI();
    void init();
    void setConnection();
    // The stored printer model, or the first model folder when it has none or its folder is gone.
    void chooseModel();
    // Model folders under the shipped "profile" folder, by name as the printer settings list them.
    QStringList modelFolders() const;
    void createLangMenu(QString lang);
    bool installTranslation(const QString& lang);
    // The settings button's dialog and the profile commands of a setting mode.
    void wireSettingMode(bool easy);

    // ---- Printer records: made and the default printer chosen at start; workers joined at the end
    void startPrinters();
    void stopPrinters();
    std::unique_ptr<PrinterModelSwitch> m_machineDialogSwitch;
    PrinterModelSwitch* m_printerModelSwitch = nullptr;
    // The records the window made (tests may point m_printerData elsewhere).
    PrinterData* m_ownPrinterData = nullptr;
    PrinterInfo* m_ownPrinterInfo = nullptr;
    // Makes a printer the selected one and shows its name; false without records.
    bool selectPrinter(const QString& connectionType, const QString& ip, const QString& printerName,
                       const QString& model);
    // The selected printer's filament list in the swatches, the material and the model colour.
    void showPrinterFilament();
    // Asks the selected printer for its filament beside the window; the panel
    // shows the placeholder until it answers.
    void askSelectedPrinter();
    // Ends the printer questions of the window; their answers are dropped.
    void stopPrinterQuestions();
    // The selected printer's filament query; stopped by another choice and when the window closes.
    std::unique_ptr<FilamentQuery> m_printerQuery;
    // The printer page command's port check.
    std::unique_ptr<PrinterQuestion> m_pageCheck;
    // Counts choices: a late answer for an earlier one is dropped.
    quint64 m_printerSelection = 0;

    // A printer search of one connection type ("Network" or "USB") in a dialog of its own.
    void showAddPrinterDialog(const QString& connectionType);

    // A tool button's second click: true when it closed the button's own window.
    bool closedOwnToolDialog(const QMetaObject& kind);
    // The tool window held and shown beside its button, in place of any other.
    void showToolDialog(std::unique_ptr<IconDialog> dialog, QWidget* anchor);
    // A move or resize event: the tool window closes when the window stands elsewhere or resized.
    void closeToolDialogIfWindowMoved();

    // A mode click's first steps: the tool window closes, a click on the mode
    // shown keeps it, an empty plate keeps the mode before (`previous`).
    // False when the click ends there.
    bool beginModeSwitch(QPushButton* button, QPushButton*& previous);

    // ---- Reading a model file on a reading thread under the progress dialog
    // (morvaP_loading.cpp): the window stays live and Cancel gives it back at
    // once. True with the file's models in `models`; false when they are not
    // to be placed (cancelled, or failed and said so).
    bool readModelFile(const QString& path, std::vector<zoltVolume>& models);

    // ---- Loading: the read models onto the plate, one by one, under the
    // progress dialog; false when the user cancelled, and then the plate
    // holds what it held before. One model; `turn` is told the share of its
    // rebuild done and answers false on a cancel (the model is not placed).
    bool placeLoadedModels(std::vector<zoltVolume>& models);
    bool placeLoadedModel(zoltVolume& model, const std::function<bool(double)>& turn);
    void leaveGcodeViewing();

    // ---- Printing (morvaP_printing.cpp)
    // Cancels the running job, ends its waits for the window and joins it.
    void endPrintJob();
    // Asks the printer its port, state, filament, material and model beside
    // the window, under the preparing notice; false when the user cancelled.
    bool askPrinterBeforePrint(const PrinterData& printer, PrintStartCheck::Answers* answers);

    // Out-of-memory messages waiting to be shown, one bit per MemoryTask.
    unsigned m_memoryMessagesPending = 0;
    // Memory ran out on the window's thread while a load or a slice ran its
    // own loop: the step stops and ends as one that ran out.
    bool m_stepRanOut = false;

    bool m_startedUp = true;
    std::shared_ptr<ProgressDialogSink> m_progressSink;
    // The analysis has turned the commands off (setAllMenuEnabled(false)).
    bool m_commandsHeld = false;
    // A sliced or opened job may be saved.
    bool m_jobSaveable = false;
    // Easy mode hides the profile file commands.
    bool m_easyCommands = false;
};

// Temporary G-code file names for a start at `time` ("HH_mm_ss_<pid>"): the
// process id keeps two instances started in one second apart.
QString temporaryGcodeBaseName(const QTime& time, qint64 pid);

// True when an OpenGL version string starts with "1" (too old to draw the view).
bool isOpenGLVersionTooOld(const QString& version);
// Shows the standard warning box over `window` when the version is too old.
bool warnWhenOpenGLTooOld(QWidget* window, const QString& version);
