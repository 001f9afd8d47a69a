/*
 * Hands the command line to the scenario runner and returns its exit code.
 */
#include "apps/scenario/scenario.h"

int main(int argc, char** argv) { return mk::scenario_main(argc, argv); }
