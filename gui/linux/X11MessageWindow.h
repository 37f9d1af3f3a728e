#pragma once

// A small modal message window of our own, for desktops without zenity: the
// text, an OK button, and the title in the window manager's frame. Returns
// once it is dismissed by OK, Return, Escape or the window manager's close
// button; false at once when no X display can be reached. ownerWindow is the
// X window the message belongs to (0 for none); the message stays above its
// top-level window. Window thread.
bool showX11MessageWindow(const char* text, const char* title, unsigned long ownerWindow) noexcept;
