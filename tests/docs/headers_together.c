/* The stand-in's windows.h beside X11's <X11/Xmd.h> and GL's <GL/gl.h>, in the order
 * ORDER picks: 1 theirs first, 2 ours first. */
#if ORDER == 1
#include <GL/gl.h>
#include <X11/Xmd.h>
#include <windows.h>
#else
#include <windows.h>
#include <GL/gl.h>
#include <X11/Xmd.h>
#endif

int main(void) {
    BOOL flag = TRUE;
    BYTE byte = 1;
    return flag == byte ? 0 : 1;
}
