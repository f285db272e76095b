#pragma once

// The keyboard's R key read directly: the ranking screen's replay key.
bool ReplayKeyHeld();
