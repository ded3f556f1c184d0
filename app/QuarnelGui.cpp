// QuarnelGui: the program start. Initialises the application, names it "Quarnel", creates
// the main window and runs the message loop until the window closes.
#include <cstdio>
#include <cstdlib>

#include "app/main.h"
#include "platform/Memory.h"

namespace {

// Qt gives up with a cryptic message when there is no display; say what to do instead.
bool HasDisplay() {
#if defined(__unix__) && !defined(__APPLE__)
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
#else
  return true;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  platform::PrepareMemoryForThreads();  // a harvest at full speed takes folders side by side
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "QuarnelGui: there is no display to open the window on (DISPLAY is not set).\n"
                 "Start it under a virtual display instead:\n"
                 "  xvfb-run -a -s \"-screen 0 1280x1024x24\" %s\n",
                 argv[0]);
    return 1;
  }
  TApplication application(argc, argv);
  application.SetTitle("Quarnel");
  TQuarnelForm form;
  application.CreateForm(&form);
  return application.Run();
}
