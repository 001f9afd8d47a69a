// The master stage for the browser's output: the same master gain and
// true-peak limiter as every other output (limiter.h), compiled on its own
// into master.wasm (the web build only) for the sampler on the audio thread
// (platform/web/js/sound_worklet.js), which runs no other WebAssembly. The sampler writes
// a block of mono frames into the buffer as stereo pairs, runs the stage and
// reads the block back.
#include "audio/limiter.h"

namespace {

constexpr int kBlock = 128;  // the audio thread's render quantum
mk::Limiter* stage = nullptr;
float frames[2 * kBlock];

}  // namespace

extern "C" {

// Makes the stage for the output's rate; gives its delay in frames.
int mk_master_start(int rate) {
  delete stage;
  stage = new mk::Limiter(mk::MasterSettings{}, rate);
  return stage->latency();
}

float* mk_master_buffer() { return frames; }

// Runs the stage over the first `count` frames of the buffer (at most a block).
void mk_master_process(int count) {
  if (stage && count > 0 && count <= kBlock) stage->process(frames, count);
}

// The limiter's gain on the latest frame (1 at rest), for the page's tests.
float mk_master_gain() { return stage ? stage->gain() : 1; }
}
