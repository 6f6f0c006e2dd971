#include "frontend/scene_loader.h"

#include <algorithm>
#include <charconv>

#include "engine/core/needs.h"
#include "engine/core/ref_traits.h"
#include "engine/core/scene.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"

namespace {

std::string ShortestDecimal(float value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

void SceneLoader::Start() { StartCoroutine(LoadNewScene()); }

qf::Routine SceneLoader::LoadNewScene() {
  co_await qf::NextFrame{};
  operation_ = qf::LoadSceneAsync(scene);
  if (!operation_) co_return;  // not a scene of the build; already logged
  ShowProgress(operation_->progress);
  qf::Log::Info(ShortestDecimal(loadingBar ? loadingBar->value : 0.0f));
  operation_->allowSceneActivation = false;
  // A load that failed never switches; the screen stays on what it last showed.
  bool readyShown = false;
  while (!operation_->isDone && !operation_->failed) {
    ShowProgress(operation_->progress);
    // The scene switches at the end of the frame it is allowed in, before that frame is drawn:
    // allowed one frame after 100 % is shown, a drawn frame shows it.
    if (operation_->progress >= kReadyProgress) {
      if (readyShown) operation_->allowSceneActivation = true;
      readyShown = true;
    }
    co_await qf::NextFrame{};
  }
}

void SceneLoader::ShowProgress(float rawProgress) {
  const float progress = std::clamp(rawProgress / kReadyProgress, 0.0f, 1.0f);
  if (loadingBar) loadingBar->value = progress;
  if (loadingText) loadingText->text = "Loading Progress: " + std::to_string(int(progress * 100.0f)) + "%";
}

QF_REGISTER_TYPE(SceneLoader) {
  type.field("loadingBar", &SceneLoader::loadingBar);
  type.field("scene", &SceneLoader::scene);
  type.field("loadingText", &SceneLoader::loadingText);
  type.need("loadingBar", qf::needs::Wired(&SceneLoader::loadingBar));
  type.need("loadingText", qf::needs::Wired(&SceneLoader::loadingText));
  type.need("scene", [](const SceneLoader& l) -> qf::Unmet {
    auto names = qf::SceneManager::BuildScenes();
    if (std::find(names.begin(), names.end(), l.scene) != names.end()) return {};
    return "'" + l.scene + "' is not a scene of the build list";
  });
}
