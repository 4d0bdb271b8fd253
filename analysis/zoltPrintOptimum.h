#pragma once
// Evaluates the six candidate print orientations of one plate model: support
// volume, overhanging surface and thin-region area per candidate, and a
// picture of each. The model ends in the orientation it had.
#include "engine/Geometry.h"

#include <QImage>
#include <vector>

class AnalysisHost;
class AnalysisView;
class zoltVolume;

class zoltPrintOptimum {
public:
    zoltPrintOptimum();

    // False, with nothing shown or changed, without a window or view or for
    // an index outside the plate; false after a cancel.
    bool optimize(AnalysisHost* window, AnalysisView* view, int modelIndex, double supportAngle);

    void setMainWindow(AnalysisHost* window) { m_window = window; }
    void setVolume(zoltVolume* model) { m_volume = model; }
    void clear()
    {
        m_window = nullptr;
        m_volume = nullptr;
    }

    void orienting();
    void slicing();
    double calcThickness();

    std::vector<double> rotationAngles;
    std::vector<FPoint3> rotationAxes;
    std::vector<double> cost_supportFilamentLength; // criterion C
    std::vector<double> cost_overhangLength;        // criterion B
    std::vector<double> cost_thicknessRigionLength; // criterion A
    std::vector<QImage> thumbnailImages;

private:

    AnalysisHost* m_window = nullptr;
    zoltVolume* m_volume = nullptr;
};
