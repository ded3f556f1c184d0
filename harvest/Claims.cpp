#include "harvest/Claims.h"

#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "harvest/Fragment.h"
#include "harvest/Markup.h"
#include "harvest/Names.h"

namespace {

// True when the existing file holds a <Product> element: a project's main source.
bool FileHoldsProduct(const std::string& path) {
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(path, ignored)) return false;  // a FIFO would block the read
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  constexpr std::string_view opening = "<Product";
  std::string window;
  std::vector<char> buffer(1 << 16);
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    window.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
    if (HoldsTag(window, opening, false)) return true;
    window.erase(0, window.size() > opening.size() ? window.size() - opening.size() : 0);
  }
  return HoldsTag(window, opening, true);
}

// The same file: the same text after normalising, or another name of one existing file.
bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  if (fs::path(a).lexically_normal() == fs::path(b).lexically_normal()) return true;
  std::error_code ignored;
  return fs::equivalent(a, b, ignored);
}

}  // namespace

void TFragmentClaims::Claim(const std::string& fragmentPath, const std::string& folder) {
  ClaimFor(fragmentPath, folder, std::nullopt, true);
}

void TFragmentClaims::Claim(const std::string& fragmentPath, const std::string& folder, const std::string& idPrefix,
                            bool wholeNames) {
  ClaimFor(fragmentPath, folder, idPrefix, wholeNames);
}

void TFragmentClaims::ClaimFor(const std::string& fragmentPath, const std::string& folder,
                               const std::optional<std::string>& idPrefix, bool wholeNames) {
  for (const Claimed& earlier : claims_) {
    std::error_code ignored;
    if (earlier.path == fragmentPath || std::filesystem::equivalent(earlier.path, fragmentPath, ignored))
      throw EFragmentClash("The folders \"" + earlier.folder + "\" and \"" + folder +
                               "\" would both be harvested into the fragment file \"" + fragmentPath + "\".",
                           !wholeNames && FolderWholeName(earlier.folder) != FolderWholeName(folder));
  }
  for (const Claimed& earlier : claims_)
    if (idPrefix && earlier.idPrefix == idPrefix)
      throw EFragmentClash("The folders \"" + earlier.folder + "\" and \"" + folder +
                           "\" would both give their ids the prefix \"" + *idPrefix + "\" (in \"" + earlier.path +
                           "\" and \"" + fragmentPath +
                           "\"), so an installer with both fragments would hold the same ids twice. Rename one of "
                           "the folders.");
  claims_.push_back({fragmentPath, folder, idPrefix});
}

void RefuseProtectedFragment(const std::string& folder, const std::string& fragmentPath,
                             const std::string& projectFileText, bool includeUi) {
  const auto refuse = [&](const std::string& what) {
    throw EProtectedFile("The folder \"" + folder + "\" would be harvested into \"" + fragmentPath + "\", " + what +
                         ". Nothing was written for it: choose another fragment prefix.");
  };
  const std::string projectFile = Trimmed(projectFileText);
  if (SameFile(fragmentPath, projectFile)) refuse("which is the project file");
  if (includeUi && SameFile(fragmentPath, ProjectFolder(projectFileText) + "UI.wxs"))
    refuse("which is the UI.wxs that the candle and light lines include");
  if (FileHoldsProduct(fragmentPath)) refuse("which holds a <Product> element (a project's main source)");
  std::error_code ignored;
  if (std::filesystem::is_directory(fragmentPath, ignored))
    throw EFragmentWrite("Cannot write the fragment file \"" + fragmentPath +
                         "\": " + std::make_error_code(std::errc::is_a_directory).message());
}
