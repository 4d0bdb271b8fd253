/* Preloaded into the program by the start-up test: making a GL context
 * current crashes, as a faulty GL library or a null pointer beneath it would. */
#include <signal.h>

typedef int Bool;

Bool glXMakeCurrent(void* display, unsigned long drawable, void* context)
{
    (void)display;
    (void)drawable;
    (void)context;
    raise(SIGSEGV);
    return 0;
}

Bool glXMakeContextCurrent(void* display, unsigned long draw, unsigned long read, void* context)
{
    (void)display;
    (void)draw;
    (void)read;
    (void)context;
    raise(SIGSEGV);
    return 0;
}
