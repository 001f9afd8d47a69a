// The runtime: the frame loop, screens and the objects on them.
//
// A screen is a name and the list of object kinds it creates, in order. The
// objects of the current screen get these events, in this order in every
// frame:
//   1. the touch snapshot is taken;
//   2. frame timers: each timer armed for N frames in frame f fires in frame
//      f + N (objects in creation order, timers in index order);
//   3. touch events, for each touch point 0..2: touch_pressed (a new touch
//      anywhere), touch_released (a finger lifted anywhere), touch_held (the
//      finger is down), then the same on the objects whose area holds the
//      point: pressed_on, released_on, held_on. A lift counts only for a
//      touch that went down while the current screen was open: a finger put
//      down on an earlier screen (or before a restart) lifts unseen, with no
//      release event and no released flag in touches();
//   4. step;
//   5. asynchronous events (network replies, dialog answers), each offered to
//      every object; an object keeps the handles it asked for;
//   6. drawing, objects in ascending depth (equal depth: creation order).
// Structural changes asked for during a frame (go to a screen, restart it)
// take effect after that frame's drawing: the old objects get destroy and are
// removed, the new ones are created in order and count the next frame as
// their frame 0 (an object created by create_object during a frame is
// created at once and gets events from the next phase on). Removing an object
// takes effect at once for events (it gets no more) and its memory goes after
// the frame.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/async.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/types.h"

namespace mk {

class Runtime;

class Object {
 public:
  virtual ~Object() = default;

  virtual void create() {}
  virtual void timer(int /*index*/) {}
  virtual void touch_pressed(int /*touch*/, const TouchPoint&) {}
  virtual void touch_released(int /*touch*/, const TouchPoint&) {}
  virtual void touch_held(int /*touch*/, const TouchPoint&) {}
  virtual void pressed_on(int /*touch*/, const TouchPoint&) {}
  virtual void released_on(int /*touch*/, const TouchPoint&) {}
  virtual void held_on(int /*touch*/, const TouchPoint&) {}
  virtual void step() {}
  virtual void async(const AsyncEvent&) {}
  virtual void draw() {}
  virtual void destroy() {}

  // The name of the object's kind, for debugging and tests.
  virtual const char* kind() const = 0;

  // Arms timer `index` (0..11) to fire `frames` frames from now; frames <= 0
  // disarms it.
  void set_timer(int index, int frames);
  bool timer_armed(int index) const { return timers_[index] >= 0; }

  // The touch area used for the *_on events; empty by default.
  Rect area;
  // Drawing order: lower depth is drawn first.
  int depth = 0;

  Runtime& runtime() const { return *runtime_; }
  bool alive() const { return alive_; }

  static constexpr int kTimers = 12;

 private:
  friend class Runtime;
  Runtime* runtime_ = nullptr;
  long long timers_[kTimers] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  bool alive_ = true;
};

using ObjectFactory = std::function<std::unique_ptr<Object>()>;

struct ScreenDef {
  std::string name;
  std::vector<ObjectFactory> objects;
};

class Runtime {
 public:
  explicit Runtime(Platform& platform);
  ~Runtime();

  Platform& platform() { return platform_; }

  void define_screen(ScreenDef screen);
  bool has_screen(const std::string& name) const;

  // Asks for a screen change after this frame's drawing (or before the first
  // frame when no frame runs). An unknown name is logged and ignored.
  void goto_screen(const std::string& name);
  void restart_screen();
  const std::string& screen() const { return screen_; }
  // The screen that is about to open, or the current one.
  const std::string& next_screen() const;

  // Creates an object on the current screen at once (its create runs now).
  Object& create_object(std::unique_ptr<Object> object);
  template <class T, class... Args>
  T& create(Args&&... args) {
    return static_cast<T&>(create_object(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  // Removes an object: it gets destroy now and no further events.
  void remove_object(Object& object);
  // Removes every object of the current screen (each gets destroy) and
  // drops a pending screen change: for the owner of the objects' state
  // before it goes away.
  void clear();

  // The live objects of the current screen in creation order.
  std::vector<Object*> objects() const;
  // The first live object of a kind, or nullptr.
  Object* find(const char* kind) const;
  template <class T>
  T* find() const {
    for (auto& o : objects_)
      if (o->alive_)
        if (auto* t = dynamic_cast<T*>(o.get())) return t;
    return nullptr;
  }

  // Runs one frame.
  void run_frame();
  // Frames run so far; the frame now running while inside run_frame.
  long long frame() const { return frame_; }

  // Frames per second; a runtime setting (60 by default).
  int frame_rate() const { return frame_rate_; }
  void set_frame_rate(int fps) { frame_rate_ = fps > 0 ? fps : 60; }

  // The touch snapshot of the current frame, lifts of touches that went
  // down on an earlier screen taken out.
  const TouchSnapshot& touches() const { return touches_; }

  void log(const std::string& line) { platform_.log(line); }

 private:
  void apply_screen_change();
  void sweep();

  Platform& platform_;
  std::vector<ScreenDef> screens_;
  std::string screen_;
  std::string pending_screen_;
  bool change_pending_ = false;
  std::vector<std::unique_ptr<Object>> objects_;
  TouchSnapshot touches_{};
  // Per touch point: it went down while the current screen was open.
  std::array<bool, kTouchPoints> down_here_{};
  long long frame_ = 0;
  int frame_rate_ = 60;
  bool in_frame_ = false;
  std::vector<AsyncEvent> events_;
};

}  // namespace mk
