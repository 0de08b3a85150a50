/* The floor for the start-up: a C program that makes the system calls the
 * listing makes when no name it is given exists (standard output's and
 * standard error's kinds asked, the name opened and then asked for) and
 * writes the same message. What it costs beyond the kernel's start of a
 * process is the C library's own start-up.
 *   startup_floor NAME */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv) {
  static const char message[] = "No files found!!\r\n";
  struct stat st;
  if (argc < 2) return 2;
  fstat(1, &st);
  fstat(2, &st);
  int fd = open(argv[1], O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return 0;
  }
  if (stat(argv[1], &st) == 0) return 0;
  return write(2, message, sizeof message - 1) == sizeof message - 1 ? 1 : 2;
}
