#pragma once
// Lay-flat on plain types: the window and the tests call it without
// compiling CGAL, which stays in StaticChull.cpp.
class VboVolume;
class zoltVolume;

// The turn that puts the best facet of the model's convex hull at the bottom.
// direction: the world's up in the model's own frame (3 values); result:
// {angle in degrees, axis x, y, z} in the model's own frame. False, and
// result a zero turn, when the hull has no facet to stand on (under four
// points or all of them in one plane).
bool layFlatTurn(zoltVolume* model, float* direction, float* result);

// The lay-flat command on one display instance: turns it onto the chosen
// facet and lowers it onto the plate. False when nothing was turned.
bool layFlat(VboVolume& target, zoltVolume* model);
