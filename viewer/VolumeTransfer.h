#pragma once
// Carrying the display placement of models into their meshes, the plate's
// overlap test and the material-shell rebuild of a loaded model. No widgets:
// the window, the tests and the slicing benchmark share these.
#include <cstdint>
#include <functional>
#include <list>

class zoltVolume;
class zoltDataStorage;

// Rewrites the micrometre vertices and world points of `model` from its
// display instance (scale, then rotation, then position; millimetres times
// 1000 truncated toward zero). A model not resting on the plate is moved onto
// it by its true lowest micrometre z; the world points keep their heights.
// Returns that lowest z (0 when it already rested on the plate).
int64_t transferDisplayToMesh(zoltVolume& model);

// Every model, then the plate's change flags and bounds. Returns false when
// `stopped` answered true between two models: the meshes are then partly
// carried and must be carried again.
bool transferPlate(zoltDataStorage& plate, const std::function<bool()>& stopped = {});

// True when some finest cell (diagonal under 1 mm) of an octree over the
// models' world points holds triangles of two models. Meaningful right after
// a transfer; under two models no tree is built. A test that `stopped` ends
// answers false: the caller, who set the stop, must not keep the answer.
bool modelsOverlap(const std::list<zoltVolume>& models, const std::function<bool()>& stopped = {});

// A model of several material records becomes one shell per material: the
// same materials in the same order over contiguous face ranges, no vertex or
// neighbour shared across a material border. One material: unchanged.
// `keepGoing` is asked between materials with the share done (0 to 1); when
// it answers false the rebuild stops and `model` is left as it was.
bool rebuildMaterialShells(zoltVolume& model, const std::function<bool(double)>& keepGoing = {});
