#include "input/input.h"

// Placeholder until the input devices are read: nothing is ever held.
int32_t InitInput(platform::Window&) { return 0; }
void ReleaseInput() {}
bool InputQuery(uint8_t) { return false; }
bool CtrlKeyHeld() { return false; }
