/*
 * Runs the orientation evaluation on the selected model and shows the outcome for each candidate.
 * optimizedStart takes three cost lists from the optimum object, normalises them through the
 * ranking functions, combines them into one score each, then draws the bars, sets the ranks and
 * highlights the best. An index k means the same candidate in the widget lists, the cost lists and
 * the number that selectButtonSend passes on, so their orders must agree. The normalised lists
 * have to be filled before scores or bars are worked out, and setRank has to run before
 * setGroupBoxHighlight, which reads the rank it stores.
 */
#include "analysis/OptimizedDialog.h"

#include "analysis/AnalysisHost.h"
#include "analysis/AnalysisView.h"
#include "analysis/AnalysisWindow.h"
#include "analysis/OrientationRanking.h"
#include "analysis/zoltPrintOptimum.h"
#include "analysis/zoltVolumeAnalysis.h"
#include "dialogs/DialogFrame.h"
#include "dialogs/OutOfMemoryGuard.h"
#include "profiles/EngineSettings.h"
#include "slicer/zoltDataStorage.h"

#include <QIcon>
#include <QPixmap>
#include <QShowEvent>
#include <cstdio>
#include <qcustomplot.h>

namespace {
// Chart backgrounds for plain and best candidates. styleCandidate repeats both colours as style
// sheet text for the frames, so a change here needs the same change there.
const QColor grey(200, 200, 200);
const QColor best(21, 44, 67);
} // namespace

OptimizedDialog::OptimizedDialog(QWidget* parent, AnalysisWindow* window, bool flag)
    : QDialog(parent)
    , m_window(window)
    , m_flag(flag)
{
    ui.setupUi(this);
    // Placed by its own show handler (30 px right of the window's centre);
    // dragged by its body with the 500 px guard.
    DialogFrameOptions frame = DialogFrameOptions::dialogFrame();
    frame.centre = false;
    DialogFrame::install(this, frame);
    setWindowIcon(QIcon());
    ui.profileSetting->setIcon(QIcon(":/morvaP/Resources/adjust_no_txt.png"));

    // One zero per candidate lets the getters run before any evaluation. The size of
    // evaluationIndices set here also decides how many scores optimizedStart computes and ranks.
    const size_t candidates = m_window ? m_window->printOptimum().rotationAxes.size() : 6;
    for (std::vector<double>* list : {&normalizedThinRegion, &normalizedOverhang, &normalizedSupport, &costThinRegion,
                                      &costOverhang, &costSupport, &evaluationIndices})
        list->assign(candidates, 0.0);

    connect(ui.pushButton_startOptimize, &QPushButton::clicked, this, &OptimizedDialog::optimizedStart);
    QWidget* charts[6] = {ui.widget_chart_bar_0, ui.widget_chart_bar_1, ui.widget_chart_bar_2,
                          ui.widget_chart_bar_3, ui.widget_chart_bar_4, ui.widget_chart_bar_5};
    rankLabels = {ui.label_eindex_0, ui.label_eindex_1, ui.label_eindex_2,
                  ui.label_eindex_3, ui.label_eindex_4, ui.label_eindex_5};
    directionFrames = {ui.direction_0, ui.direction_1, ui.direction_2,
                       ui.direction_3, ui.direction_4, ui.direction_5};
    thumbnailLabels = {ui.thumbnailImage_0, ui.thumbnailImage_1, ui.thumbnailImage_2,
                       ui.thumbnailImage_3, ui.thumbnailImage_4, ui.thumbnailImage_5};
    selectButtons = {ui.pushButton_select_0, ui.pushButton_select_1, ui.pushButton_select_2,
                     ui.pushButton_select_3, ui.pushButton_select_4, ui.pushButton_select_5};
    for (QPushButton* button : selectButtons)
        connect(button, &QPushButton::clicked, this, &OptimizedDialog::selectButtonSend);
    // The form only has empty placeholder widgets. Each chart becomes the child of one, which then
    // owns and deletes it.
    for (QWidget* area : charts) {
        QCustomPlot* chart = new QCustomPlot();
        chart->setFixedSize(65, 200);
        chart->setBaseSize(65, 200);
        chart->setParent(area);
        barCharts.append(chart);
    }
    // There is nothing to apply until an evaluation has succeeded; optimizedStart shows the
    // buttons again at its end.
    for (QPushButton* button : selectButtons)
        button->hide();
    initPlot();

    if (!m_window)
        return;
    // The mode is read once, so the button keeps opening the same settings dialog for as long as
    // this dialog lives.
    const QString mode = window->settingMode();
    if (mode == "easy")
        connect(ui.profileSetting, &QPushButton::clicked, this, [window] { window->ViewProfileSettingEasymodeDlg(); });
    else
        connect(ui.profileSetting, &QPushButton::clicked, this, [window] { window->ViewProfileSettingDlg(); });
}

void OptimizedDialog::showEvent(QShowEvent* event)
{
    QWidget* window = parentWidget();
    if (!window) {
        QDialog::showEvent(event);
        return;
    }
    // Centres on the parent, then shifts right by 30: with a parent at x 100, 1000 wide, and a
    // dialog 400 wide, x is 100 + 500 - 200 + 30 = 430.
    const QPoint at = window->pos();
    move(at.x() + window->width() / 2 - width() / 2 + 30, at.y() + window->height() / 2 - height() / 2);
    event->accept();
}

// Empties a chart and rebuilds its axes: ticks 1 to 3 are labelled A to C, and the range 0 to 4
// leaves room beside the outer bars. The y range and the replot are left to the caller, as
// initPlot and plotEindex use different heights.
void OptimizedDialog::clearChart(QCustomPlot* chart)
{
    chart->clearGraphs();
    chart->clearItems();
    chart->clearPlottables();
    chart->clearFocus();
    chart->clearMask();
    QSharedPointer<QCPAxisTickerText> ticker(new QCPAxisTickerText);
    ticker->addTick(1, "A");
    ticker->addTick(2, "B");
    ticker->addTick(3, "C");
    chart->xAxis->setTicker(ticker);
    chart->xAxis->setTickLabelRotation(0);
    chart->xAxis->setSubTicks(false);
    chart->xAxis->setTickLength(0, 1);
    chart->xAxis->grid()->setVisible(false);
    chart->xAxis->setRange(0, 4);
    chart->yAxis->setVisible(false);
}

void OptimizedDialog::initPlot()
{
    for (QCustomPlot* chart : barCharts) {
        clearChart(chart);
        chart->yAxis->setRange(0, 1);
        chart->setBackground(QBrush(grey));
        chart->replot();
    }
}

double OptimizedDialog::getNormalValuewithSTDEV(int candidate, int criterion) const
{
    const std::vector<double>& n =
        criterion == 0 ? normalizedThinRegion : criterion == 1 ? normalizedOverhang : normalizedSupport;
    if (candidate < 0 || candidate >= int(n.size()))
        return 0.0;
    return n[size_t(candidate)] * ranking::getStandardDeviation(n);
}

double OptimizedDialog::getEvaluationIndex(int candidate) const
{
    return (getNormalValuewithSTDEV(candidate, 0) + getNormalValuewithSTDEV(candidate, 1)
            + getNormalValuewithSTDEV(candidate, 2))
        / 3.0;
}

void OptimizedDialog::plotEindex()
{
    const QColor fills[3] = {QColor(181, 85, 82), QColor(222, 174, 66), QColor(132, 134, 189)};
    for (int k = 0; k < barCharts.size(); ++k) {
        QCustomPlot* chart = barCharts[k];
        clearChart(chart);
        // Normalised values lie between 0.1 and 1.1, so their deviation is at most 0.5 and a bar
        // at most 0.55 high, which fits below 0.7. The fixed range keeps the charts comparable
        // with each other.
        chart->yAxis->setRange(0, 0.7);
        QVector<double> keys, values;
        for (int c = 0; c < 3; ++c) {
            QCPBars* bars = new QCPBars(chart->xAxis, chart->yAxis);
            QPen pen(QColor(80, 80, 80));
            pen.setWidthF(0.5);
            bars->setPen(pen);
            bars->setWidth(1);
            bars->setBrush(fills[c]);
            keys.append(c + 1);
            // Each criterion is its own plottable because a QCPBars has one brush. The keys grow
            // with each round and earlier ones get 0: the third set has keys 1, 2, 3 and values 0,
            // 0, C, so only its own bar has any height.
            values.resize(keys.size());
            for (int i = 0; i < values.size(); ++i)
                values[i] = i == c ? getNormalValuewithSTDEV(k, c) : 0.0;
            bars->setData(keys, values);
        }
        chart->replot();
    }
}

void OptimizedDialog::initGroupBoxHighlight()
{
    for (int k = 0; k < directionFrames.size(); ++k)
        styleCandidate(k, false);
}

// Goes by the rank property rather than the label text, which is translated. Candidates tied for
// rank 1 are all highlighted.
void OptimizedDialog::setGroupBoxHighlight()
{
    for (int k = 0; k < directionFrames.size(); ++k)
        styleCandidate(k, rankLabels[k]->property("rank").toInt() == 1);
}

void OptimizedDialog::styleCandidate(int k, bool highlighted)
{
    const QColor text = highlighted ? Qt::white : Qt::black;
    directionFrames[k]->setStyleSheet(highlighted ? "background-color: rgb(21, 44, 67);"
                                                  : "background-color: rgb(200, 200, 200);");
    rankLabels[k]->setStyleSheet(highlighted ? "QLabel {color : #ffffff;}" : "QLabel {color : #000000;}");
    thumbnailLabels[k]->setStyleSheet("background-color: rgb(224,224,224);");
    QCustomPlot* chart = barCharts[k];
    chart->setBackground(QBrush(highlighted ? best : grey));
    chart->xAxis->setTickLabelColor(text);
    chart->xAxis->setTickPen(QPen(text));
    chart->xAxis->setBasePen(QPen(text));
    // QCustomPlot paints from a buffer, so the new colours show only after a replot.
    chart->replot();
}

// Writes the rank as text for the user and as a property for setGroupBoxHighlight. Surplus scores
// without a label are skipped.
void OptimizedDialog::setRank(std::vector<double> scores)
{
    const std::vector<int> ranks = ranking::ranks(scores);
    for (size_t j = 0; j < ranks.size() && int(j) < rankLabels.size(); ++j) {
        rankLabels[int(j)]->setText(tr("Rank") + " " + QString::number(ranks[j]));
        rankLabels[int(j)]->setProperty("rank", ranks[j]);
    }
}

void OptimizedDialog::tempPrintValue()
{
    if (!m_window)
        return;
    const zoltPrintOptimum& o = m_window->printOptimum();
    const char* slashes = "////////////////////////////////////////////////////////\n";
    for (size_t i = 0; i < o.cost_thicknessRigionLength.size(); ++i)
        std::printf("cost_thicknessRigionLength[%d] : %.4f\n", int(i), o.cost_thicknessRigionLength[i]);
    std::printf("%s", slashes);
    for (size_t i = 0; i < o.cost_overhangLength.size(); ++i)
        std::printf("cost_overhangLength[%d] : %.4f\n", int(i), o.cost_overhangLength[i]);
    std::printf("%s", slashes);
    for (size_t i = 0; i < o.cost_supportFilamentLength.size(); ++i)
        std::printf("cost_supportFilamentLength[%d] : %.4f\n", int(i), o.cost_supportFilamentLength[i]);
    std::printf("%s", slashes);
    std::fflush(stdout);
}

void OptimizedDialog::optimizedStart()
{
    if (!m_window || m_window->analysisHost().plate().volumes.empty())
        return;
    AnalysisHost& host = m_window->analysisHost();
    AnalysisView& view = m_window->analysisView();
    zoltPrintOptimum& optimum = m_window->printOptimum();
    const double supportAngle = host.engineSettings().sliceProfile().support_angle.value;
    // The window hears of memory running out here, and closes the dialog.
    const MemoryTaskScope analysis(MemoryTask::Analysis);
    // A false result leaves the pictures, bars, ranks and buttons as they were before this run.
    const bool optimized = optimum.optimize(&host, &view, view.selectedVolumeIndex(), supportAngle);
    if (!optimized)
        return;
    for (int k = 0; k < thumbnailLabels.size() && k < int(optimum.thumbnailImages.size()); ++k) {
        QLabel* label = thumbnailLabels[k];
        label->setPixmap(QPixmap::fromImage(optimum.thumbnailImages[size_t(k)])
                             .scaled(label->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    costThinRegion = optimum.cost_thicknessRigionLength;
    costOverhang = optimum.cost_overhangLength;
    costSupport = optimum.cost_supportFilamentLength;
    // Inverted, so that the cheapest candidate gets the largest value and a high score means a
    // good orientation.
    normalizedThinRegion = ranking::calLinearNormalizationInverse(costThinRegion);
    normalizedOverhang = ranking::calLinearNormalizationInverse(costOverhang);
    normalizedSupport = ranking::calLinearNormalizationInverse(costSupport);
    for (size_t i = 0; i < evaluationIndices.size(); ++i)
        evaluationIndices[i] = getEvaluationIndex(int(i));
    tempPrintValue();
    plotEindex();
    for (QPushButton* button : selectButtons)
        button->show();
    setRank(evaluationIndices);
    setGroupBoxHighlight();
}

void OptimizedDialog::selectButtonSend()
{
    if (!m_window || m_window->analysisHost().plate().volumes.empty())
        return;
    // The loop tests the first five buttons only; the sixth matches none of them and keeps the
    // preset 5.
    int candidate = 5;
    for (int k = 0; k < 5; ++k)
        if (sender() == selectButtons[k])
            candidate = k;
    AnalysisView& view = m_window->analysisView();
    m_window->volumeAnalysis().rotateModelSelected(&m_window->analysisHost(), &view, view.selectedVolumeIndex(),
                                                   candidate);
    close();
}
