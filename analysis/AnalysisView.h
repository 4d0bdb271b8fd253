#pragma once
// What the analysis and orientation evaluation need of the 3D view: its
// selection, turning and dropping the selected model, a picture of it, a
// repaint, and its OpenGL context for the analysis buffers. The window hands
// its view behind this; tests fake it without OpenGL.
#include <QImage>

class AnalysisView {
public:
    virtual ~AnalysisView() = default;

    // The view's selection, -1 for none.
    virtual int selectedVolumeIndex() const = 0;
    // Turns the selected model about a world axis through its position
    // (nothing for angle 0 or a zero axis), then drops it onto the plate.
    virtual void rotateSelected(double degree, double x, double y, double z) = 0;
    virtual void dropSelectedOnPlatform() = 0;
    virtual void repaintView() = 0;
    // The selected model alone, 250 x 250.
    virtual QImage thumbnailOfSelected() = 0;

    // The view's OpenGL context, current while analysis buffers are made or
    // freed outside the view's own drawing; false when there is none.
    virtual bool makeViewCurrent() { return false; }
    virtual void doneViewCurrent() {}
};
