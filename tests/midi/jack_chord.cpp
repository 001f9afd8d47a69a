// A MIDI controller in a process of its own, for a test whose JACK server
// goes away under it (a client of a dead server is best left to a process
// that ends with it):
//   mk-jack-chord NAME NOTE...
// connects as client NAME with an output port "out" and sends a message the
// app's keys ignore (the null RPN's other half) every cycle until SIGUSR1,
// then the note-ons of NOTES once, and waits to be killed.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <vector>

namespace {

std::atomic<bool> chord{false};
std::vector<unsigned char> notes;
jack_port_t* out = nullptr;
bool sent = false;

int process(jack_nframes_t n, void*) {
  void* buffer = jack_port_get_buffer(out, n);
  jack_midi_clear_buffer(buffer);
  if (sent) return 0;
  if (!chord.load()) {
    const unsigned char ping[3] = {0xB0, 100, 127};
    jack_midi_event_write(buffer, 0, ping, 3);
    return 0;
  }
  for (unsigned char note : notes) {
    const unsigned char on[3] = {0x90, note, 100};
    jack_midi_event_write(buffer, 0, on, 3);
  }
  sent = true;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  for (int i = 2; i < argc; ++i) notes.push_back(static_cast<unsigned char>(std::atoi(argv[i]) & 0x7F));
  signal(SIGUSR1, [](int) { chord = true; });
  jack_status_t st;
  jack_client_t* c = jack_client_open(argv[1], JackNoStartServer, &st);
  if (!c) return 1;
  out = jack_port_register(c, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  jack_set_process_callback(c, process, nullptr);
  if (!out || jack_activate(c) != 0) return 1;
  while (true) pause();
}
