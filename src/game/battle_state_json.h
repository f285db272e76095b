#pragma once
#include <string>

// Every field of the battle state and of the last results, as one JSON object (tools, reports).
std::string BattleStateJson();
