// The intonation screen `intonation_r`, reached from the maqam picker: the
// choice of tuning system (the built-in ones and the Scala files of the
// tunings folder), the cents of each lowered form by hand with a reset, the
// reference pitch, and the intonation written out as Scala files.
#pragma once

#include <string>
#include <vector>

#include "core/button.h"

namespace mk {

inline constexpr const char* kIntonationScreen = "intonation_r";

ScreenDef intonation_screen(App& app);

// The name a system is shown by in the interface's language.
std::string system_display_name(const App& app, const std::string& name);

// The maqam picker's button to the intonation screen: shows the system in
// use; a finger lifted on it opens the screen.
class mkam_intonation : public AppObject {
 public:
  explicit mkam_intonation(App& app);
  const char* kind() const override { return "mkam_intonation"; }
  void released_on(int, const TouchPoint&) override;
  void draw() override;
};

// The screen's title, the list of systems (a lift on a row chooses it), the
// source of the chosen built-in system and the reference pitch.
class intonation_list : public AppObject {
 public:
  using AppObject::AppObject;
  const char* kind() const override { return "intonation_list"; }
  void create() override;
  void touch_released(int, const TouchPoint& p) override;
  void draw() override;

 private:
  std::vector<std::string> names_;
  int page_ = 0;
};

// The twelve pitch classes with the cents of their naturals and of their
// lowered forms; a lift on a value selects it for the step buttons.
class intonation_classes : public AppObject {
 public:
  using AppObject::AppObject;
  const char* kind() const override { return "intonation_classes"; }
  void touch_released(int, const TouchPoint& p) override;
  void draw() override;
  int selected = 4;      // E, the third of Rast on Do
  bool natural = false;  // its lowered form
};

// A button drawn as a labelled box: the cent steps, the reset, the reference
// steps and the Scala export.
class intonation_button : public AppObject {
 public:
  enum Action { cents_down, cents_up, reset, reference_down, reference_up, save };
  intonation_button(App& app, Action action);
  const char* kind() const override;
  void released_on(int, const TouchPoint&) override;
  void async(const AsyncEvent& e) override;
  void draw() override;

 private:
  Action action_;
  Handle dialog_ = kNoHandle;
};

// Back to the maqam picker.
class intonation_back : public Button {
 public:
  explicit intonation_back(App& app);
  const char* kind() const override { return "intonation_back"; }
  void released_on(int, const TouchPoint&) override;
  void draw() override;
};

}  // namespace mk
