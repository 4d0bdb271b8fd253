#pragma once
// Whether the current OpenGL renderer draws on the CPU, from main memory.
#include <QByteArray>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

inline bool isSoftwareRenderer(QOpenGLContext* context)
{
    if (!context)
        return false;
    const GLubyte* name = context->functions()->glGetString(GL_RENDERER);
    if (!name)
        return false;
    const QByteArray renderer(reinterpret_cast<const char*>(name));
    return renderer.contains("llvmpipe") || renderer.contains("softpipe");
}
