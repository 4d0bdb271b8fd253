/* Preloaded into the program by the start-up test: making a GL context
 * current never returns and uses no processor time, as when the software
 * renderer waits for a thread that never started. */
#include <unistd.h>

typedef int Bool;

Bool glXMakeCurrent(void* display, unsigned long drawable, void* context)
{
    (void)display;
    (void)drawable;
    (void)context;
    for (;;)
        pause();
}

Bool glXMakeContextCurrent(void* display, unsigned long draw, unsigned long read, void* context)
{
    (void)display;
    (void)draw;
    (void)read;
    (void)context;
    for (;;)
        pause();
}
