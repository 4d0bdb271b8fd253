#pragma once
// Cuts one model into layers with parts under the window's current profiles,
// the same way for the analysis and the orientation evaluation.
class AnalysisHost;
class zoltVolume;

void cutModelIntoLayers(AnalysisHost& host, zoltVolume& model);
// Places the model's mesh as for slicing and makes its bounds the plate's;
// false when the model is not on the host's plate.
bool placeModelForCutting(AnalysisHost& host, zoltVolume& model);
