/*
 * Draws a picture at the pointer on each GUI pass and turns it by the pointer's own movement.
 * OnGUI first has updateTexture compare the pointer with the previous pass, which yields a new
 * heading and rectangle, then draws with them under a temporary rotation. The heading and the last
 * position carry over between passes, so Start has to set the position before the first one.
 */
#include "game/rotating_cursor.h"

#include <cmath>

#include "engine/platform/input.h"
#include "engine/reflect/registry.h"
#include "engine/ui/textures.h"

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

// The signed difference to `to`, from -180 to 180.
float DeltaAngle(float from, float to) {
  // fmod keeps the sign of its input, hence the shift. From 350 to 10: -340 becomes 20; from 10 to
  // 350: 340 becomes -20.
  float delta = std::fmod(to - from, 360.0f);
  if (delta < 0) delta += 360;
  return delta > 180 ? delta - 360 : delta;
}

}  // namespace

// Only while shown: a cursor left hidden by a scene that is gone would leave the player none.
void RotatingCursor::OnEnable() { qf::Cursor::visible = false; }
void RotatingCursor::OnDisable() { qf::Cursor::visible = true; }

// Otherwise the first pass would take the way from (0, 0) to the pointer as a movement and turn
// the picture.
void RotatingCursor::Start() { prev_position = PointerInGui(); }

void RotatingCursor::OnGUI() {
  updateTexture();
  // Put back after drawing, so the rotation does not reach whatever the GUI draws next.
  const qf::gui::Matrix saved = qf::gui::GetMatrix();
  qf::gui::RotateAroundPivot(textureAngle + 90 + angle, pos);
  qf::gui::DrawTexture(rect, cursorTexture);
  qf::gui::SetMatrix(saved);
}

void RotatingCursor::updateTexture() {
  pos = PointerInGui();
  // A resting pointer keeps its heading; atan2 of a zero movement would give 0 and pull the
  // picture round.
  if (pos != prev_position) {
    const qf::Vec2 moved = pos - prev_position;
    const float direction = std::atan2(moved.y, moved.x) * kDegreesPerRadian;
    // With smoothness 0.8, heading 0 and direction 90, the blend gives 18 and the cap on the next
    // line cuts it to 10.
    const float blended = LerpAngle(angle, direction, 1 - smoothness);
    angle = MoveTowardsAngle(angle, blended, kMaxTurnDegrees);
  }
  prev_position = pos;
  const qf::Vec2 size = PictureSize() * scale;
  rect = {pos.x - pixelsHotSpot.x, pos.y - pixelsHotSpot.y, size.x, size.y};
}

float RotatingCursor::LerpAngle(float from, float to, float t) { return from + DeltaAngle(from, to) * t; }

float RotatingCursor::MoveTowardsAngle(float from, float to, float maxDelta) {
  // The result is not wrapped, so the heading may leave 0 to 360; DeltaAngle accepts that.
  const float delta = DeltaAngle(from, to);
  if (std::abs(delta) <= maxDelta) return from + delta;
  return from + std::copysign(maxDelta, delta);
}

qf::Vec2 RotatingCursor::PointerInGui() {
  const qf::Vec2 pointer = qf::Input::mousePosition();
  // The mouse position counts y up from the bottom, the GUI down from the top.
  return {pointer.x, qf::gui::ScreenSize().y - pointer.y};
}

qf::Vec2 RotatingCursor::PictureSize() const {
  const qf::ui::Textures::Entry* texture = qf::ui::Textures::Find(cursorTexture);
  // The name may belong to a sprite instead; if neither is found the size is zero.
  if (!texture) texture = qf::ui::Textures::Sprite(cursorTexture);
  return texture ? qf::Vec2(float(texture->picture.width), float(texture->picture.height)) : qf::Vec2(0.0f);
}

QF_REGISTER_TYPE(RotatingCursor) {
  type.field("cursorTexture", &RotatingCursor::cursorTexture);
  type.field("textureAngle", &RotatingCursor::textureAngle);
  type.field("scale", &RotatingCursor::scale);
  type.field("pixelsHotSpot", &RotatingCursor::pixelsHotSpot);
  type.field("smoothness", &RotatingCursor::smoothness);
  type.field("pos", &RotatingCursor::pos);
  type.field("angle", &RotatingCursor::angle);
  type.field("prev_position", &RotatingCursor::prev_position);
}
