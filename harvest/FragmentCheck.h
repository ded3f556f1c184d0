#pragma once
// The check of a harvest that writes nothing: how the fragment a folder would get differs
// from the file in place.
#include <cstddef>
#include <string>
#include <vector>

#include "harvest/FragmentStream.h"

struct TFragmentCheck {
  enum class TOutcome {
    kSame,       // the file in place is what the harvest would write
    kNew,        // no fragment file stands there yet
    kFiles,      // files or folders would be added or removed
    kGuidsOnly,  // only GUID values would change
    kOther,      // something else would change (ids, sources, order, text)
  };
  std::string Folder, FragmentFile;
  TOutcome Outcome = TOutcome::kSame;
  std::vector<std::string> Added, Removed;  // install paths, as the fragments name them
  std::size_t GuidChanges = 0;
  std::vector<TComponentChange> Changed;    // components with new GUIDs as their files changed (KeepGuids)
};

// Compares the bytes a folder's fragment would have (and the paths it installs) with the
// earlier file: exactly, or apart from the values of Guid attributes.
TFragmentCheck CheckFragment(const TEarlierFragment& earlier, const std::string& bytes,
                             const std::vector<TInstallPath>& paths, bool exact);

// The lines that report a check that found a difference: "<file> (<folder>): new fragment",
// "...: GUIDs would change: N", "...: would change in other ways than its files", or the
// file and folder line followed by "+ path" and "- path" lines, then a line per changed
// component: "~ App\bin: + new.dll, - old.dll". None for kSame.
std::vector<std::string> CheckReportLines(const TFragmentCheck& check);
