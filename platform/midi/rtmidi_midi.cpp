#include "platform/midi/rtmidi_midi.h"

#include <unistd.h>
#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <chrono>

#include "platform/midi/jack_midi.h"
#include "platform/midi/midi_stream.h"

namespace mk {

namespace {

// RtMidi reports problems through this instead of throwing; `failed`, when
// given, learns that the call in progress failed.
void quiet_error(RtMidiError::Type type, const std::string&, void* failed) {
  if (failed && type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING) *static_cast<bool*>(failed) = true;
}

// Whether the ALSA sequencer's device is there: without it RtMidi prints
// its own error on stderr before it throws, and our one line says it.
bool alsa_sequencer_present() { return access("/dev/snd/seq", R_OK | W_OK) == 0; }

// Messages one packet holds at most: RtMidi and JACK hand over one event
// (up to 3 bytes of a channel message); a longer packet is split.
constexpr size_t kMaxPacketMessages = 64;

constexpr int kAlsa = static_cast<int>(RtMidi::LINUX_ALSA);
constexpr int kJack = static_cast<int>(RtMidi::UNIX_JACK);
constexpr int kNone = static_cast<int>(RtMidi::UNSPECIFIED);

}  // namespace

struct RtMidiBackend::Input {
  RtMidiBackend* owner = nullptr;
  int source = 0;
  std::string name;
  MidiStream stream;    // the receiving thread's only
  bool closed = false;  // under mutex_: going or gone, nothing more of it is taken
  std::unique_ptr<RtMidiIn> in;  // ALSA
  int jack_input = -1;           // JACK: the client's input
};

// What an open system holds, taken out of the backend to be closed.
struct RtMidiBackend::Held {
  std::vector<std::unique_ptr<Input>> inputs;
  std::unique_ptr<RtMidiIn> scanner;
  std::unique_ptr<RtMidiOut> out;
  std::unique_ptr<JackMidiClient> jack;
  ~Held() {
    jack.reset();    // first: after it no cycle reads an input
    inputs.clear();  // ALSA: closing waits for RtMidi's threads
    scanner.reset();
    out.reset();
  }
};

RtMidiBackend::RtMidiBackend(const RtMidiSettings& settings, const Clock& clock)
    : settings_(settings), clock_(clock) {
  watcher_ = std::thread([this] { watch(); });
}

RtMidiBackend::~RtMidiBackend() {
  {
    std::lock_guard<std::mutex> lock(wake_mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  if (watcher_.joinable()) watcher_.join();
  std::lock_guard<std::mutex> scanning(scan_mutex_);
  std::lock_guard<std::mutex> jack(jack_clients_mutex());
  close_system("");
  kept_.clear();  // their client is closed: no cycle holds them
}

// ---- the watcher ----

void RtMidiBackend::watch() {
  std::unique_lock<std::mutex> lock(wake_mutex_);
  while (!quit_) {
    lock.unlock();
    scan();
    lock.lock();
    const int ms = state() == State::open ? settings_.scan_ms : settings_.probe_ms;
    wake_.wait_for(lock, std::chrono::milliseconds(std::max(10, ms)), [this] { return quit_ || woken_; });
    woken_ = false;
  }
}

void RtMidiBackend::wake() {
  {
    std::lock_guard<std::mutex> lock(wake_mutex_);
    woken_ = true;
  }
  wake_.notify_all();
}

std::mutex& RtMidiBackend::jack_clients_mutex() {
  static std::mutex mutex;
  return mutex;
}

void RtMidiBackend::scan() {
  std::lock_guard<std::mutex> scanning(scan_mutex_);
  std::lock_guard<std::mutex> jack(jack_clients_mutex());
  step();
}

void RtMidiBackend::step() {
  if (api_ == kNone) {
    try_open();
    if (api_ == kNone) return;
  }
  if (system_gone()) {
    close_system(api_ == kJack ? "MIDI is off: the JACK server went away" : "MIDI is off: the ALSA sequencer went away");
    return;
  }
  scan_ports();
  bool output_missing;
  {
    std::lock_guard<std::mutex> lock(out_mutex_);
    output_missing = settings_.output && api_ == kAlsa && !out_;
  }
  if (output_missing) {
    try {
      open_output();
    } catch (const RtMidiError&) {
    }
  }
}

void RtMidiBackend::try_open() {
  // Either system: the ALSA sequencer when it is there, else JACK.
  std::vector<MidiApi> apis = {settings_.api};
  if (settings_.api == MidiApi::automatic) apis = {MidiApi::alsa, MidiApi::jack};
  std::string reasons;
  for (MidiApi api : apis) {
    try {
      open(api);
      open_api_ = static_cast<int>(api);
      set_state(State::open, "");
      return;
    } catch (const RtMidiError& e) {
      reasons += (reasons.empty() ? "" : "; ") + e.getMessage();
      scanner_.reset();
      std::lock_guard<std::mutex> lock(out_mutex_);
      out_.reset();
      jack_.reset();
      api_ = kNone;
    }
  }
  set_state(State::off, "MIDI is off: " + reasons);
}

void RtMidiBackend::open(MidiApi api) {
  if (api == MidiApi::jack) {
    JackMidiClient::Hooks hooks;
    hooks.on_message = [this](void* user, const uint8_t* b, size_t n) { push(*static_cast<Input*>(user), b, n); };
    hooks.on_ports = [this] { wake(); };
    hooks.on_shutdown = [this] { wake(); };
    std::string error;
    auto client = JackMidiClient::open(settings_.client, settings_.output, std::move(hooks), error);
    if (!client) throw RtMidiError(error, RtMidiError::NO_DEVICES_FOUND);
    {
      std::lock_guard<std::mutex> lock(out_mutex_);
      jack_ = std::move(client);
    }
    api_ = kJack;
    if (settings_.output) changed();
    return;
  }
  if (!alsa_sequencer_present())
    throw RtMidiError("no ALSA sequencer (/dev/snd/seq)", RtMidiError::NO_DEVICES_FOUND);
  if (settings_.input) {
    scanner_ = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, settings_.client + " scan");
    scanner_->setErrorCallback(quiet_error);
  }
  api_ = kAlsa;
  if (settings_.output) open_output();
}

void RtMidiBackend::open_output() {
  auto out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, settings_.client);
  bool failed = false;
  out->setErrorCallback(quiet_error, &failed);
  out->openVirtualPort("out");
  out->setErrorCallback(quiet_error);
  if (failed) return;  // the next scan tries again
  {
    std::lock_guard<std::mutex> lock(out_mutex_);
    out_ = std::move(out);
  }
  changed();
}

bool RtMidiBackend::system_gone() const {
  if (api_ == kJack) return jack_ && jack_->gone();
  if (api_ == kAlsa) return !alsa_sequencer_present();
  return false;
}

void RtMidiBackend::close_system(const std::string& why) {
  auto held = std::make_unique<Held>();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held->inputs.swap(inputs_);
  }
  {
    std::lock_guard<std::mutex> lock(out_mutex_);
    held->out.swap(out_);
    held->jack.swap(jack_);
  }
  held->scanner = std::move(scanner_);
  api_ = kNone;
  open_api_ = static_cast<int>(MidiApi::automatic);
  // The notes go at once, then everything closes: the JACK client first,
  // after which no cycle reads an input. The client of a server that went
  // away is closed now, before a new server of the same name can answer it.
  for (auto& input : held->inputs) let_go(*input);
  if (!held->inputs.empty()) changed();
  held.reset();
  if (!why.empty()) set_state(State::off, why);
}

void RtMidiBackend::let_go(Input& input) {
  {
    // Nothing of this input after its `gone`, even from a cycle that was
    // under way.
    std::lock_guard<std::mutex> lock(mutex_);
    input.closed = true;
    pending_.push_back(midi::gone(input.source, clock_.now_ms()));  // never dropped
  }
  arrived();
}

void RtMidiBackend::close_inputs(std::vector<std::unique_ptr<Input>> inputs) {
  for (auto& input : inputs) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      input->closed = true;  // its messages from now on are dropped
    }
    bool done = true;
    if (input->in) input->in.reset();  // waits for RtMidi's thread
    if (input->jack_input >= 0 && jack_) done = jack_->release(input->jack_input);
    let_go(*input);
    // A cycle of a frozen server may still hold it: kept until the client
    // is closed.
    if (!done) kept_.push_back(std::move(input));
  }
  if (!inputs.empty()) changed();
}

void RtMidiBackend::scan_ports() {
  if (!settings_.input) return;
  std::vector<std::string> names;
  if (api_ == kJack) {
    names = jack_->sources();
  } else if (scanner_) {
    try {
      unsigned n = scanner_->getPortCount();
      for (unsigned i = 0; i < n; ++i) names.push_back(scanner_->getPortName(i));
    } catch (const RtMidiError&) {
      names.clear();
    }
  }
  bool opened = false;
  for (unsigned i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (name.empty() || name.rfind(settings_.client, 0) == 0) continue;  // our own ports
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (inputs_.size() >= kMaxInputs) break;
      bool known = std::any_of(inputs_.begin(), inputs_.end(), [&](const auto& in) { return in->name == name; });
      if (known) continue;
    }
    auto input = std::make_unique<Input>();
    input->owner = this;
    input->source = next_source_++;
    input->name = name;
    if (api_ == kJack) {
      input->jack_input = jack_->connect(name, input.get());
      if (input->jack_input < 0) continue;  // tried again at the next scan
    } else {
      try {
        input->in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, settings_.client + " in");
        bool failed = false;
        input->in->setErrorCallback(quiet_error, &failed);
        // Port numbers may have moved since the listing: find the name again.
        unsigned m = input->in->getPortCount(), at = m;
        for (unsigned j = 0; j < m && at == m; ++j)
          if (input->in->getPortName(j) == name) at = j;
        if (at == m || failed) continue;
        input->in->ignoreTypes(true, true, true);
        input->in->setCallback(&RtMidiBackend::on_message, input.get());
        input->in->openPort(at, "in " + std::to_string(i));
        input->in->setErrorCallback(quiet_error);
        if (failed) continue;  // tried again at the next scan
      } catch (const RtMidiError&) {
        continue;
      }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    inputs_.push_back(std::move(input));
    opened = true;
  }
  // A port that went away: its input closes (so that a controller plugged
  // in again under the same name is connected anew) and its notes are let
  // go. Closed outside the lock: closing waits for the receiving thread,
  // which may be in push().
  std::vector<std::unique_ptr<Input>> gone;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = inputs_.begin(); it != inputs_.end();) {
      if (std::find(names.begin(), names.end(), (*it)->name) == names.end()) {
        gone.push_back(std::move(*it));
        it = inputs_.erase(it);
      } else {
        ++it;
      }
    }
  }
  close_inputs(std::move(gone));
  if (opened) changed();
}

// ---- state ----

void RtMidiBackend::set_state(State s, const std::string& error) {
  {
    std::lock_guard<std::mutex> lock(state_mutex_);
    if (state_ == s && error_ == error) return;
    state_ = s;
    error_ = error;
    ++changes_;
  }
  state_changed_.notify_all();
}

void RtMidiBackend::changed() {
  {
    std::lock_guard<std::mutex> lock(state_mutex_);
    ++changes_;
  }
  state_changed_.notify_all();
}

RtMidiBackend::State RtMidiBackend::state() const {
  std::lock_guard<std::mutex> lock(state_mutex_);
  return state_;
}

MidiApi RtMidiBackend::api() const { return static_cast<MidiApi>(open_api_.load()); }

std::string RtMidiBackend::error() const {
  std::lock_guard<std::mutex> lock(state_mutex_);
  return error_;
}

long RtMidiBackend::changes() const {
  std::lock_guard<std::mutex> lock(state_mutex_);
  return changes_;
}

bool RtMidiBackend::wait_change(long seen, int timeout_ms) const {
  std::unique_lock<std::mutex> lock(state_mutex_);
  return state_changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return changes_ > seen; });
}

// ---- messages ----

void RtMidiBackend::on_message(double, std::vector<unsigned char>* bytes, void* user) {
  if (!bytes || bytes->empty()) return;
  auto* input = static_cast<Input*>(user);
  input->owner->push(*input, bytes->data(), bytes->size());
}

void RtMidiBackend::push(Input& input, const unsigned char* b, size_t n) {
  const double now = clock_.now_ms();
  MidiMessage got[kMaxPacketMessages];
  size_t count = 0;
  bool any = false;
  auto flush = [&] {
    std::lock_guard<std::mutex> lock(mutex_);
    if (input.closed) count = 0;
    for (size_t i = 0; i < count; ++i) {
      if (pending_.size() >= kMaxPending) {
        dropped_.fetch_add(static_cast<long>(count - i));
        break;
      }
      pending_.push_back(got[i]);
      any = true;
    }
    count = 0;
  };
  const long refused = input.stream.refused();
  input.stream.feed(b, n, [&](const MidiMessage& m) {
    got[count] = m;
    got[count].time_ms = now;
    got[count].source = input.source;
    if (++count == kMaxPacketMessages) flush();
  });
  flush();
  refused_.fetch_add(input.stream.refused() - refused);
  if (any) arrived();
}

void RtMidiBackend::arrived() {
  std::lock_guard<std::mutex> lock(arrival_mutex_);
  if (on_arrival_) on_arrival_();
}

bool RtMidiBackend::output_open() const {
  std::lock_guard<std::mutex> lock(out_mutex_);
  return out_ != nullptr || (jack_ && jack_->has_output() && !jack_->gone());
}

void RtMidiBackend::set_on_arrival(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(arrival_mutex_);
  on_arrival_ = std::move(hook);
}

void RtMidiBackend::receive(std::vector<MidiMessage>& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

void RtMidiBackend::send(const MidiMessage& m) {
  if (!m.size) return;
  std::lock_guard<std::mutex> lock(out_mutex_);
  if (jack_) {
    jack_->send(m.bytes.data(), m.size);
    return;
  }
  std::vector<unsigned char> bytes(m.bytes.begin(), m.bytes.begin() + m.size);
  try {
    if (out_) out_->sendMessage(&bytes);
  } catch (const RtMidiError&) {
  }
}

std::vector<std::string> RtMidiBackend::inputs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> names;
  for (const auto& i : inputs_) names.push_back(i->name);
  return names;
}

}  // namespace mk
