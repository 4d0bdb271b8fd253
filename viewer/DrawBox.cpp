/*
 * Sends six quads, each with one outward normal and its corners counter-clockwise seen from
 * outside. That is the front side under OpenGL's default winding, so a reordered corner would turn
 * the face for culling and two-sided lighting.
 */
#include "viewer/DrawBox.h"

#include <GL/gl.h>

void DrawBox(double x, double y, double z)
{
    // Half sizes reach both ways: a 10 by 20 box spans -5 to 5 and -10 to 10.
    const double hx = x * 0.5, hy = y * 0.5, hz = z * 0.5;
    glBegin(GL_QUADS);
    // +z
    glNormal3d(0, 0, 1);
    glVertex3d(-hx, -hy, hz);
    glVertex3d(hx, -hy, hz);
    glVertex3d(hx, hy, hz);
    glVertex3d(-hx, hy, hz);
    // -z
    glNormal3d(0, 0, -1);
    glVertex3d(-hx, -hy, -hz);
    glVertex3d(-hx, hy, -hz);
    glVertex3d(hx, hy, -hz);
    glVertex3d(hx, -hy, -hz);
    // +y
    glNormal3d(0, 1, 0);
    glVertex3d(-hx, hy, -hz);
    glVertex3d(-hx, hy, hz);
    glVertex3d(hx, hy, hz);
    glVertex3d(hx, hy, -hz);
    // -y
    glNormal3d(0, -1, 0);
    glVertex3d(-hx, -hy, -hz);
    glVertex3d(hx, -hy, -hz);
    glVertex3d(hx, -hy, hz);
    glVertex3d(-hx, -hy, hz);
    // +x
    glNormal3d(1, 0, 0);
    glVertex3d(hx, -hy, -hz);
    glVertex3d(hx, hy, -hz);
    glVertex3d(hx, hy, hz);
    glVertex3d(hx, -hy, hz);
    // -x
    glNormal3d(-1, 0, 0);
    glVertex3d(-hx, -hy, -hz);
    glVertex3d(-hx, -hy, hz);
    glVertex3d(-hx, hy, hz);
    glVertex3d(-hx, hy, -hz);
    glEnd();
}
