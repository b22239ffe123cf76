/*
 * A host that crashes inside pixelate.dll, as a host passing a string literal to
 * Message does, and reports the crash as a game's crash handler would: the faulting
 * address as an offset into pixelate.dll ("offset 0x..."), which the host guide's
 * recipe turns into a function and a line with the archive's symbols. Exits 3.
 */
#include <windows.h>

#include <stdio.h>

#include <pixelate.h>

static LONG WINAPI reportCrash(EXCEPTION_POINTERS *exception) {
    const char *address = (const char *)exception->ExceptionRecord->ExceptionAddress;
    const char *library = (const char *)GetModuleHandleA("pixelate.dll");
    printf("offset 0x%lx\n", (unsigned long)(address - library));
    fflush(stdout);
    ExitProcess(3);
    return EXCEPTION_EXECUTE_HANDLER;
}

int main(void) {
    static const char command[] = "draw/16,1"; /* read-only: Message's first write faults */
    SetUnhandledExceptionFilter(reportCrash);
    Message((char *)command);
    printf("no crash\n");
    return 0;
}
