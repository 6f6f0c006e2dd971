#pragma once
// The loading screen: activating its object loads another scene in the background, shows the
// progress on a bar and a text, and lets the new scene take over once the load is complete.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/time/routine.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"

class SceneLoader : public qf::Component {
 public:
  qf::Ref<qf::ui::Slider> loadingBar;  // 0 to 1
  std::string scene;                   // the name of the scene to load
  qf::Ref<qf::ui::Text> loadingText;

  // The load holds at this progress until it may activate the scene.
  static constexpr float kReadyProgress = 0.9f;

  void Start() override;
  qf::Routine LoadNewScene();

  // Shows a raw load progress (0 to 0.9 while loading) as 0 to 100 percent.
  void ShowProgress(float rawProgress);

  // The load under way, null before it starts.
  const qf::AsyncOperation* operation() const { return operation_.get(); }

 private:
  std::shared_ptr<qf::AsyncOperation> operation_;
};
