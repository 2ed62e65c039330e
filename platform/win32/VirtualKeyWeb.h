// Browser keys to Win32 virtual-key codes.
#pragma once

// The virtual-key code of a keyboard event's key and code (KeyboardEvent.key,
// KeyboardEvent.code, as UTF-8), or 0 for a key that makes no key message. As
// on the desktop (VirtualKey.h): letters give their upper-case ASCII codes and
// digits their ASCII codes, by the layout's character; a key whose character is
// a non-Latin letter gives the letter of its position (code "KeyA" … "KeyZ").
int VirtualKeyFromBrowser(const char* key, const char* code);
