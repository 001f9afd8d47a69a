/*
 * Carries MIDI between JACK and the program through one client. The process callback runs on
 * JACK's thread and hands arriving messages to a hook, while connecting, releasing and sending
 * happen outside it. The two sides meet without locks, through atomics and a ring buffer for
 * outgoing messages. Input ports are kept and reused, and releasing one waits for process cycles
 * to pass before its user can be given up.
 */
#include "platform/midi/jack_midi.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace mk {

std::unique_ptr<JackMidiClient> JackMidiClient::open(const std::string& name, bool output, Hooks hooks,
                                                     std::string& error) {
  // Without a server every libjack call would print why it cannot reach
  // one; our one line says it.
  jack_set_error_function([](const char*) {});
  jack_set_info_function([](const char*) {});
  // The constructor is private, so make_unique cannot call it. On each failed return below, this
  // pointer's destructor closes the client, if there is one, and frees the buffer.
  std::unique_ptr<JackMidiClient> c(new JackMidiClient);
  c->hooks_ = std::move(hooks);
  jack_status_t status;
  c->client_ = jack_client_open(name.c_str(), JackNoStartServer, &status);
  if (!c->client_) {
    error = "no JACK server is running";
    return nullptr;
  }
  // Asked back from JACK, which may have changed the name if the wished one was taken.
  c->own_prefix_ = std::string(jack_get_client_name(c->client_)) + ":";
  if (output) {
    c->out_ = jack_port_register(c->client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    c->outbox_ = jack_ringbuffer_create(kOutputBuffer);
    if (!c->out_ || !c->outbox_) {
      error = "the JACK server refused the output port";
      return nullptr;
    }
  }
  // Callbacks are set before activation, as JACK requires. They keep the bare pointer, which stays
  // good when the unique_ptr is moved to the caller.
  jack_set_process_callback(c->client_, &JackMidiClient::process, c.get());
  jack_on_shutdown(
      c->client_,
      [](void* self) {
        auto* me = static_cast<JackMidiClient*>(self);
        me->gone_ = true;
        if (me->hooks_.on_shutdown) me->hooks_.on_shutdown();
      },
      c.get());
  jack_set_port_registration_callback(
      c->client_,
      [](jack_port_id_t, int, void* self) {
        auto* me = static_cast<JackMidiClient*>(self);
        if (me->hooks_.on_ports) me->hooks_.on_ports();
      },
      c.get());
  if (jack_activate(c->client_) != 0) {
    error = "the JACK server refused a client";
    return nullptr;
  }
  c->active_ = true;
  return c;
}

JackMidiClient::~JackMidiClient() {
  if (!client_) return;
  // Deactivating waits for the cycle under way: nothing reads the inputs
  // or the buffer afterwards. A server that went away runs no cycles.
  if (active_ && !gone_) jack_deactivate(client_);
  // The client is closed even after its server went away, to free what libjack holds for it. The
  // ring buffer goes last, since process reads it.
  jack_client_close(client_);
  if (outbox_) jack_ringbuffer_free(outbox_);
}

int JackMidiClient::process(uint32_t frames, void* self) {
  auto* me = static_cast<JackMidiClient*>(self);
  // Pairs with the release store in connect: an input counted here has its port set.
  const int n = me->input_count_.load(std::memory_order_acquire);
  for (int i = 0; i < n; ++i) {
    Input& in = me->inputs_[static_cast<size_t>(i)];
    void* user = in.user.load(std::memory_order_acquire);
    if (!user) continue;
    void* buffer = jack_port_get_buffer(in.port, frames);
    const uint32_t count = jack_midi_get_event_count(buffer);
    for (uint32_t e = 0; e < count; ++e) {
      jack_midi_event_t ev;
      if (jack_midi_event_get(&ev, buffer, e) == 0 && me->hooks_.on_message)
        me->hooks_.on_message(user, ev.buffer, ev.size);
    }
  }
  if (me->out_) {
    void* buffer = jack_port_get_buffer(me->out_, frames);
    jack_midi_clear_buffer(buffer);
    // Each message is its length in one byte, then its bytes.
    while (jack_ringbuffer_read_space(me->outbox_) > 0) {
      unsigned char len = 0;
      jack_ringbuffer_peek(me->outbox_, reinterpret_cast<char*>(&len), 1);
      // send writes the length and the bytes in two steps, and a cycle can fall between them. A
      // length of 3 needs 4 bytes in the buffer; with fewer, the message waits for a later cycle.
      if (jack_ringbuffer_read_space(me->outbox_) < 1u + len) break;
      unsigned char msg[256];
      jack_ringbuffer_read_advance(me->outbox_, 1);
      jack_ringbuffer_read(me->outbox_, reinterpret_cast<char*>(msg), len);
      jack_midi_event_write(buffer, 0, msg, len);
    }
  }
  // Counted after the last use of the users in this cycle, which is what lets release rely on the
  // number.
  me->cycles_.fetch_add(1, std::memory_order_release);
  return 0;
}

std::vector<std::string> JackMidiClient::sources() const {
  std::vector<std::string> names;
  if (gone_) return names;
  // JACK's output ports are the sources here. Our own "out" port matches too and is left out by
  // its prefix.
  const char** ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
  if (!ports) return names;
  for (const char** p = ports; *p; ++p)
    if (std::string(*p).rfind(own_prefix_, 0) != 0) names.emplace_back(*p);
  jack_free(ports);
  return names;
}

int JackMidiClient::connect(const std::string& name, void* user) {
  if (gone_) return -1;
  const int count = input_count_.load();
  int free = -1;
  for (int i = 0; i < count && free < 0; ++i)
    if (inputs_[static_cast<size_t>(i)].source.empty()) free = i;
  if (free < 0) {
    if (count >= kMaxInputs) return -1;
    jack_port_t* port =
        jack_port_register(client_, ("in " + std::to_string(count + 1)).c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!port) return -1;
    inputs_[static_cast<size_t>(count)].port = port;
    input_count_.store(count + 1, std::memory_order_release);
    free = count;
  }
  Input& in = inputs_[static_cast<size_t>(free)];
  // Before the connection: the first message finds its user.
  in.user.store(user, std::memory_order_release);
  const int rc = jack_connect(client_, name.c_str(), jack_port_name(in.port));
  // EEXIST means the connection is there already, which serves as well. On failure the source
  // stays empty, so a later call can take this port.
  if (rc != 0 && rc != EEXIST) {
    in.user.store(nullptr);  // no connection, so no message came with it
    return -1;
  }
  in.source = name;
  return free;
}

bool JackMidiClient::release(int input) {
  if (input < 0 || input >= input_count_.load()) return true;
  Input& in = inputs_[static_cast<size_t>(input)];
  if (in.source.empty()) return true;
  // The source port is gone (JACK disconnected it) or goes now.
  if (!gone_) jack_disconnect(client_, in.source.c_str(), jack_port_name(in.port));
  in.user.store(nullptr, std::memory_order_seq_cst);
  in.source.clear();
  if (gone_) return true;
  // A cycle under way may still hold the old user: two more and it is done.
  return wait_cycles(2, 1000);
}

// From a count of 10, the cycle under way may hold the old user and makes it 11; at 12 a cycle
// begun after the change has ended too. When the server is gone the answer is also true, since no
// cycle runs then.
bool JackMidiClient::wait_cycles(int n, int timeout_ms) const {
  const uint64_t from = cycles_.load(std::memory_order_seq_cst);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (cycles_.load(std::memory_order_acquire) < from + static_cast<uint64_t>(n)) {
    if (gone_ || std::chrono::steady_clock::now() > until) return gone_.load();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return true;
}

bool JackMidiClient::send(const uint8_t* bytes, size_t n) {
  if (!outbox_ || gone_ || n == 0 || n > 255) return false;
  // Room for length and bytes is checked first, so a message goes in whole or not at all. The ring
  // buffer allows one writing thread at a time.
  if (jack_ringbuffer_write_space(outbox_) < 1 + n) return false;
  const unsigned char len = static_cast<unsigned char>(n);
  jack_ringbuffer_write(outbox_, reinterpret_cast<const char*>(&len), 1);
  jack_ringbuffer_write(outbox_, reinterpret_cast<const char*>(bytes), n);
  return true;
}

}  // namespace mk
