#pragma once
// What keeps the folders of a run from overwriting what they must not: another folder's
// fragment file or id prefix, the project's own sources.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Two folders of one run would write the same fragment file, or give their ids the same
// prefix.
class EFragmentClash : public std::runtime_error {
 public:
  explicit EFragmentClash(const std::string& message, bool wholeNamesSeparate = false)
      : std::runtime_error(message), wholeNamesSeparate_(wholeNamesSeparate) {}
  // The fragment file is shared only because the names lose their extensions: with whole
  // folder names each folder gets its own. The front end says how to turn them on.
  bool WholeNamesSeparate() const { return wholeNamesSeparate_; }

 private:
  bool wholeNamesSeparate_;
};

// The clash as the user is told it: its text, and where whole folder names would give each
// folder its own file, "<wholeNamesSwitch> gives each its own file." (the front end's way
// to turn them on: "--whole-names", "Use Whole Folder Names in the File menu").
std::string ClashText(const EFragmentClash& clash, std::string_view wholeNamesSwitch);

// The fragment files and id prefixes claimed so far in one run.
class TFragmentClaims {
 public:
  // Records that folder is harvested into fragmentPath. Throws EFragmentClash, naming the
  // file and both folders, when an earlier folder of the run claimed the same file (the
  // same text, another name of the same existing file, or a name that differs only in case).
  void Claim(const std::string& fragmentPath, const std::string& folder);
  // The same, and the folder's ids begin with idPrefix: throws EFragmentClash, naming both
  // folders and the prefix, when an earlier folder's ids began with it too (case aside). wholeNames:
  // the fragment files are named by whole folder names already.
  void Claim(const std::string& fragmentPath, const std::string& folder, const std::string& idPrefix, bool wholeNames);
  void Clear() { claims_.clear(); }

 private:
  struct Claimed {
    std::string path;
    std::string foldedPath;  // as Windows compares names
    std::string folder;
    std::optional<std::string> idPrefix;
  };
  void ClaimFor(const std::string& fragmentPath, const std::string& folder, const std::optional<std::string>& idPrefix,
                bool wholeNames);
  std::vector<Claimed> claims_;
};

// A fragment path that names a file the harvest must never replace: the project file
// itself, UI.wxs beside it while the UI files are included, or a file holding a <Product>.
class EProtectedFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws EProtectedFile, naming the folder, when fragmentPath is a file the harvest must
// never replace (the project file, UI.wxs beside it while includeUi, a file holding a
// <Product>: that one only readFile), and EFragmentWrite when it is a folder or a link (a symbolic link, a reparse
// point), naming where the link leads.
void RefuseProtectedFragment(const std::string& folder, const std::string& fragmentPath,
                             const std::string& projectFileText, bool includeUi, bool readFile = true);

// Throws EFragmentWrite, naming the file and the attribute, when the fragment file in place
// has the read-only attribute (Windows; as version-control checkouts leave files), so a
// harvest never replaces it. POSIX: nothing.
void RefuseReadOnlyFragment(const std::string& fragmentPath);

// True when the existing file holds a <Product> start tag: a project's main source.
bool FileHoldsProduct(const std::string& path);
// Throws the EProtectedFile of a folder whose fragment file holds a <Product>.
[[noreturn]] void ThrowProductFragment(const std::string& folder, const std::string& fragmentPath);
