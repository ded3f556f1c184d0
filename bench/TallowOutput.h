/*
 * Builds the input of the harvest and stream benchmarks as plain text, so that making it needs
 * neither tallow nor a real folder. The result has 2088 lines: 4 opening ones, 104 for each
 * subfolder and 4 closing ones.
 */
#pragma once
// tallow's output for one first-level folder of the benchmarks' tree, the folder at source:
// 20 subfolders of 100 files.
#include <string>
#include <vector>

inline std::vector<std::string> TallowFolderOutput(const std::string& source) {
  // The top folder's name is what follows the last slash of source; without a slash, npos + 1
  // wraps to 0 and the whole string is taken.
  std::vector<std::string> lines = {
      "<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">", "    <Fragment>",
      "        <DirectoryRef Id=\"TARGETDIR\">",
      "            <Directory Id=\"directory0\" Name=\"" + source.substr(source.rfind('/') + 1) + "\">"};
  // Runs on across the subfolders, so the ids stay unique (file0 to file1999) although the file
  // names repeat.
  int file = 0;
  for (int s = 0; s < 20; ++s) {
    const std::string sub = "Sub Folder " + std::to_string(s);
    lines.push_back("                <Directory Id=\"directory" + std::to_string(s + 1) + "\" Name=\"" + sub + "\">");
    lines.push_back("                    <Component Id=\"component" + std::to_string(s) + "\" Guid=\"PUT-GUID-HERE\">");
    for (int i = 0; i < 100; ++i, ++file) {
      const std::string name = "Module " + std::to_string(i) + ".dll";
      lines.push_back("                        <File Id=\"file" + std::to_string(file) + "\" Name=\"" + name +
                      "\" Source=\"" + source + "/" + sub + "/" + name + "\" />");
    }
    lines.push_back("                    </Component>");
    lines.push_back("                </Directory>");
  }
  for (const char* end : {"            </Directory>", "        </DirectoryRef>", "    </Fragment>", "</Wix>"})
    lines.emplace_back(end);
  return lines;
}
