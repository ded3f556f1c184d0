#pragma once
// The way from a folder's harvester output to its fragment, line by line: it follows the
// tree of DirectoryRef, Directory, Component and File elements across lines, gives the
// components found in the folder's earlier fragment their GUIDs again, leaves out excluded
// files (and a component left without a file), adds the folder's ComponentGroup, and notes
// the paths the fragment installs.
//
// A component keeps its earlier GUID only while it installs the same resources, as the
// component rules of Windows Installer want: its key is its install path (the Name, or
// LongName, values of the Directory elements around it below the DirectoryRef), the set of
// its file names and its key path (the File marked KeyPath="yes", else its first File), all
// compared without regard to case. A component whose directory held an earlier component
// that it does not match has changed (it gets a new GUID); one in a directory that held
// none is new. Directories whose paths compare equal (names that differ only in case, on a
// file system that tells them apart) are told apart by their order.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "harvest/Markup.h"
#include "platform/Files.h"
#include "platform/Guid.h"

// A front end's own rewriting of one line for the fragment (ProcessLine in the window); a
// folder without one rewrites its lines in place (RewriteTallowLineInPlace).
using TLineRewrite = std::function<std::string(std::string_view)>;

// Where the stream's fragment lines go.
class TLineTarget {
 public:
  // The next fragment line (valid during the call): rewritten for the fragment first when
  // rewrite (every line but the ComponentGroup's and a component end the stream adds).
  virtual void Put(std::string_view line, bool rewrite) = 0;

 protected:
  ~TLineTarget() = default;
};

// Patterns of the files a harvest leaves out, matched against a file's path relative to the
// harvested folder: "/" separates folders, "*" and "?" match within one name, a name "**"
// matches any number of folders (as the last name: everything inside the folder before it);
// letters compare as AppendFoldedName folds them. Empty names (a leading, doubled or
// trailing "/") are ignored.
class TExcludePatterns {
 public:
  TExcludePatterns() = default;
  explicit TExcludePatterns(const std::vector<std::string>& patterns);

  bool Empty() const { return patterns_.empty(); }
  // The path as its names from the harvested folder down, each folded.
  bool Matches(const std::vector<std::string_view>& foldedNames) const;
  // The path with "/" between its names, as written.
  bool Matches(std::string_view relativePath) const;

 private:
  std::vector<std::vector<std::string>> patterns_;
};

// A path that a fragment installs, below its DirectoryRef, names joined with "\"; a folder's
// path ends in "\".
struct TInstallPath {
  std::string Key;    // folded, for comparing
  std::string Shown;  // as the fragment names it
};

// The key by which a component keeps its GUID: a 128-bit hash of its directory's key (its
// folded install path), the set of its folded file names (in any order, each as often as it
// comes) and its key path's folded name (the file marked as the key path, else the first).
struct TComponentKey {
  std::uint64_t High = 0, Low = 0;
  bool operator==(const TComponentKey&) const = default;
};

struct TComponentKeyHash {
  std::size_t operator()(const TComponentKey& key) const { return static_cast<std::size_t>(key.Low); }
};

// Makes a component's key a file at a time, with no copy of its names but the key path's.
class TComponentKeyMaker {
 public:
  void Begin(std::string_view directory);
  // A file of the component by its folded name; keyPath: it is marked KeyPath="yes".
  void AddFile(std::string_view foldedName, bool keyPath);
  TComponentKey Key() const;
  // The key with this key path's folded name.
  TComponentKey KeyWith(std::string_view keyPath) const;

 private:
  std::uint64_t directoryHigh_ = 0, directoryLow_ = 0;
  std::uint64_t sumHigh_ = 0, sumLow_ = 0, count_ = 0;  // over the names' hashes
  std::string first_, keyPath_;
};

// The same key at once.
TComponentKey ComponentKey(std::string_view directory, const std::vector<std::string>& foldedNames,
                           std::string_view keyPath);

// A component of an earlier fragment.
struct TEarlierComponent {
  std::string Directory;            // the folded install path of its directory (TTree::DirectoryKey)
  std::string DirectoryShown;       // as the fragment names it, without a last "\"
  std::vector<std::string> Names;   // its file names as written (for a check)
  std::vector<std::string> Folded;  // the same folded, in their order (for a check)
};

// What stands in a folder's fragment file before the harvest replaces it.
struct TEarlierFragment {
  bool Exists = false;        // a file stands there
  bool HoldsProduct = false;  // its bytes hold a <Product> start tag (a project's main source)
  bool IsFragment = false;    // it holds a <Fragment>; otherwise nothing below is filled in
  // Why a file that stands there cannot be read as a fragment ("it is UTF-16 text", "it
  // ends inside its <Fragment> element", ...); "" when it can, or when nothing stands
  // there. Its components are then none: every component gets a new GUID.
  std::string Unreadable;
  std::string Bytes;  // its contents (for a check)
  // component key: its GUID in the registry form (braces, upper case), "" when it has none
  std::unordered_map<TComponentKey, std::string, TComponentKeyHash> Guids;
  std::vector<TEarlierComponent> Components;                                // in their order
  std::unordered_map<TComponentKey, std::size_t, TComponentKeyHash> ByKey;  // component key: its place in Components
  std::vector<TInstallPath> Paths;                                          // the files and folders (for a check)
};

// A component that got a new GUID because its files changed: its directory as the fragment
// names it, the names added to and removed from that directory's changed components.
struct TComponentChange {
  std::string Directory;
  std::vector<std::string> Added, Removed;
};

// Reads the fragment file at path in one pass, a piece at a time; a missing file gives
// Exists false, one that cannot be read as a fragment its Unreadable reason. The bytes and
// paths are kept only forCheck.
TEarlierFragment ReadEarlierFragment(const std::string& path, bool forCheck);
// The same for the bytes of a fragment file that exists.
TEarlierFragment ParseEarlierFragment(std::string bytes, bool forCheck);
// The same pass for the GUIDs alone (and whether it holds a <Product>): no bytes, no paths;
// the components' file names as written only withNames (a check reports them).
TEarlierFragment ReadEarlierGuids(const std::string& path, bool withNames);

// What a reading of an earlier fragment fills in.
struct TEarlierParts {
  bool Components = true;  // its components, their keys and GUIDs
  bool Names = false;      // their file names as written
  bool Paths = false;      // the files and folders it installs
};

// A file read a line at a time through a buffer of a fixed size, so that what it holds is
// bounded by its longest line. Only a regular file is read (a pipe would never end).
class TLineReader {
 public:
  explicit TLineReader(const std::string& path);
  ~TLineReader();
  TLineReader(const TLineReader&) = delete;
  TLineReader& operator=(const TLineReader&) = delete;

  bool Exists() const { return exists_; }            // something stands at the path
  bool Regular() const { return file_ != nullptr; }  // a regular file stands there
  platform::PathKind Kind() const { return kind_; }
  std::error_code Error() const { return error_; }  // why it does not open or read
  bool Readable() const;                            // a regular file that opened and reads without error so far
  // The next line with its "\n" (the last one may lack it), valid until the next call;
  // false at the end of the file or at a read error.
  bool Next(std::string_view& line);

 private:
  struct File;
  std::unique_ptr<File> file_;
  platform::PathKind kind_ = platform::PathKind::kNone;
  std::error_code error_;
  bool exists_ = false;
  std::string buffer_;
  std::size_t from_ = 0;  // where the lines not yet handed out begin in buffer_
  bool atEnd_ = false;
};

// True when a piece of a file's bytes holds a <Product> start tag; last: the piece ends the file.
bool PieceHoldsProduct(std::string_view piece, bool last);

// An earlier fragment read as its lines come (each with its line end, as the file holds
// them): fills in result as ReadEarlierFragment does, with the parts asked for.
class TEarlierScan {
 public:
  TEarlierScan(TEarlierFragment& result, const TEarlierParts& parts);
  ~TEarlierScan();
  void Line(std::string_view bytes);
  // A </Fragment> was read: the file was not cut short inside its fragment.
  bool FragmentEnded() const;

 private:
  struct Reader;
  TEarlierFragment& result_;
  std::unique_ptr<Reader> reader_;
  std::string decoded_;
};

// What the stream does beyond the rewriting.
struct TStreamChoices {
  bool KeepGuids = false;                        // components of the earlier fragment keep their GUIDs
  const TExcludePatterns* Exclusions = nullptr;  // files to leave out
  std::string ComponentGroupId;                  // "": no ComponentGroup
  bool CollectPaths = false;                     // note the install paths (for a check)
  // GUIDs that components before this folder's kept: none of its components keeps one of
  // them (null when those folders are not known yet: the run settles it in their order).
  const std::unordered_set<std::string>* ClaimedGuids = nullptr;
  // Ids made from install paths (StableId), not taken from the harvester: each File goes
  // into a Component of its own, the File its key path (KeyPath="yes"). The rewriting puts
  // IdPrefixLength characters before each id.
  bool StableIds = false;
  std::size_t IdPrefixLength = 0;
  // With StableIds: each component's GUID is the name-based GUID of its install path
  // (folded) in this namespace, where it keeps no earlier one.
  std::optional<platform::Guid> GuidNamespace;
};

class TFragmentStream {
 public:
  // componentRefs is where the rewriting records the ComponentRef lines: those recorded
  // from now on make the ComponentGroup. earlier may be null.
  TFragmentStream(const TStreamChoices& choices, const TEarlierFragment* earlier,
                  const std::vector<std::string>& componentRefs);

  // Appends to out the fragment lines that one complete output line gives: usually the line
  // rewritten; nothing while a component is held back until it shows a file that stays, or
  // when everything on the line was left out; several when a held component is let go or
  // the ComponentGroup goes in. Every line but the group's goes through rewrite.
  void Line(std::string_view line, const TLineRewrite& rewrite, std::vector<std::string>& out);
  // The output has ended: what is still held back goes out as it stands.
  void Finish(const TLineRewrite& rewrite, std::vector<std::string>& out);

  // The same with the fragment lines going to target; Line scans the line itself.
  void Line(std::string_view line, TLineTarget& target);
  void Finish(TLineTarget& target);
  // A line whose markup the caller scans, giving the tags to the handler below between
  // BeginLine and EndLine.
  void BeginLine(std::string_view line, TLineTarget& target);
  void EndLine();

  // With KeepGuids, once finished: components given their earlier GUID; given a new one
  // because their files changed (ChangedComponents, a directory at a time); new ones; and
  // components of the earlier fragment that no component of this one took the place of.
  // An earlier GUID is kept once: by the first component that claims it; a later one that
  // would keep it too gets a new GUID (and counts as changed).
  std::size_t KeptGuids() const { return kept_; }
  // The GUIDs kept, in the order of their components.
  const std::vector<std::string>& KeptGuidTexts() const { return keptTexts_; }
  std::size_t ChangedGuids() const { return changed_; }
  std::size_t NewGuids() const { return new_; }
  std::size_t GoneComponents() const { return gone_; }
  const std::vector<TComponentChange>& ChangedComponents() const { return changes_; }
  bool WroteComponentGroup() const { return groupWritten_; }
  // The files and folders the fragment installs (with CollectPaths).
  const std::vector<TInstallPath>& Paths() const { return paths_; }
  // Those noted since the last call, handed over and no longer held.
  std::vector<TInstallPath> TakePaths() { return std::exchange(paths_, {}); }

  // True when the stream follows the element tree, doing more than rewrite each line (some
  // choice is on).
  bool FollowsTree() const;

  // The scanner's handler.
  void StartTagOpened(TElement element, std::size_t at);
  void TagPart(TElement element, std::size_t from, std::size_t to);
  void StartTagClosed(TElement element, std::string_view tag, bool selfClosing, std::size_t end);
  void EndTag(TElement element, std::size_t begin, std::size_t end);
  // StartTagClosed with the tag's parts read already (NamedTagParts).
  void StartTagClosed(TElement element, std::string_view tag, const TFileTagParts& parts, bool selfClosing,
                      std::size_t end);

  // The tree of open directories.
  class TTree {
   public:
    TTree();
    void OpenRef();
    void OpenDirectory(std::string_view name);
    void Close();
    // Follows a DirectoryRef or Directory start tag into the tree (the Directory's install
    // path into paths, when given; name: its name, ElementName), and their end tags out of
    // it; other elements leave it.
    void Follow(TElement element, std::string_view name, bool selfClosing, std::vector<TInstallPath>* paths);
    void Unfollow(TElement element);
    // The key of the innermost directory: its folded install path below the DirectoryRef.
    void DirectoryKey(std::string& key) const;
    // Its install path as the fragment names it, without a first or last "\".
    std::string DirectoryShown() const;
    // The install path of a file or folder named name in the innermost directory.
    TInstallPath PathOf(std::string_view name, bool folder) const;
    // The same for a name folded already (AppendFoldedName), also into a path kept for its room.
    TInstallPath PathOf(std::string_view name, std::string_view foldedName, bool folder) const;
    void AssignPathOf(TInstallPath& path, std::string_view name, std::string_view foldedName, bool folder) const;
    // The folded names below the harvested folder (the first directory below the
    // DirectoryRef) down to the innermost directory.
    void RelativeNames(std::vector<std::string_view>& names) const;

   private:
    struct Frame {
      std::size_t keyLength, shownLength;  // of key_ and shown_ before this directory's name
      std::size_t base, shownBase;         // where the paths of the innermost DirectoryRef begin
      std::size_t depth;                   // directories below that DirectoryRef, this one counted
      std::size_t nameLength = 0;          // of the folded name in key_
    };
    std::string key_, shown_;  // "\" and the name of each open directory, folded and as written
    std::vector<Frame> frames_;
    // How often each directory key was opened: names that fold alike (two folders whose
    // names differ only in case) get "#2", "#3"... in the order they come.
    std::unordered_map<std::string, unsigned> opened_;
  };

 private:
  void CopyTo(std::size_t at);
  void EndOutputLine();
  // The line to the target, to be rewritten, or as it stands.
  void Emit(std::string_view line) { target_->Put(line, true); }
  void EmitAsItStands(std::string_view line) { target_->Put(line, false); }
  void Buffer(const std::string& line);
  void LetComponentGo();
  void EndComponent(std::size_t end);
  void CountChanges();
  // The same with StableIds.
  void StableTagOpened(TElement element, std::size_t at);
  void StableTagClosed(TElement element, std::string_view tag, const TFileTagParts& parts, bool selfClosing,
                       std::size_t end);
  void StableEndTag(TElement element, std::size_t begin, std::size_t end);
  void ReleaseHold();
  // Replaces length characters of hold_ at at (npos: none) by value, when they stand there.
  void ReplaceHeld(std::size_t at, std::size_t length, std::string_view value);
  // The GUID text of a component of one file (its folded path, directory key and folded
  // name): its earlier one (KeepGuids), else the derived one, else the placeholder's value
  // for the rewriting to fill in; the counts follow. Valid until the next call.
  const std::string& StableGuid(const TInstallPath& path, std::string_view name);
  // The earlier GUID of the component of this key (KeepGuids), when it goes to this one: the
  // first component to claim it, in this fragment and in the folders before (ClaimedGuids),
  // and then claimed; "" otherwise.
  std::string ClaimEarlierGuid(const TComponentKey& key);
  void WriteComponentGroup();

  TStreamChoices choices_;
  const TEarlierFragment* earlier_;
  const std::vector<std::string>& componentRefs_;
  const std::size_t refsAtStart_;
  bool excluding_ = false;

  TMarkupScanner scanner_;
  TTree tree_;

  // The line under way.
  std::string_view raw_;
  std::size_t copied_ = 0;  // raw_ is taken up to here
  TLineTarget* target_ = nullptr;
  std::string line_;      // the output line being made
  bool lineCut_ = false;  // something of it was left out

  bool holding_ = false;      // a File start tag is held back until its attributes are known
  std::string hold_;          // its text, "\n" between its lines
  bool cuttingFile_ = false;  // inside an excluded File element

  bool inComponent_ = false;
  bool buffering_ = false;           // the component's lines are held back
  std::vector<std::string> buffer_;  // its first buffered_ lines; the strings beyond kept for their room
  std::size_t buffered_ = 0;
  std::size_t keptFiles_ = 0, excludedFiles_ = 0;
  // With KeepGuids and an earlier fragment with components, a component is held back whole
  // until its files are known, its GUID placeholder left at this place of its lines.
  bool holdWhole_ = false;
  std::size_t guidLine_ = 0, guidAt_ = 0;
  std::string componentDirectory_;
  // Its files' names as written and folded, kept for the report of changes (CollectPaths).
  std::vector<std::string> componentNames_, componentFolded_;
  TComponentKeyMaker componentKey_;
  bool placeholder_ = false;  // the component's tag held the GUID placeholder

  // With StableIds: the component's start tag is held (in hold_) until its first File
  // that stays; where its Id and GUID placeholder values stand there; its indentation.
  bool componentHeld_ = false, fileSeen_ = false;
  std::size_t componentIdAt_ = 0, componentIdLength_ = 0, componentGuidAt_ = std::string::npos;
  std::size_t fileAt_ = 0;  // where the File's start tag begins in hold_
  std::string componentIndent_;
  // A file's name, folded name, install path, component id and GUID, kept for their room.
  std::string fileName_, fileFolded_, componentId_, guid_, fileIndent_;
  TInstallPath filePath_;

  // Components with a GUID placeholder that kept no earlier GUID, for CountChanges.
  struct TUnkept {
    std::string directory, shown;
    std::vector<std::string> names, folded;
  };
  std::vector<TUnkept> unkept_;
  bool counted_ = false;

  bool groupWritten_ = false;
  std::size_t kept_ = 0, changed_ = 0, new_ = 0, gone_ = 0;
  std::vector<TComponentChange> changes_;
  std::unordered_set<std::size_t> matched_;  // earlier components matched
  std::unordered_set<std::string> claimed_;  // earlier GUIDs kept by a component so far
  std::vector<std::string> keptTexts_;
  std::vector<TInstallPath> paths_;
  std::vector<std::string_view> names_;  // scratch for the relative path
  std::string folded_;
};
