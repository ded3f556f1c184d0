/*
 * Decides whether a folder may be harvested into a given fragment file, and throws when it may
 * not. TFragmentClaims remembers the folders claimed so far, and a new claim is compared with all
 * of them, by file, by name without case and by id prefix, before it joins the list. The Refuse
 * functions keep no state: they compare one fragment path with the project's own files and look at
 * what stands on disk there. A refusal is an exception whose text names the fragment file, so
 * these checks belong before the fragment is written.
 */
#include "harvest/Claims.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>

#include "harvest/Fragment.h"
#include "harvest/Markup.h"
#include "harvest/Names.h"
#include "platform/CurrentFolder.h"
#include "platform/Files.h"
#include "platform/Links.h"

std::string ClashText(const EFragmentClash& clash, std::string_view wholeNamesSwitch) {
  std::string text = clash.what();
  if (clash.WholeNamesSeparate()) text.append(" ").append(wholeNamesSwitch).append(" gives each its own file.");
  return text;
}

// A path that is no regular file, or that cannot be opened, counts as holding no Product element.
bool FileHoldsProduct(const std::string& path) {
  if (!platform::IsRegularFile(path)) return false;  // a FIFO would block the read
  platform::FileReader in;
  if (in.Open(path)) return false;
  constexpr std::string_view opening = "<Product";
  // Each read goes after room for the last bytes of the one before, enough for a tag cut
  // between them: one pass over the file, no copy, reads of a power of two (below the
  // size at which the allocator maps memory of its own).
  constexpr std::size_t room = opening.size();
  std::vector<char> buffer(room + (1 << 16));
  std::size_t kept = 0;
  std::error_code error;
  while (const std::size_t n = in.Read(buffer.data() + room, buffer.size() - room, error)) {
    // New bytes always land at offset 8, the length of the tag's opening, and the kept tail sits
    // right before them. If one read ends in "<Prod" and the next begins with "uct", the text seen
    // here holds "<Product" in one piece.
    const std::string_view text(buffer.data() + room - kept, kept + n);
    if (HoldsTag(text, opening, false)) return true;
    kept = std::min(text.size(), room);
    // The ranges can overlap, so memcpy would not do: after a read of 3 bytes with 8 kept, bytes 3
    // to 10 move to 0 to 7.
    std::memmove(buffer.data() + room - kept, text.data() + text.size() - kept, kept);
  }
  // The tail is looked at once more now that no bytes follow it, which the calls in the loop could
  // not tell.
  return HoldsTag(std::string_view(buffer.data() + room - kept, kept), opening, true);
}

namespace {

// A path as the system makes it whole (no "." or ".." steps); as it stands when it cannot.
std::string NormalPath(const std::string& path) {
  try {
    return platform::FullPath(path);
  } catch (const std::system_error&) {
    return path;
  }
}

// The same file: the same text after normalising, or another name of one existing file.
bool SameFile(const std::string& a, const std::string& b) {
  // The text comparison also works for files not yet written; the second test needs both to exist.
  return NormalPath(a) == NormalPath(b) || platform::IsSameExistingFile(a, b);
}

std::string Folded(std::string_view text) {
  std::string folded;
  AppendFoldedName(folded, text);
  return folded;
}

}  // namespace

// Without a prefix the id check is skipped, and passing true for wholeNames keeps the clash from
// suggesting whole names.
void TFragmentClaims::Claim(const std::string& fragmentPath, const std::string& folder) {
  ClaimFor(fragmentPath, folder, std::nullopt, true);
}

void TFragmentClaims::Claim(const std::string& fragmentPath, const std::string& folder, const std::string& idPrefix,
                            bool wholeNames) {
  ClaimFor(fragmentPath, folder, idPrefix, wholeNames);
}

void TFragmentClaims::ClaimFor(const std::string& fragmentPath, const std::string& folder,
                               const std::optional<std::string>& idPrefix, bool wholeNames) {
  // This loop goes through all claims before the one that ignores case, so a path that is truly
  // the same file is reported as such.
  for (const Claimed& earlier : claims_) {
    if (earlier.path == fragmentPath || platform::IsSameExistingFile(earlier.path, fragmentPath))
      throw EFragmentClash("The folders \"" + earlier.folder + "\" and \"" + folder +
                               "\" would both be harvested into the fragment file \"" + fragmentPath + "\".",
                           !wholeNames && FolderWholeName(earlier.folder) != FolderWholeName(folder));
  }
  // On a case-sensitive disk "App.wxs" and "app.wxs" are two files and pass the loop above;
  // folded, they are equal.
  const std::string foldedPath = Folded(fragmentPath);
  for (const Claimed& earlier : claims_) {
    if (earlier.foldedPath != foldedPath) continue;
    // Whole names are compared folded too: if they differ only in case, turning them on would
    // clash again, so the text asks for a rename instead.
    const bool separate = !wholeNames && Folded(FolderWholeName(earlier.folder)) != Folded(FolderWholeName(folder));
    throw EFragmentClash("The folders \"" + earlier.folder + "\" and \"" + folder +
                             "\" would be harvested into the fragment files \"" + earlier.path + "\" and \"" +
                             fragmentPath + "\", whose names differ only in case: Windows takes them for one file." +
                             (separate ? "" : " Rename one of the folders."),
                         separate);
  }
  for (const Claimed& earlier : claims_)
    if (idPrefix && earlier.idPrefix && Folded(*earlier.idPrefix) == Folded(*idPrefix))
      throw EFragmentClash("The folders \"" + earlier.folder + "\" and \"" + folder +
                           "\" would both give their ids the prefix \"" + *idPrefix + "\"" +
                           (*earlier.idPrefix == *idPrefix ? "" : " (or \"" + *earlier.idPrefix + "\")") + " (in \"" +
                           earlier.path + "\" and \"" + fragmentPath +
                           "\"), so an installer with both fragments would hold the same ids twice, or ids that "
                           "differ only in case. Rename one of the folders.");
  // Reached only when no check threw, so a refused folder leaves no claim behind.
  claims_.push_back({fragmentPath, foldedPath, folder, idPrefix});
}

namespace {

[[noreturn]] void Refuse(const std::string& folder, const std::string& fragmentPath, const std::string& what) {
  throw EProtectedFile("The folder \"" + folder + "\" would be harvested into \"" + fragmentPath + "\", " + what +
                       ". Nothing was written for it: choose another fragment prefix.");
}

}  // namespace

void ThrowProductFragment(const std::string& folder, const std::string& fragmentPath) {
  Refuse(folder, fragmentPath, "which holds a <Product> element (a project's main source)");
}

// The first check that fails decides the exception. The comparisons by path come before the file's
// content is read, and readFile false skips only that reading.
void RefuseProtectedFragment(const std::string& folder, const std::string& fragmentPath,
                             const std::string& projectFileText, bool includeUi, bool readFile) {
  const auto refuse = [&](const std::string& what) { Refuse(folder, fragmentPath, what); };
  const std::string projectFile = Trimmed(projectFileText);
  if (SameFile(fragmentPath, projectFile)) refuse("which is the project file");
  // The name is appended directly, so the folder text has to bring its own trailing separator.
  if (includeUi && SameFile(fragmentPath, ProjectFolder(projectFileText) + "UI.wxs"))
    refuse("which is the UI.wxs that the candle and light lines include");
  if (readFile && FileHoldsProduct(fragmentPath)) ThrowProductFragment(folder, fragmentPath);
  // A link at the fragment's path would have the fragment written wherever it points.
  if (const std::optional<std::string> target = platform::LinkTarget(fragmentPath))
    throw EFragmentWrite("The fragment file \"" + fragmentPath + "\" is a link to \"" + *target +
                         "\", and a fragment is never written through a link. Nothing was written: remove the link "
                         "or choose another fragment prefix.");
  if (platform::IsFolder(fragmentPath))
    throw EFragmentWrite("Cannot write the fragment file \"" + fragmentPath +
                         "\": " + std::make_error_code(std::errc::is_a_directory).message());
}

void RefuseReadOnlyFragment(const std::string& fragmentPath) {
  if (platform::HasReadOnlyAttribute(fragmentPath))
    throw EFragmentWrite("Cannot write the fragment file \"" + fragmentPath +
                         "\": it has the read-only attribute, which keeps it from being replaced. Clear the "
                         "attribute (attrib -R) to let the harvest replace it.");
}
