#pragma once
// Immediate-mode box, centred on the origin; the caller sets position,
// polygon mode and colour first. Needs a current OpenGL context.
void DrawBox(double x, double y, double z);
