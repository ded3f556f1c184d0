#pragma once
// The WiX side of the harvest tests: the GUID texts in fragments, and installers that wixl
// builds from a product holding the harvested components, listed by msiextract.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/common/RunCaptured.h"

namespace testing_support {

// The lines of a text without their line ends; the last line may lack one.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
    lines.push_back(text.substr(from, end - from));
  if (from < text.size()) lines.push_back(text.substr(from));
  return lines;
}

// A GUID text as the harvest writes it: registry form, upper case, version 4 (random) or 5
// (derived from a name).
inline const std::regex GuidPattern("\\{[0-9A-F]{8}-[0-9A-F]{4}-[45][0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");

// The text with every GUID text replaced by "{GUID}".
inline std::string MaskGuids(const std::string& text) { return std::regex_replace(text, GuidPattern, "{GUID}"); }

// The distinct GUID texts in a text.
inline std::set<std::string> Guids(const std::string& text) {
  std::set<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), GuidPattern), end; it != end; ++it) found.insert(it->str());
  return found;
}

// A product that installs into "Program Files/Test"; REFS stands for the lines of the
// feature's component references.
inline const char* const ProductTemplate = R"(<?xml version="1.0" encoding="windows-1252"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Test" Language="1033" Version="1.0.0.0" Manufacturer="Quarnel tests"
           UpgradeCode="{0C7E5D1A-52B4-4F55-8E0B-6A4F1D2C9B31}">
    <Package InstallerVersion="200" Compressed="yes" />
    <Media Id="1" Cabinet="product.cab" EmbedCab="yes" />
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFilesFolder">
        <Directory Id="INSTALLDIR" Name="Test" />
      </Directory>
    </Directory>
    <Feature Id="Main" Level="1">
REFS
    </Feature>
  </Product>
</Wix>
)";

// The product with the reference lines in its feature.
inline std::string ProductWithRefs(const std::vector<std::string>& refs) {
  std::string lines;
  for (const std::string& ref : refs) lines += ref + "\n";
  std::string product = ProductTemplate;
  product.replace(product.find("REFS\n"), 5, lines);
  return product;
}

// Builds Install.msi in the project folder with wixl from Product.wxs and the fragment
// files (with the definitions, "NAME=value", given as -D), and gives the paths msiextract
// lists in it.
inline void BuildInstaller(const std::string& project, const std::vector<std::string>& fragments,
                           std::vector<std::string>& listed, const std::vector<std::string>& definitions = {}) {
  std::vector<std::string> wixlArgs = {"/usr/bin/wixl", "-o", "Install.msi", "Product.wxs"};
  wixlArgs.insert(wixlArgs.end(), fragments.begin(), fragments.end());
  for (const std::string& definition : definitions) wixlArgs.insert(wixlArgs.end(), {"-D", definition});
  const ProgramResult wixl = RunCaptured(wixlArgs, project);
  ASSERT_EQ(wixl.exitCode, 0) << wixl.out << wixl.err;
  const ProgramResult listing = RunCaptured({"/usr/bin/msiextract", "-l", "Install.msi"}, project);
  ASSERT_EQ(listing.exitCode, 0) << listing.err;
  listed = Lines(listing.out);
}

// Where the product installs the files of the trees: their paths from the source folder,
// under "Program Files/Test".
inline std::set<std::string> InstalledPaths(const std::string& source, const std::vector<std::string>& trees) {
  std::set<std::string> paths;
  for (const std::string& tree : trees)
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree))
      if (entry.is_regular_file())
        paths.insert("Program Files/Test/" + std::filesystem::relative(entry.path(), source).string());
  return paths;
}

// First-level folders as Windows install trees name them: several share the name before
// their last dot ("Microsoft", "1").
inline const std::vector<std::string> DottedFolders = {"Microsoft.NET", "Microsoft.VC90.CRT", "1.0", "1.1", "Plain"};

// Each of the folders under source, with a file and a subfolder holding another.
inline void MakeTree(const std::string& source, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    std::filesystem::create_directories(source + "/" + folder + "/sub.d");
    std::ofstream(source + "/" + folder + "/" + folder + ".dll") << folder;
    std::ofstream(source + "/" + folder + "/sub.d/readme.txt") << folder << " readme";
  }
}

// The values of the Id attributes of every <element in the text, in their order.
inline std::vector<std::string> ElementIds(const std::string& text, const std::string& element) {
  const std::regex pattern("<" + element + " Id=\"([^\"]*)\"");
  std::vector<std::string> ids;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) ids.push_back((*it)[1].str());
  return ids;
}

// The ComponentRef lines of a summary.
inline std::vector<std::string> RefLines(const std::vector<std::string>& summary) {
  std::vector<std::string> refs;
  for (const std::string& line : summary)
    if (line.find("<ComponentRef ") != std::string::npos) refs.push_back(line);
  return refs;
}

// The rows of a table of the Install.msi in the folder, as msiinfo exports it, split into
// their columns.
inline std::vector<std::vector<std::string>> TableRows(const std::string& folder, const std::string& table) {
  const ProgramResult result = RunCaptured({"/usr/bin/msiinfo", "export", "Install.msi", table}, folder);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::vector<std::vector<std::string>> rows;
  const std::vector<std::string> lines = Lines(result.out);
  for (std::size_t i = 3; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> columns;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
      columns.push_back(line.substr(from, tab - from));
    columns.push_back(line.substr(from));
    rows.push_back(columns);
  }
  return rows;
}

// Each component's ComponentId by the install path of its directory below INSTALLDIR
// (folders joined with "/"), from the Install.msi in the folder.
inline std::map<std::string, std::string> ComponentIdsByFolder(const std::string& folder) {
  std::map<std::string, std::pair<std::string, std::string>> directories;  // id: parent, name
  for (const auto& row : TableRows(folder, "Directory")) directories[row[0]] = {row[1], row[2]};
  const auto pathOf = [&](std::string id) {
    std::string path;
    while (id != "INSTALLDIR" && directories.count(id)) {
      std::string name = directories[id].second;
      name = name.substr(name.find('|') == std::string::npos ? 0 : name.find('|') + 1);
      path = path.empty() ? name : name + "/" + path;
      id = directories[id].first;
    }
    return path;
  };
  std::map<std::string, std::string> ids;
  for (const auto& row : TableRows(folder, "Component")) ids[pathOf(row[2])] = row[1];
  return ids;
}

}  // namespace testing_support
