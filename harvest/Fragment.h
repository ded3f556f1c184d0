#pragma once
// Fragment files: windows-1252 text with CR LF after every line, written whole or not at all,
// never through a link: a link at a fragment's path is replaced, not what it points to.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AtomicFile.h"

// The first line of every fragment file.
inline constexpr std::string_view FragmentDeclaration = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>";

// The bytes of a fragment file holding the lines (UTF-8 text): each line in windows-1252,
// a character that windows-1252 lacks as an XML character reference ("&#x4E2D;", and
// "&#xFFFD;" for a byte that is not UTF-8), then CR LF.
std::string EncodeFragment(const std::vector<std::string>& lines);

// Appends the bytes of one fragment line to bytes (as EncodeFragment encodes each line).
void AppendFragmentLine(std::string& bytes, std::string_view line);

// The UTF-8 text of a fragment file's windows-1252 bytes; the five bytes that windows-1252
// leaves unassigned stand for the characters of the same number, as Windows reads them.
std::string DecodeFragment(std::string_view bytes);

// A fragment file that could not be written; what() names the file and the system's reason.
class EFragmentWrite : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes the encoded lines to a temporary file beside path, flushes it to the disk and
// renames it over path, so path holds either its old contents or all the new ones.
// Throws EFragmentWrite.
void WriteFragmentFile(const std::string& path, const std::vector<std::string>& lines);

// The same up to the rename: the fragment staged beside path, replaced by Commit.
platform::StagedFile StageFragmentFile(const std::string& path, const std::vector<std::string>& lines);

// Commit of a staged fragment. Throws EFragmentWrite.
void CommitFragmentFile(platform::StagedFile& file);

// The staged fragments of a run put in place as one (platform::CommitTogether), the commit
// record in the project folder; the files they replaced are freed before it returns, or
// with release in the caller's release. Throws EFragmentWrite.
void CommitFragmentFiles(std::vector<platform::StagedFile>& files, const std::string& projectFolder,
                         platform::ReplacedRelease* release = nullptr);

// A fragment staged as its lines come: the declaration line, then each line encoded into
// a buffer that goes to the staged file whenever it holds BufferSize bytes, so memory
// stays the same whatever the fragment's size. The fragment file in place is held from the
// start (StagedFile::HoldReplaced), its cached pages dropped: what reads it does so before.
// Throws EFragmentWrite.
class TFragmentWriter {
 public:
  static constexpr std::size_t BufferSize = 1 << 18;

  // Stages the fragment beside path and writes its declaration line.
  explicit TFragmentWriter(const std::string& path);
  void Line(std::string_view line);
  // Writes what is left and flushes the staged file to the disk; Commit renames it.
  platform::StagedFile Finish();

 private:
  void Flush();
  platform::StagedFile file_;
  std::string buffer_;
};
