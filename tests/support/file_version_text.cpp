// Prints FileVersionText of the file named: what the window's About shows for it.
#include <cstdio>

#include "support/ApplicationWorkUnit.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: file_version_text FILE\n", stderr);
    return 2;
  }
  std::printf("%s\n", FileVersionText(argv[1]).c_str());
  return 0;
}
