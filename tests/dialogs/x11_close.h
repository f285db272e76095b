#pragma once
struct SDL_Window;

// What a window manager sends when the user clicks a window's close button (WM_DELETE_WINDOW).
// libX11 is looked up at run time; false when this is no X11 window or the library is missing.
bool SendWindowManagerClose(SDL_Window* window);
