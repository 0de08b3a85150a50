/*
 * Passes the process arguments and vellix_main to startup, whose result becomes the exit status.
 */
#include "command/driver.h"
#include "startup.h"

int main(int argc, char** argv) {
  return vellix::startup(argc, argv, vellix::vellix_main);
}
