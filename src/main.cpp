#include "cmdline/startup.h"

int main(int argc, char** argv) { return vellix::startup(argc, argv); }
