// The window's harvest at full speed, offscreen, as a user starts it: the project and source
// typed in, Find Directories, File > Harvest at Full Speed, Quarnel Tallow confirmed. Prints
// how long the run took from the click to the completion message, and with --gaps the
// longest time between two turns of the main thread's event loop during the run and after
// it, while the summary goes into the memo (a zero-interval timer marks every turn; it keeps
// the main thread busy, so the run's time is taken without it).
//   window_full_speed PROJECT SOURCE [--gaps]      (bench/window_full_speed.sh runs it)
#include <stdlib.h>

#include <QByteArray>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/main.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Forms.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: window_full_speed PROJECT SOURCE [--gaps]\n");
    return 2;
  }
  const std::string project = argv[1], source = argv[2];
  const bool gaps = argc > 3 && std::string(argv[3]) == "--gaps";
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A registry store of the run's own, so that no setting of the user's is read or written.
  const std::filesystem::path config =
      std::filesystem::temp_directory_path() / ("window_full_speed." + std::to_string(::getpid()));
  std::filesystem::create_directories(config);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);

  using Clock = std::chrono::steady_clock;
  int status = 0;
  {
    TApplication app(argc, argv);
    TQuarnelForm window;
    window.ShowForm();
    window.EditWXSPathFile->SetText(project);
    window.EditRipBasePath->SetText(source);
    window.ButtonLoadBasePathsToFragmentClick(nullptr);
    window.FullSpeed1->SetChecked(true);

    bool ended = false;
    Clock::time_point start, endedAt;
    std::string message;
    TMsgDlgType kind = TMsgDlgType::mtInformation;
    SetDialogHook([&](const TDialogInfo& info) {
      if (info.Kind == TMsgDlgType::mtConfirmation) return mrYes;
      if (!ended) {
        ended = true;
        endedAt = Clock::now();
        message = info.Message;
        kind = info.Kind;
      }
      return mrOk;
    });

    // The window shown, laid out and painted, and its event loop idle, before the click.
    {
      QEventLoop settle;
      QTimer::singleShot(300, &settle, &QEventLoop::quit);
      settle.exec();
    }
    QEventLoop loop;
    QTimer turns;
    turns.setInterval(0);
    Clock::time_point last;
    Clock::duration longestInRun{}, longestAfter{};
    Clock::time_point longestInRunEnded;  // when the longest gap of the run ended
    long turnCount = 0;
    QObject::connect(&turns, &QTimer::timeout, [&] {
      const Clock::time_point now = Clock::now();
      if (ended) {
        longestAfter = std::max(longestAfter, now - last);
      } else if (now - last > longestInRun) {
        longestInRun = now - last;
        longestInRunEnded = now;
      }
      last = now;
      ++turnCount;
    });
    // Once the message is up, the loop runs one second more: the summary goes into the memo.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (ended && Clock::now() - endedAt > std::chrono::seconds(1)) loop.quit();
    });
    watch.start(50);
    start = last = Clock::now();
    if (gaps) turns.start();
    window.ButtonTallowClick(nullptr);  // returns at once: the run goes on on its threads
    loop.exec();
    turns.stop();
    SetDialogHook(nullptr);

    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("window_run_s=%.3f components=%zu memo_lines=%d status=\"%s\"", ms(endedAt - start) / 1000,
                ComponentRefs ? ComponentRefs->size() : 0, window.MemoTallow->Lines().Count(),
                window.StatusBar1->SimpleText().c_str());
    if (gaps)
      std::printf(" longest_gap_in_run_ms=%.1f (ending %.0f ms after the click) longest_gap_after_ms=%.1f turns=%ld",
                  ms(longestInRun), ms(longestInRunEnded - start), ms(longestAfter), turnCount);
    std::printf("\n");
    if (kind != TMsgDlgType::mtInformation) {
      std::fprintf(stderr, "window_full_speed: the run did not end well:\n%s\n", message.c_str());
      status = 1;
    }
  }
  std::filesystem::remove_all(config);
  return status;
}
