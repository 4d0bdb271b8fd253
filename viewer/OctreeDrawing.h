#pragma once
// Debug drawing of an overlap octree: each leaf box as wire lines. Needs a
// current OpenGL context.
class OctreeNode;

void drawOctreeNode(const OctreeNode& node);
// Every leaf of the tree under root, or only those holding some model's triangles.
void drawOctreeLeaves(const OctreeNode& root, bool onlyWithModels);
