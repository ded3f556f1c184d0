// A harvester that writes the OEM code page, as console programs do: it runs tallow.exe
// (beside it) with its own arguments and writes tallow's UTF-8 output converted to the
// OEM code page, a character that the code page lacks as "?". Exits with tallow's code.
#include <windows.h>

#include <string>

int main() {
  wchar_t self[32768];
  const DWORD length = ::GetModuleFileNameW(nullptr, self, 32768);
  std::wstring tallow(self, length);
  tallow = tallow.substr(0, tallow.rfind(L'\\') + 1) + L"tallow.exe";
  std::wstring line = ::GetCommandLineW();  // the program, then the arguments as given
  const bool quoted = !line.empty() && line[0] == L'"';
  const std::size_t end = quoted ? line.find(L'"', 1) + 1 : line.find(L' ');
  line = L"tallow.exe" + (end == std::wstring::npos ? std::wstring() : line.substr(end));

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!::CreatePipe(&read, &write, &inherit, 0)) return 90;
  ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write;
  startup.hStdError = write;
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(tallow.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started))
    return 91;
  ::CloseHandle(write);
  std::string utf8;
  char buffer[1 << 16];
  DWORD n = 0;
  while (::ReadFile(read, buffer, sizeof buffer, &n, nullptr) && n > 0) utf8.append(buffer, n);
  ::WaitForSingleObject(started.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(started.hProcess, &code);

  std::wstring wide(static_cast<std::size_t>(
                        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0)),
                    L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        static_cast<int>(wide.size()));
  std::string oem(static_cast<std::size_t>(::WideCharToMultiByte(
                      CP_OEMCP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr)),
                  '\0');
  ::WideCharToMultiByte(CP_OEMCP, 0, wide.data(), static_cast<int>(wide.size()), oem.data(),
                        static_cast<int>(oem.size()), nullptr, nullptr);
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), oem.data(), static_cast<DWORD>(oem.size()), &written, nullptr);
  return static_cast<int>(code);
}
