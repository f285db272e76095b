#include "game/demo_input_table.h"

// Stand-in until the recorded demonstration is made: the player stands still and never fires.
const uint8_t DemoInputTable[kDemoInputTableSize] = {};
