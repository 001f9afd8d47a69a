/*
 * Runs the app frame by frame over one list of objects, which belong to the current screen. A
 * frame goes through fixed phases: touch snapshot, timers, touch events, step, async events,
 * drawing. Removal and screen changes are deferred: a removed object is only marked dead and
 * skipped, and its memory stays until the frame has ended, so pointers held during a phase remain
 * valid. A requested screen is built between frames, from the factories in its definition.
 */
#include "platform/runtime.h"

#include <algorithm>

namespace mk {

void Object::set_timer(int index, int frames) {
  if (index < 0 || index >= kTimers) return;
  // Stores the due frame, not a countdown: 5 set in frame 10 gives 15. Zero or less stops the
  // timer, as -1 never comes due.
  timers_[index] = frames > 0 ? runtime_->frame() + frames : -1;
}

Runtime::Runtime(Platform& platform) : platform_(platform) {}

Runtime::~Runtime() { clear(); }

void Runtime::clear() {
  change_pending_ = false;
  for (auto& o : objects_)
    if (o->alive_) {
      // Marked dead before destroy(), so that a remove_object() on it from there returns at once.
      o->alive_ = false;
      o->destroy();
    }
  // Within a frame a phase may still be walking the list; sweep() frees the objects at its end.
  if (!in_frame_) objects_.clear();
}

void Runtime::define_screen(ScreenDef screen) {
  for (auto& s : screens_)
    if (s.name == screen.name) {
      s = std::move(screen);
      return;
    }
  screens_.push_back(std::move(screen));
}

bool Runtime::has_screen(const std::string& name) const {
  return std::any_of(screens_.begin(), screens_.end(),
                     [&](const ScreenDef& s) { return s.name == name; });
}

void Runtime::goto_screen(const std::string& name) {
  if (!has_screen(name)) {
    log("unknown screen: " + name);
    return;
  }
  pending_screen_ = name;
  change_pending_ = true;
}

void Runtime::restart_screen() {
  if (screen_.empty()) return;
  pending_screen_ = screen_;
  change_pending_ = true;
}

const std::string& Runtime::next_screen() const {
  return change_pending_ ? pending_screen_ : screen_;
}

Object& Runtime::create_object(std::unique_ptr<Object> object) {
  object->runtime_ = this;
  objects_.push_back(std::move(object));
  // Refers to the heap object, so it stays valid when create() adds more objects and the vector
  // reallocates.
  Object& o = *objects_.back();
  o.create();
  return o;
}

void Runtime::remove_object(Object& object) {
  if (!object.alive_) return;
  object.alive_ = false;
  object.destroy();
}

std::vector<Object*> Runtime::objects() const {
  std::vector<Object*> out;
  for (auto& o : objects_)
    if (o->alive_) out.push_back(o.get());
  return out;
}

Object* Runtime::find(const char* kind) const {
  std::string k(kind);
  for (auto& o : objects_)
    if (o->alive_ && k == o->kind()) return o.get();
  return nullptr;
}

void Runtime::apply_screen_change() {
  if (!change_pending_) return;
  // Reset first, so that a change requested by a destroy or create event below stays pending for
  // the next call.
  change_pending_ = false;
  for (auto& o : objects_)
    if (o->alive_) {
      o->alive_ = false;
      o->destroy();
    }
  objects_.clear();
  // A finger still down from the old screen must not give the new one a release without its press.
  down_here_.fill(false);
  screen_ = pending_screen_;
  auto it = std::find_if(screens_.begin(), screens_.end(),
                         [&](const ScreenDef& s) { return s.name == screen_; });
  if (it == screens_.end()) return;
  // Copy: a create event may redefine screens.
  std::vector<ObjectFactory> factories = it->objects;
  for (auto& make : factories) {
    if (change_pending_) break;  // a create asked for another screen at once
    create_object(make());
  }
}

void Runtime::sweep() {
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                [](const std::unique_ptr<Object>& o) { return !o->alive_; }),
                 objects_.end());
}

namespace {
// Runs `fn` on every live object that existed when the phase began. Indexes
// stay valid while objects are appended during the pass.
template <class Fn>
void each(std::vector<std::unique_ptr<Object>>& objects, Fn fn) {
  // Objects appended during the pass wait for the next phase.
  const size_t n = objects.size();
  for (size_t i = 0; i < n && i < objects.size(); ++i) {
    Object* o = objects[i].get();
    if (o->alive()) fn(*o);
  }
}
}  // namespace

void Runtime::run_frame() {
  apply_screen_change();
  in_frame_ = true;

  touches_ = platform_.input.snapshot();
  for (int t = 0; t < kTouchPoints; ++t) {
    TouchPoint& p = touches_[t];
    if (p.pressed) down_here_[t] = true;
    if (p.released) {
      p.released = down_here_[t];
      down_here_[t] = false;
    }
  }

  each(objects_, [&](Object& o) {
    for (int i = 0; i < Object::kTimers; ++i) {
      if (o.timers_[i] >= 0 && o.timers_[i] <= frame_) {
        // Cleared before the call, so that the handler can set the same timer again.
        o.timers_[i] = -1;
        o.timer(i);
        if (!o.alive()) break;
      }
    }
  });

  for (int t = 0; t < kTouchPoints; ++t) {
    const TouchPoint& p = touches_[t];
    if (p.pressed) each(objects_, [&](Object& o) { o.touch_pressed(t, p); });
    if (p.released) each(objects_, [&](Object& o) { o.touch_released(t, p); });
    if (p.held) each(objects_, [&](Object& o) { o.touch_held(t, p); });
    if (p.pressed)
      each(objects_, [&](Object& o) { if (o.area.contains(p.x, p.y)) o.pressed_on(t, p); });
    if (p.released)
      each(objects_, [&](Object& o) { if (o.area.contains(p.x, p.y)) o.released_on(t, p); });
    if (p.held)
      each(objects_, [&](Object& o) { if (o.area.contains(p.x, p.y)) o.held_on(t, p); });
  }

  each(objects_, [](Object& o) { o.step(); });

  events_.clear();
  platform_.net.poll(events_);
  platform_.dialogs.poll(events_);
  for (const AsyncEvent& e : events_) each(objects_, [&](Object& o) { o.async(e); });

  platform_.draw.begin_frame();
  std::vector<Object*> order;
  for (auto& o : objects_)
    if (o->alive_) order.push_back(o.get());
  // Greater depths are drawn later, on top; equal depths keep their creation order.
  std::stable_sort(order.begin(), order.end(),
                   [](const Object* a, const Object* b) { return a->depth < b->depth; });
  for (Object* o : order)
    if (o->alive()) o->draw();
  platform_.draw.end_frame();

  in_frame_ = false;
  sweep();
  // Advanced before the new screen is built, so timers set in its create events count from its
  // first frame.
  ++frame_;
  apply_screen_change();
}

}  // namespace mk
