#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
 public:
  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  // Root objects in creation order.
  const std::vector<GameObject*>& rootObjects() const { return roots_; }

 private:
  friend class Engine;
  friend class GameObject;
  friend class Transform;
  std::string name_;
  int buildIndex_;
  std::vector<GameObject*> roots_;
};

// A scene load in progress: progress runs from 0 to 0.9 while loading; when the new scene has
// replaced the old ones, isDone is true and progress 1.
struct AsyncOperation {
  std::string sceneName;
  float progress = 0;
  bool isDone = false;
  int framesLoaded = 0;
};

using SceneBuilder = std::function<void(Scene&)>;

}  // namespace engine
