// The console runner on Windows: CreateProcessW with the command line as it stands (the
// child splits it itself), no command interpreter, a console without a window; the
// child's standard output and error into one pipe that the reader waits on with a time
// limit, standard input from a second pipe; the child and what it starts in a job object,
// so that ending it ends its whole tree. Each output line that is well-formed UTF-8 is taken
// as it is; any other line is in the console's code page (the OEM code page) and turned into
// the program's text.
#include "platform/ConsoleRunner.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/ConsoleRunnerParts.h"
#include "platform/CurrentFolder.h"
#include "platform/ProgramSearchParts.h"
#include "platform/Utf8.h"
#include "platform/windows/Text.h"

namespace platform {

namespace {

using windows::Handle;
using windows::Wide;

// What a child that Stop or a time limit ended exits with (Windows has no signals): the
// code of a console program ended from outside.
constexpr UINT StoppedExitCode = 0xC000013A;  // STATUS_CONTROL_C_EXIT

std::string SystemFolder(UINT (*get)(LPWSTR, UINT)) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {  // grown as the system asks: no path is cut
    const UINT length = get(buffer.data(), static_cast<UINT>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return windows::Utf8(std::wstring_view(buffer.data(), length));
    buffer.resize(length + 1);
  }
}

UINT WindowsFolder(LPWSTR buffer, UINT size) { return ::GetWindowsDirectoryW(buffer, size); }
UINT SystemDirectory(LPWSTR buffer, UINT size) { return ::GetSystemDirectoryW(buffer, size); }

// The console's code page of a child: the OEM code page, unless the console says otherwise.
UINT ChildCodePage() {
  const UINT console = ::GetConsoleOutputCP();
  return console ? console : ::GetOEMCP();
}

// Only one thread at a time marks handles as inheritable and starts a child, so that no
// child inherits the pipe ends of another.
std::mutex startMutex;

// A pipe from the child to us: a named pipe whose end of ours reads with a time limit.
bool OutputPipe(Handle& ours, Handle& childs) {
  static std::atomic<unsigned> serial{0};
  wchar_t name[96];
  std::swprintf(name, 96, L"\\\\.\\pipe\\quarnel-runner-%lu-%u", ::GetCurrentProcessId(), serial++);
  ours = Handle(::CreateNamedPipeW(name, PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                   PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
                                   1 << 20, 0, nullptr));
  if (!ours) return false;
  childs = Handle(::CreateFileW(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return static_cast<bool>(childs);
}

struct WindowsChild final : ConsoleRunner::Child {
  Handle process, job;
  Handle output;  // ours of the output pipe, read overlapped
  Handle input;   // ours of the input pipe
  Handle readDone = Handle(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  OVERLAPPED overlapped{};
  bool reading = false;  // a read into buffer is under way
  std::vector<char> buffer = std::vector<char>(1 << 18);
  UINT codePage = ChildCodePage();
  std::mutex mutex;  // keeps Kill from ending a child that has been reaped
  bool reaped = false;

  ~WindowsChild() override {
    if (reading) {
      ::CancelIoEx(output.Get(), &overlapped);
      DWORD ignored = 0;
      ::GetOverlappedResult(output.Get(), &overlapped, &ignored, TRUE);
    }
  }

  // Hands n bytes read to lines; each line becomes the program's text once it is split off
  // (LineDecoder): a line end is one byte in UTF-8 and in every console code page.
  void Take(DWORD n, PendingLines& lines) { lines.Feed(std::string_view(buffer.data(), n)); }
  ReadResult End(PendingLines&) { return ReadResult::kEnd; }

  // A line that is well-formed UTF-8 stands as it is (our harvester and any program that
  // writes UTF-8); another is in the console's code page, as console programs write.
  PendingLines::Decoder LineDecoder() const override {
    return [codePage = codePage](std::string_view line, std::string& out, bool partial) {
      if (IsValidUtf8(line, partial)) return false;
      out = windows::FromCodePage(line, codePage);
      return true;
    };
  }

  // Starts a read unless one is under way; kData with its bytes when it completed at once.
  ReadResult Begin(PendingLines& lines) {
    if (reading) return ReadResult::kNothing;
    overlapped = OVERLAPPED{};
    overlapped.hEvent = readDone.Get();
    DWORD n = 0;
    if (::ReadFile(output.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n, &overlapped)) {
      ::ResetEvent(readDone.Get());
      if (n == 0) return ReadResult::kNothing;
      Take(n, lines);
      return ReadResult::kData;
    }
    if (::GetLastError() != ERROR_IO_PENDING) return End(lines);
    reading = true;
    return ReadResult::kNothing;
  }

  // The end of the read under way, waiting at most timeoutMs.
  ReadResult Complete(PendingLines& lines, DWORD timeoutMs) {
    if (::WaitForSingleObject(readDone.Get(), timeoutMs) != WAIT_OBJECT_0) return ReadResult::kNothing;
    DWORD n = 0;
    const bool ok = ::GetOverlappedResult(output.Get(), &overlapped, &n, FALSE);
    reading = false;
    ::ResetEvent(readDone.Get());
    if (!ok) return ::GetLastError() == ERROR_OPERATION_ABORTED ? ReadResult::kNothing : End(lines);
    if (n == 0) return ReadResult::kNothing;
    Take(n, lines);
    return ReadResult::kData;
  }

  ReadResult Read(PendingLines& lines, int timeoutMs) override {
    const ReadResult begun = Begin(lines);
    if (begun != ReadResult::kNothing || !reading) return begun;
    return Complete(lines, static_cast<DWORD>(timeoutMs));
  }

  ReadResult ReadAvailable(PendingLines& lines) override {
    if (reading) {
      const ReadResult done = Complete(lines, 0);
      if (done != ReadResult::kNothing || !reading) return done;
      ::CancelIoEx(output.Get(), &overlapped);
      return Complete(lines, INFINITE);  // the bytes it had taken, if any
    }
    DWORD available = 0;
    if (!::PeekNamedPipe(output.Get(), nullptr, 0, nullptr, &available, nullptr) || available == 0) return End(lines);
    const ReadResult begun = Begin(lines);
    return reading ? Complete(lines, INFINITE) : begun;
  }

  bool HasExited() override { return ::WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0; }

  void Kill() override {
    std::lock_guard lock(mutex);
    if (reaped) return;
    if (!job || !::TerminateJobObject(job.Get(), StoppedExitCode)) ::TerminateProcess(process.Get(), StoppedExitCode);
  }

  ExitStatus Reap() override {
    ::WaitForSingleObject(process.Get(), INFINITE);
    std::lock_guard lock(mutex);
    DWORD code = 0;
    ::GetExitCodeProcess(process.Get(), &code);
    reaped = true;
    return {static_cast<int>(code), 0};
  }

  void Write(std::string_view bytes) override {
    const std::string text = windows::ToCodePage(bytes, codePage);
    for (std::string_view rest = text; !rest.empty();) {
      DWORD written = 0;
      if (!::WriteFile(input.Get(), rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) || written == 0)
        return;  // the child has closed its input
      rest.remove_prefix(written);
    }
  }
};

// A job whose processes all end when it is closed.
Handle MakeJob() {
  Handle job(::CreateJobObjectW(nullptr, nullptr));
  if (!job) return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) job.Close();
  return job;
}

}  // namespace

namespace search {

bool IsExecutableFile(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string CurrentFolderEntry() {
  try {
    return CurrentFolder();
  } catch (const std::exception&) {
    return {};  // no current folder to search
  }
}

std::vector<std::string> SystemFolders() {
  const std::string windowsFolder = SystemFolder(WindowsFolder);
  std::vector<std::string> folders{SystemFolder(SystemDirectory)};
  if (!windowsFolder.empty()) folders.push_back(windowsFolder + "\\System");
  folders.push_back(windowsFolder);
  return folders;
}

std::string PathVariable() {
  std::vector<wchar_t> path(32767);
  const DWORD length = ::GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size()));
  return length > 0 && length < path.size() ? windows::Utf8(std::wstring_view(path.data(), length)) : "";
}

}  // namespace search

std::unique_ptr<ConsoleRunner::Child> ConsoleRunner::Child::Spawn(const std::string& commandLine,
                                                                  std::string& failure) {
  const std::vector<std::string> args = SplitCommandLine(commandLine);
  if (args.empty()) return nullptr;
  const std::string program = FindProgram(args[0]);
  if (program.empty()) return nullptr;
  auto child = std::make_unique<WindowsChild>();
  Handle childOutput, childInput;
  HANDLE inputRead = nullptr, inputWrite = nullptr;
  if (!child->readDone || !OutputPipe(child->output, childOutput) ||
      !::CreatePipe(&inputRead, &inputWrite, nullptr, 0)) {
    failure = windows::LastError().message();
    return nullptr;
  }
  childInput = Handle(inputRead);
  child->input = Handle(inputWrite);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = childInput.Get();
  startup.hStdOutput = childOutput.Get();
  startup.hStdError = childOutput.Get();
  std::wstring line = Wide(commandLine);
  const std::wstring application = Wide(program);
  PROCESS_INFORMATION started{};
  {
    std::lock_guard lock(startMutex);
    ::SetHandleInformation(childInput.Get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    ::SetHandleInformation(childOutput.Get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    const bool ok = ::CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE,
                                     CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr,
                                     &startup, &started);
    if (!ok) failure = windows::LastError().message();
    childInput.Close();
    childOutput.Close();
    if (!ok) return nullptr;
  }
  child->process = Handle(started.hProcess);
  Handle thread(started.hThread);
  child->job = MakeJob();
  if (child->job && !::AssignProcessToJobObject(child->job.Get(), child->process.Get())) child->job.Close();
  ::ResumeThread(thread.Get());
  return child;
}

std::string ExitStatus::Text() const {
  if (Code < 0) {  // a status of the system, such as 0xC000013A
    char text[32];
    std::snprintf(text, sizeof text, "exit code 0x%08X", static_cast<unsigned>(Code));
    return text;
  }
  return "exit code " + std::to_string(Code);
}

}  // namespace platform
