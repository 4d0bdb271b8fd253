#pragma once
// Evaluates the six candidate print orientations of the selected model, shows
// each with its picture, bars of the three criteria and its rank, and applies
// the one the user selects.
#include "ui_OptimizedDialog.h"

#include <QDialog>
#include <QList>
#include <vector>

class AnalysisWindow;
class QCustomPlot;

class OptimizedDialog : public QDialog {
    Q_OBJECT
public:
    // window: the main window the evaluation runs in; without one the dialog
    // shows but evaluates and applies nothing.
    OptimizedDialog(QWidget* parent, AnalysisWindow* window, bool flag);

    Ui_OptimizedDialog ui;

    QList<QLabel*> rankLabels;
    QList<QFrame*> directionFrames;
    QList<QLabel*> thumbnailLabels;
    QList<QPushButton*> selectButtons;
    QList<QCustomPlot*> barCharts;

    std::vector<double> normalizedThinRegion, normalizedOverhang, normalizedSupport;
    std::vector<double> costThinRegion, costOverhang, costSupport;
    std::vector<double> evaluationIndices;

    void initPlot();
    void plotEindex();
    void initGroupBoxHighlight();
    void setGroupBoxHighlight();
    void setRank(std::vector<double> scores);
    void tempPrintValue();
    // T_k(i): criterion k's bar height of candidate i (0 A, 1 B, 2 C).
    double getNormalValuewithSTDEV(int candidate, int criterion) const;
    double getEvaluationIndex(int candidate) const;

public slots:
    void optimizedStart();
    void selectButtonSend();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void clearChart(QCustomPlot* chart);
    // Candidate k's frame, rank, picture and chart in the best one's colours or the plain ones.
    void styleCandidate(int k, bool highlighted);

    AnalysisWindow* m_window = nullptr;
    bool m_flag = true;
};
