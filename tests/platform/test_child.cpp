// A child for the runner's tests on Windows, doing what its arguments say, in order:
//   out TEXT     TEXT and a line end on standard output     err TEXT   the same on standard error
//   raw TEXT     TEXT without a line end (then flushed)      bytes HEX  the bytes given in hex
//   lines N      the numbers 1 to N, one a line               read       reads a line, prints "got LINE"
//   sleep MS     waits MS milliseconds                        pid        prints its process id
//   spawn ...    starts itself with the rest of the arguments and ends at once; the new
//                child shares its standard streams
//   tree         starts itself as "pid sleep 60000" and goes on
//   write F T    writes the text T into the file F
//   exit N       ends with exit code N (the end of the arguments ends with 0)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Starts this program again with the arguments (plain ASCII words).
void Spawn(int from, int argc, char** argv) {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring line = L"quarnel_test_child";
  for (int i = from; i < argc; ++i) {
    line += L" ";
    for (const char* c = argv[i]; *c; ++c) line += static_cast<wchar_t>(static_cast<unsigned char>(*c));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (::CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started)) {
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
  }
}

}  // namespace

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);  // the bytes as given: no CR before each LF
  _setmode(_fileno(stderr), _O_BINARY);

  for (int i = 1; i < argc; ++i) {
    const std::string command = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : "";
    if (command == "spawn") {
      Spawn(i + 1, argc, argv);
      return 0;
    }
    if (command == "tree") {
      char pid[] = "pid", sleep[] = "sleep", time[] = "60000";
      char* grandchild[] = {argv[0], pid, sleep, time};
      Spawn(1, 4, grandchild);
    } else if (command == "write" && i + 2 < argc) {
      if (std::FILE* file = std::fopen(argv[i + 1], "wb")) {
        std::fputs(argv[i + 2], file);
        std::fclose(file);
      }
      i += 2;
    } else if (command == "pid") {
      std::printf("%lu\n", ::GetCurrentProcessId());
    } else if (command == "read") {
      char line[4096] = "";
      if (std::fgets(line, sizeof line, stdin)) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        std::printf("got %s\n", text.c_str());
      }
    } else {
      ++i;
      if (command == "out") std::printf("%s\n", value);
      if (command == "err") std::fprintf(stderr, "%s\n", value);
      if (command == "raw") std::printf("%s", value);
      if (command == "bytes")
        for (const char* c = value; c[0] && c[1]; c += 2)
          std::putchar(static_cast<int>(std::strtol(std::string(c, 2).c_str(), nullptr, 16)));
      if (command == "lines") {  // in one piece, as a harvester writes many lines
        // (line by line, each write to a pipe under wine is a call to the wine server, which
        // a loaded machine makes slow enough to hold 20,000 lines up for half a minute)
        std::string text;
        for (int n = 1; n <= std::atoi(value); ++n) text += std::to_string(n) + "\n";
        std::fflush(stdout);
        DWORD written = 0;
        ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
      }
      if (command == "sleep") {
        std::fflush(stdout);
        ::Sleep(static_cast<DWORD>(std::atoi(value)));
      }
      if (command == "exit") {
        std::fflush(stdout);
        std::exit(std::atoi(value));
      }
    }
    std::fflush(stdout);
    std::fflush(stderr);
  }
  return 0;
}
