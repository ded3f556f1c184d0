#pragma once
// Folder search with FindFirst/FindNext semantics: the entries of one folder that match a
// name pattern, in the order the file system gives them.
#include <memory>
#include <string>

namespace platform {

struct FolderEntry {
  std::string Name;
  bool IsFolder = false;
  bool IsHidden = false;  // POSIX: the name begins with "."
  bool IsSystem = false;  // POSIX: never
};

class FolderSearch {
 public:
  FolderSearch();
  ~FolderSearch();
  FolderSearch(const FolderSearch&) = delete;
  FolderSearch& operator=(const FolderSearch&) = delete;

  // Starts a search for a folder followed by a name pattern ("/data/*.*"; "*.*" and "*"
  // match every name). False when the folder cannot be read or no entry matches; a
  // search already running is closed first.
  bool FindFirst(const std::string& pattern, FolderEntry& entry);
  // The next matching entry; false when none is left or reading fails.
  bool FindNext(FolderEntry& entry);
  void Close();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
