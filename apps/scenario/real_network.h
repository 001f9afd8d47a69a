// The scenario runner against a real library server (--server-url): the
// desktop's network backend in place of scripted replies, and frames run in
// real time, 60 a second, so that replies arrive as they do in the app.
#pragma once

#include "apps/scenario/scenario.h"
#include "platform/headless/host.h"

namespace mk {

// The real network for options with a server address; {} otherwise (the
// scripted network). Sets the deployment's address and access value.
headless::HeadlessHost::NetFactory real_network(const ScenarioOptions& options);
void apply_deployment(const ScenarioOptions& options, Deployment& deployment);

// Runs n frames; in real time each frame starts 1/frame-rate seconds after
// the one before, and the headless clock keeps counting frames.
void run_frames(headless::HeadlessHost& host, int n, bool real_time);
// Advances the clock by ms; in real time the runner also waits that long.
void run_wait(headless::HeadlessHost& host, double ms, bool real_time);

}  // namespace mk
