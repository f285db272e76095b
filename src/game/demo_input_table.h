#pragma once
#include <cstdint>

// One byte per frame of the demonstration: 0x01 shot, 0x02 up, 0x04 down, 0x08 left, 0x10 right.
inline constexpr int kDemoInputTableSize = 5198;
inline constexpr uint8_t kDemoShot = 0x01;
inline constexpr uint8_t kDemoUp = 0x02;
inline constexpr uint8_t kDemoDown = 0x04;
inline constexpr uint8_t kDemoLeft = 0x08;
inline constexpr uint8_t kDemoRight = 0x10;

extern const uint8_t DemoInputTable[kDemoInputTableSize];
