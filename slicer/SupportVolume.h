#pragma once
// Support estimate of one model in its current orientation, for ranking
// print orientations.
class SupportStorage;
class zoltVolume;

// Builds the model's own grid into storage (no enabled bits, origin at the
// model's corner) and returns one hundred times the support volume in cubic
// millimetres. Adds the overhanging surface, in cell areas, to overhang.
double calSupportVol(SupportStorage& storage, zoltVolume* model, int angle, bool everywhere, int xyDistance,
                     int zDistance, double& overhang);
