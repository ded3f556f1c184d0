#pragma once
// The folders a harvest lists: the source folder's first-level subfolders, as both front
// ends offer them ("Find Directories", quarnel without --folder).
#include <string>
#include <vector>

// The source folder's first-level subfolders that are neither hidden nor system folders nor
// begin with ".", each as the source folder, a path delimiter and its name; none when the
// folder is missing or cannot be read.
std::vector<std::string> SourceSubfolders(const std::string& source);

// Why the source folder cannot be listed: "the source folder \"<source>\" does not exist",
// "cannot read the source folder \"<source>\": <reason>"; "" when it can.
std::string SourceFolderProblem(const std::string& source);
