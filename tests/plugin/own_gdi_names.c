/* A host's own functions that happen to bear the names of GDI calls and do something
 * else (a game's own blitter, say), each call counted. Written without windows.h, as
 * such a host's sources are. */
int ownGdiNameCalls = 0;

int StretchBlt(void *dest, int x, int y, int w, int h, void *src, int sx, int sy, int sw, int sh, unsigned rop) {
    (void)dest, (void)x, (void)y, (void)w, (void)h, (void)src, (void)sx, (void)sy, (void)sw, (void)sh, (void)rop;
    ++ownGdiNameCalls;
    return 1;
}

int BitBlt(void *dest, int x, int y, int w, int h, void *src, int sx, int sy, unsigned rop) {
    (void)dest, (void)x, (void)y, (void)w, (void)h, (void)src, (void)sx, (void)sy, (void)rop;
    ++ownGdiNameCalls;
    return 1;
}

void *GetCurrentObject(void *dc, unsigned type) {
    (void)dc, (void)type;
    ++ownGdiNameCalls;
    return 0;
}

int SetStretchBltMode(void *dc, int mode) {
    (void)dc, (void)mode;
    ++ownGdiNameCalls;
    return 0;
}
