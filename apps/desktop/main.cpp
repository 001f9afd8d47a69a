/*
 * Passes the command line on and returns the resulting exit code.
 */
#include "apps/desktop/desktop_app.h"

int main(int argc, char** argv) { return mk::desktop::desktop_main(argc, argv); }
