// Kept apart from the tests: Xlib's macros (None, Bool, Status) clash with gtest's names.
#include "x11_close.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>

bool SendWindowManagerClose(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Returns false without a window, without window-manager info, or when the window is not an
    // X11 one.
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    // libX11 is loaded at run time, so the tests need not link against it.
    void* x11 = SDL_LoadObject("libX11.so.6");
    if (!x11) return false;
    auto internAtom = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(SDL_LoadFunction(x11, "XInternAtom"));
    auto sendEvent =
        reinterpret_cast<Status (*)(Display*, ::Window, Bool, long, XEvent*)>(SDL_LoadFunction(x11, "XSendEvent"));
    auto flush = reinterpret_cast<int (*)(Display*)>(SDL_LoadFunction(x11, "XFlush"));
    bool sent = false;
    if (internAtom && sendEvent && flush) {
        Display* display = info.info.x11.display;
        XEvent e;
        std::memset(&e, 0, sizeof e);
        // A 32-bit WM_PROTOCOLS client message carrying WM_DELETE_WINDOW, the same message a
        // window manager sends.
        e.xclient.type = ClientMessage;
        e.xclient.window = info.info.x11.window;
        e.xclient.message_type = internAtom(display, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(internAtom(display, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        sent = sendEvent(display, info.info.x11.window, False, NoEventMask, &e) != 0;
        // Flushed so that the message leaves before the library is unloaded.
        flush(display);
    }
    // Unloaded whether or not the functions were found.
    SDL_UnloadObject(x11);
    return sent;
#else
    (void)window;
    return false;
#endif
}
