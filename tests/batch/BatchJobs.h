#pragma once
// The tree that the tests of quarnel harvesting several folders at once run on.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/common/RunCaptured.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WixSupport.h"

namespace batch_jobs {

namespace fs = std::filesystem;
using testing_support::MaskGuids;
using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunCaptured;
using testing_support::TempFolder;
using testing_support::WriteFile;

const std::string Bin = QUARNEL_BIN_DIR;

// A project Wix/Product.wxs and a source Wix/Src of ten folders of different sizes, two
// with blanks in their names, nested folders, empty ones, and names with "&".
class BatchJobs : public testing::Test {
 protected:
  void SetUp() override {
    project = base / "Wix";
    projectFile = project + "/Product.wxs";
    fs::create_directories(project);
    WriteFile(projectFile, "");
    for (int f = 0; f < 10; ++f) {
      const std::string folder = project + "/Src/" + Name(f);
      fs::create_directories(folder + "/empty");
      for (int s = 0; s < f % 4; ++s) {
        const std::string sub = folder + "/sub " + std::to_string(s) + (s == 1 ? " & more" : "");
        fs::create_directories(sub + "/deeper");
        for (int i = 0; i < 3 + f; ++i) WriteFile(sub + "/file " + std::to_string(i) + ".dll", "x");
        WriteFile(sub + "/deeper/z.txt", "z");
      }
      for (int i = 0; i < 40 * f; ++i) WriteFile(folder + "/m" + std::to_string(i) + ".txt", "m");
    }
  }

  static std::string Name(int f) {
    return f == 3 ? "Program Files" : f == 6 ? "Common Files" : "Folder" + std::to_string(f);
  }

  ProgramResult Quarnel(std::vector<std::string> args) {
    args.insert(args.begin(), {Bin + "/quarnel", "--project", projectFile});
    return RunCaptured(args, base.Path());
  }
  // The files in the project folder, by name.
  std::map<std::string, std::string> ProjectFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(project))
      if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFile(entry.path().string());
    return files;
  }
  static std::map<std::string, std::string> Masked(std::map<std::string, std::string> files) {
    for (auto& [name, text] : files) text = MaskGuids(text);
    return files;
  }

  TempFolder base;
  std::string project, projectFile;
};

}  // namespace batch_jobs
