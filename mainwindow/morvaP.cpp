// Start-up, closing and the window's own event handling.
#include "mainwindow/morvaP.h"

#include "engine/ParallelTeam.h"
#include "viewer/PictureThread.h"
#include "job/SlicingWorker.h"
#include "mainwindow/EndSignals.h"
#include "mainwindow/ModelRead.h"
#include "mainwindow/TemporaryGcodeOwner.h"
#include "mainwindow/PrinterModelSwitch.h"

#include "dialogs/IconDialog.h"
#include "dialogs/MessagePresenter.h"
#include "mainwindow/morvaP_messages.h"
#include "dialogs/checkVersion.h"
#include "settings_dialogs/ProfileSettingDlg.h"
#include "settings_dialogs/ProfileSettingEasymodeDlg.h"
#include "settings_dialogs/ProfileSettingMachineDlg.h"
#include "model/ModelMatchList.h"
#include "printers/FilamentQuery.h"
#include "printers/printControl.h"
#include "profiles/PathFinder.h"
#include "viewer/Viewer.h"
#include "profiles/VersionInfo.h"
#include "resources/AppResources.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QMessageBox>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <utility>

namespace {
const char* const kMsgClose = QT_TRANSLATE_NOOP("morvaP", "MainMsgR");
const char* const kMsgNoPrinterModels = QT_TRANSLATE_NOOP("morvaP", "MainMsg_NoPrinterModels");
} // namespace

QString temporaryGcodeBaseName(const QTime& time, qint64 pid)
{
    // File names may not hold ":"; only the time text is changed, the folder stays as it is.
    return time.toString(QStringLiteral("HH:mm:ss")).replace(':', '_') + "_" + QString::number(pid);
}

bool isOpenGLVersionTooOld(const QString& version)
{
    return version.startsWith('1');
}

bool warnWhenOpenGLTooOld(QWidget* window, const QString& version)
{
    if (!isOpenGLVersionTooOld(version))
        return false;
    QMessageBox::warning(window, QObject::tr("Warning"), QObject::tr("MainMsg_OpenGL"), QMessageBox::Ok);
    return true;
}

morvaP::morvaP(QWidget* parent) : QMainWindow(parent, Qt::WindowFlags())
{
    initAppResources();
    getInitValue();
    setUI();
    if (m_startedUp)
        init();
    setConnection();
    GuardedApplication::outOfMemoryHandler = this;
}

morvaP::~morvaP()
{
    if (GuardedApplication::outOfMemoryHandler == this)
        GuardedApplication::outOfMemoryHandler = nullptr;
    endPrintJob();
    stopPrinters();
    // The recent profile may not be writable (a file where its folder belongs, a
    // full disk): say so and still remove the temporary G-code file.
    if (m_startedUp && !m_model.isEmpty()) {
        QString failed;
        try {
            const QString path = PathFinder::GetReceneSettingFileName(m_model);
            if (!m_settings.editSliceProfile().SaveSliceProfile(QFile::encodeName(path).constData())) {
                std::fprintf(stderr, "cannot save the recent profile %s\n", path.toLocal8Bit().constData());
                failed = path;
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cannot save the recent profile: %s\n", e.what());
            // The model's folder could not be made: that is where it would have gone.
            failed = PathFinder::FilePathInApplictionDataLocationDirectory(m_model);
        }
        if (!failed.isEmpty())
            showMessage(this, "morvaP", morvaP_messages::kMsgWriteFailed, MsgError, BtnOk, {failed});
    }
    if (!m_tempGcodeFile.isEmpty())
        QFile::remove(m_tempGcodeFile);
}

void morvaP::getInitValue()
{
    const QString dataFolder = PathFinder::FilePathInApplictionDataLocationDirectory(QString());
    m_tempGcodeBase = temporaryGcodeBaseName(QTime::currentTime(), QCoreApplication::applicationPid());
    m_tempGcodeFile = dataFolder + m_tempGcodeBase + ".tempGcod";
    m_tempGcodeBodyFile = dataFolder + m_tempGcodeBase + ".tempGcod2";

    const bool firstLanguage = getProps(QStringLiteral("lang")).isEmpty();
    m_language = startLanguage();
    // Before anything below can show a message: the user reads it in the
    // language (English for one without a translation), never as its id.
    installTranslation(m_language);
    if (firstLanguage)
        setProps(QStringLiteral("lang"), m_language);

    chooseModel();

    m_settingMode = getProps(QStringLiteral("mode"));
    if (m_settingMode.isEmpty()) {
        m_settingMode = QStringLiteral("easy");
        setProps(QStringLiteral("mode"), m_settingMode);
    }
    m_easyPreset = QStringLiteral("normal");
    m_temperatureUnit = getProps(QStringLiteral("temperatureUnit"));
    if (m_temperatureUnit.isEmpty()) {
        m_temperatureUnit = QStringLiteral("C");
        setProps(QStringLiteral("temperatureUnit"), m_temperatureUnit);
    }
}

void morvaP::chooseModel()
{
    const QStringList folders = modelFolders();
    m_model = getProps(QStringLiteral("model"));
    // A stored model whose folder has gone would leave no printer at all: start
    // as on a first run instead.
    if (!m_model.isEmpty() && folders.contains(m_model))
        return;
    if (folders.isEmpty()) {
        m_model.clear();
        m_startedUp = false;
        showMessage(this, "morvaP", kMsgNoPrinterModels, MsgError, BtnOk);
        return;
    }
    m_model = folders.first();
    setProps(QStringLiteral("model"), m_model);
}

QStringList morvaP::modelFolders() const
{
    return QDir(modelRoot() + "/").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

QString morvaP::modelRoot() const
{
    return PathFinder::PathInApplicationOwnDirectory(QStringLiteral("profile"));
}

QString morvaP::startLanguage()
{
    const QString stored = QSettings(QStringLiteral("Tarven"), QStringLiteral("PLOVA Vorezov"))
                               .value(QStringLiteral("lang"))
                               .toString();
    if (!stored.isEmpty())
        return stored;
    const QString locale = QLocale::system().name();
    const int cut = locale.lastIndexOf('_');
    return cut < 0 ? QString() : locale.left(cut);
}

bool morvaP::installTranslation(QTranslator& translator, const QString& lang)
{
    const QString folder = PathFinder::PathInApplicationOwnDirectory(QStringLiteral("languages"));
    if (translator.load(QStringLiteral("morvap_%1.qm").arg(lang), folder)
        || translator.load(QStringLiteral("morvap_en.qm"), folder)) {
        QCoreApplication::installTranslator(&translator);
        return true;
    }
    return false;
}

bool morvaP::installTranslation(const QString& lang)
{
    return installTranslation(m_translator, lang);
}

void morvaP::init()
{
    // Made while memory is plentiful: the runtime cannot start the parallel
    // work's threads when it runs short, and ends the program instead.
    engine::makeParallelTeam();
    engine::keepPoolThreads();
    SlicingWorker::thread();
    PictureThread::thread();
    ModelRead::prepareThreads();
    m_processor.storage = &m_dataStorage;
    m_processor.window = this;

    m_thinOverhangWarningOff = true;
    m_optimizeMode = true;
    m_gcodePrinterModel = QStringLiteral("NONE");

    try {
        PathFinder::CreateApplicationLocationDirectory();
    } catch (const std::exception& e) {
        // Later writes report where they fail.
        std::fprintf(stderr, "%s\n", e.what());
    }
    {
        // Owned before anything is written under the names; what runs killed
        // left goes.
        const QString dataFolder = PathFinder::FilePathInApplictionDataLocationDirectory(QString());
        m_tempGcodeOwner = std::make_unique<TemporaryGcodeOwner>(dataFolder, m_tempGcodeBase);
        TemporaryGcodeOwner::removeLeftovers(dataFolder, m_tempGcodeBase);
    }
    m_endSignals = new EndSignals(this);
    connect(m_endSignals, &EndSignals::arrived, this, &morvaP::endOnSignal);
    m_profileFolder = PathFinder::PathInApplicationOwnDirectory(QStringLiteral("profile")) + "/" + m_model + "/";

    m_profileSettingDlg = new ProfileSettingDlg(*this, *this, Qt::WindowFlags());
    m_profileSettingEasymodeDlg = new ProfileSettingEasymodeDlg(*this, *this, *this, Qt::WindowFlags());
    m_profileSettingMachineDlg = new ProfileSettingMachineDlg(*this, *this, *this, *this, Qt::WindowFlags());

    m_modelMatchList = std::make_shared<ModelMatchList>();
    m_processor.setConfig(&m_settings.record());
    m_modelMatchList->setMatchList();

    new checkVersion(this, VersionInfo().getVersion(), false, this);

    const MachineProfile& machine = m_settings.machineProfile();
    setBedSize(machine.machine_width.value, machine.machine_depth.value, machine.machine_height.value);
    ui.viewer->creatContextMenu();

    startPrinters();

    setSettingMode(m_settingMode);
    setTemperatureUnit(m_temperatureUnit);
    createLangMenu(m_language);
}

void morvaP::setModeLabel(const QString& text)
{
    ui.printingMode->setText(text);
}

void morvaP::setBedSize(int width, int depth, int height)
{
    ui.viewer->setBedSize(width, depth, height);
}

void morvaP::resetCamera()
{
    ui.viewer->ResetCamera();
}

void morvaP::redraw()
{
    ui.viewer->update();
}

QString morvaP::openGLVersion()
{
    ui.viewer->makeCurrent(Viewer::Pass::NoDrawing);
    QString version;
    if (QOpenGLContext* context = QOpenGLContext::currentContext()) {
        const GLubyte* text = context->functions()->glGetString(GL_VERSION);
        if (text)
            version = QString::fromLatin1(reinterpret_cast<const char*>(text));
    }
    return version;
}

void morvaP::closeEvent(QCloseEvent* e)
{
    e->ignore();
    // Asked once: a close confirmed during a run comes back when the run has ended.
    if (!m_quitConfirmed) {
        askToQuit();
        if (!m_quitConfirmed)
            return;
    }
    // A load stops as its Cancel stops it, between two steps.
    stopLoad();
    if (m_sliceRunning) {
        // The run is stopped and the window closes once it has ended.
        m_closeAfterSlice = true;
        if (m_sliceWorker)
            m_sliceWorker->cancel();
        return;
    }
    // Nothing is left to show a printer's answer in.
    stopPrinterQuestions();
    e->accept();
}

void morvaP::askToQuit()
{
    // Once: more requests while the question is up add nothing.
    if (m_quitAsked)
        return;
    m_quitAsked = true;
    // Opened without a loop of its own: a stage under way goes on under the
    // question, and ends as it would without it; the answer comes later.
    const auto asking = std::make_shared<bool>(true);
    openMessage(this, "morvaP", kMsgClose, MsgQuestion, BtnYes | BtnNo, {},
                [this, asking](const MessageAnswer& answer) {
                    m_quitAsked = false;
                    const bool warningsHeld = std::exchange(m_sliceWarningsHeld, false);
                    if (!answer.yes) {
                        if (warningsHeld)
                            QTimer::singleShot(0, this, [this] { showSliceWarnings(); });
                        return;
                    }
                    m_quitConfirmed = true;
                    if (!*asking)
                        close();
                });
    *asking = false;
}

void morvaP::endOnSignal(int signal)
{
    if (m_endSignal == 0)
        std::fprintf(stderr, "PLOVA Vorezov: ending on signal %d\n", signal);
    m_endSignal = signal;
    if (m_sliceRunning) {
        // The run still writes the files: it is stopped, and once it has
        // ended Slice() comes back here.
        m_closeAfterSlice = true;
        if (m_sliceWorker)
            m_sliceWorker->cancel();
        return;
    }
    QFile::remove(m_tempGcodeBodyFile);
    QFile::remove(m_tempGcodeFile);
    stopPrinterQuestions();
    // Every event loop returns, a modal one's too, and so does the
    // program's; the window is then destroyed as after a close.
    QCoreApplication::exit(128 + signal);
}

bool morvaP::event(QEvent* e)
{
    if (e->type() == QEvent::ActivationChange)
        toolDialogActivationChange();
    return QMainWindow::event(e);
}

void morvaP::keyboardToView()
{
    // A box or a stage's dialog still up keeps the keyboard; the view has it next.
    const QWidget* modal = QApplication::activeModalWidget();
    if (isVisible() && (!modal || modal == this))
        activateWindow();
    ui.viewer->setFocus(Qt::OtherFocusReason);
}

void morvaP::mousePressEvent(QMouseEvent* e)
{
    if (!ui.viewer->isFocusIn())
        return;
    const QPoint global = mapToGlobal(e->pos());
    ui.viewer->updateViewerState(ui.viewer->mapFromGlobal(global));
    ui.viewer->setFocusIn(false);
    ui.viewer->update();
}

void morvaP::setAllMenuEnabled(bool enabled)
{
    // Off while the analysis runs; nothing else turns a command back on meanwhile.
    m_commandsHeld = !enabled;
    updateCommandStates();
}

void morvaP::showWarning(const QString& text)
{
    showMessageText(this, text, MsgAlert, BtnOk);
}

int morvaP::platformAdhesion() const
{
    return m_settings.sliceProfile().platform_adhesion.value;
}

printControl* morvaP::printJob() const
{
    return m_printControl;
}

void morvaP::setPrintJob(printControl* job)
{
    m_printControl = job;
}
