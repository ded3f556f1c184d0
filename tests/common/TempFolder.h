#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/Files.h"
#include "platform/Paths.h"

namespace testing_support {

class TempFolder {
 public:
  TempFolder() {
#ifdef _WIN32
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::string name = "quarnel-test-" + std::to_string(random());
      const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
      if (std::filesystem::create_directory(path)) path_ = platform::PathText(path);
    }
    if (path_.empty()) throw std::runtime_error("cannot make a temporary folder");
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "quarnel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
#endif
  }
  ~TempFolder() {
    std::error_code ignored;
    const std::filesystem::path path = platform::NativePath(path_);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  // A path inside, joined with the system's delimiter (names may hold "/" on POSIX).
  std::string operator/(const std::string& name) const { return path_ + platform::PathDelim + name; }

 private:
  std::string path_;
};

// Paths are the program's text (UTF-8), as everywhere: files named outside the ANSI code
// page are reached on Windows too.
inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(platform::NativePath(path), std::ios::binary | std::ios::trunc);
  out << content;
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

// Waits until another process has made the file, for at most ten seconds.
inline bool WaitForFile(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(platform::NativePath(path))) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(platform::NativePath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testing_support
