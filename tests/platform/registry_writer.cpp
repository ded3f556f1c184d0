// A second program for the registry tests: writes an integer and a text per round into one
// key of a registry file, each through its own store, as separate program runs would.
//   registry_writer <file> <key> <value prefix> <rounds>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/RegistryStore.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: registry_writer <file> <key> <value prefix> <rounds>\n";
    return 2;
  }
  const std::string prefix = argv[3];
  const int rounds = std::atoi(argv[4]);
  try {
    for (int i = 0; i < rounds; ++i) {
      platform::RegistryStore store(argv[1]);
      store.OpenKey(argv[2], true);
      store.WriteInteger(prefix + std::to_string(i), i);
      store.WriteString(prefix + "text" + std::to_string(i), prefix + " wrote " + std::to_string(i));
    }
  } catch (const platform::RegistryError& e) {
    std::cerr << "registry_writer: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
