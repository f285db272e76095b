#pragma once
#include <cstdint>

// What the player asks for in one frame. Up wins over down and left over right; the action is
// the shot, or the pause when the shot is not held.
enum class PlayerAction : uint8_t { None, Shot, Pause };

struct FrameControls {
    bool up, down, left, right;
    PlayerAction action;
};

// 0 default, 1 moving right, 2 moving left; back to 0 at the start of every frame.
extern int16_t playerPose;
extern int32_t headBlinkCounter;

// The fight's movement and shot volley (not paused).
void MovePlayer(const FrameControls& controls);
void FireVolley(const FrameControls& controls);

// Drawing part of the frame.
void DrawPlayer();
void MoveAndDrawNavigator();

inline constexpr int32_t kPlayerStartX = 20;
inline constexpr int32_t kPlayerStartY = 150;
inline constexpr double kPlayerShotSpeed = 16.0;
inline constexpr int16_t kVolleyCooldown = 10;
