#pragma once
// Folder search with FindFirst/FindNext semantics: the entries of one folder that match a
// name pattern, in the order the file system gives them.
#include <memory>
#include <string>
#include <system_error>

namespace platform {

struct FolderEntry {
  std::string Name;
  bool IsFolder = false;  // also a link to a folder, as a junction is one
  bool IsHidden = false;  // POSIX: the name begins with "."; Windows: the hidden attribute
  bool IsSystem = false;  // POSIX: never; Windows: the system attribute
  bool IsLink = false;    // a symbolic link (POSIX), a reparse point such as a junction (Windows)
  bool IsFile = false;    // a file or a link to one: not a folder, device, pipe or broken link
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
  // Why the last FindFirst or FindNext gave false: the system's error, or none when no
  // (further) entry matched.
  std::error_code LastError() const { return error_; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::error_code error_;
};

}  // namespace platform
