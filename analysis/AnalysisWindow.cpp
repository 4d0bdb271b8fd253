/*
 * Finds the analysis window for a dialog's parent: the parent itself, else its first direct child
 * implementing it, else null.
 */
#include "analysis/AnalysisWindow.h"

#include <QWidget>

AnalysisWindow* AnalysisWindow::of(QWidget* parent)
{
    if (!parent)
        return nullptr;
    if (AnalysisWindow* window = dynamic_cast<AnalysisWindow*>(parent))
        return window;
    for (QObject* child : parent->children())
        if (AnalysisWindow* window = dynamic_cast<AnalysisWindow*>(child))
            return window;
    return nullptr;
}
