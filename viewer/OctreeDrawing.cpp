/*
 * Draws octree nodes as wire boxes by shifting DrawBox to each node's centre.
 */
#include "viewer/OctreeDrawing.h"

#include "model/OctreeNode.h"
#include "viewer/DrawBox.h"

#include <GL/gl.h>

void drawOctreeNode(const OctreeNode& node)
{
    // Attributes and matrix are saved because line mode and the shift would otherwise carry over
    // into whatever is drawn next.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glTranslated(node.center.x, node.center.y, node.center.z);
    DrawBox(node.size.x, node.size.y, node.size.z);
    glPopMatrix();
    glPopAttrib();
}

void drawOctreeLeaves(const OctreeNode& root, bool onlyWithModels)
{
    for (const OctreeNode* leaf : root.leafNodes)
        if (!onlyWithModels || leaf->modelsWithFaces() > 0)
            drawOctreeNode(*leaf);
}
