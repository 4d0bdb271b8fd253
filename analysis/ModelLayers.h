#pragma once
// Cuts one model into layers with parts under the window's current profiles,
// the same way for the analysis and the orientation evaluation.
class AnalysisHost;
class zoltVolume;

void cutModelIntoLayers(AnalysisHost& host, zoltVolume& model);
