/* The part of a host that talks to X11 and GL, in a source file of its own: it never
 * sees the stand-in's windows.h. */
#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

int x11PartLinked(void) {
    XImage image;
    image.bits_per_pixel = 32;
    const Bool ok = True;
    return ok && image.bits_per_pixel == 32 && GL_BGRA != 0;
}
