// A window system's mouse event as the CDU's mouse path takes it: the
// button or buttons, the modifier mask (1 shift, 2 control, 4 alt) and the
// position, in pixels times `unit` (the help box counts twips).
#pragma once

#include <QMouseEvent>
#include <cstdint>

#include "navcomputer/input/cdu_mouse.h"

namespace nc {

inline MouseEvent mouse_event_of(const QMouseEvent* e, Qt::MouseButtons buttons, double unit = 1.0) {
  std::int16_t button = 0;
  if (buttons & Qt::LeftButton) button |= kButtonLeft;
  if (buttons & Qt::RightButton) button |= kButtonRight;
  if (buttons & Qt::MiddleButton) button |= kButtonMiddle;
  std::int16_t shift = 0;
  if (e->modifiers() & Qt::ShiftModifier) shift |= 1;
  if (e->modifiers() & Qt::ControlModifier) shift |= 2;
  if (e->modifiers() & Qt::AltModifier) shift |= 4;
  const QPointF p = e->position();
  return {button, shift, static_cast<float>(p.x() * unit), static_cast<float>(p.y() * unit)};
}

}  // namespace nc
