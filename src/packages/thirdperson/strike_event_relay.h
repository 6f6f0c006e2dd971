#pragma once
// Beside a character's Animator: passes its StrikeOn/StrikeOff events to every strike volume
// this character owns, wherever it sits below (held weapons included, even while hidden).
// Strike volumes add it to their owner themselves.
#include <string>

#include "engine/core/component.h"

class StrikeEventRelay : public qf::Component {
 public:
  void StrikeOn(const std::string& kind);
  void StrikeOff(const std::string& kind);

 private:
  void Switch(qf::GameObject& object, const std::string& kind, bool on);
};
