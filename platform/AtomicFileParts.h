#pragma once
// What the portable part of the atomic-file service asks of each backend.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/AtomicFile.h"

namespace platform::atomic {

// The holds of this process on the folders its writers stage files in (written once, above
// the backends): a writer's hold is shared with every writer of the process and, but on
// Windows, with those of other processes; a FolderLock's is exclusive. Returns the hold's
// token, or -1 when the folder cannot be held (the file is written anyway).
std::intptr_t HoldForWriter(const std::string& folder);
void LetGo(std::intptr_t token);

// What the holds ask of each backend. A folder's identity: the same for every name and
// every open of one folder.
struct FolderIdentity {
  std::uint64_t volume = 0, index = 0;
  bool operator==(const FolderIdentity&) const = default;
};
// The identity of the folder at the path (empty: the current folder), none when it cannot
// be told; and that of a folder held open (a token).
std::optional<FolderIdentity> IdentityOfFolder(const std::string& folder);
std::optional<FolderIdentity> IdentityOfHold(std::intptr_t token);
// Opens the folder held by nobody else (POSIX: an exclusive flock, refused at once; Windows:
// write access sharing none): its token, or -1 when another holds it. Throws
// std::system_error when it cannot be opened or locked.
std::intptr_t OpenFolderAlone(const std::string& folder);
// Opens the folder as a writer's hold (POSIX: a shared flock, waited for; Windows: write
// access shared, tried again while a removal of leftovers keeps it): its token, or -1 when
// it cannot be opened.
std::intptr_t OpenFolderForWriters(const std::string& folder);
void CloseFolder(std::intptr_t token);
// Opens the folder for a removal of leftovers, refused at once while a writer or a
// FolderLock of any process holds it (POSIX: an exclusive flock of an open of its own;
// Windows: list access that shares no write access): its token, or -1 when refused or
// when it cannot be opened.
std::intptr_t OpenFolderToClear(const std::string& folder);

// The entries of a folder held open (token, with its path beside it): their names, none
// when it cannot be read; whether a regular file (no link) stands at a name there; the
// removal of the file at a name there, true when made.
std::vector<std::string> EntryNames(std::intptr_t token, const std::string& folder);
bool IsPlainFileIn(std::intptr_t token, const std::string& folder, const std::string& name);
bool RemoveFileIn(std::intptr_t token, const std::string& folder, const std::string& name);

// A staged file's handle (a descriptor, or a Windows HANDLE; -1: none) and what is done
// with it: made at path, which nothing may stand at yet (POSIX: with the mode of access,
// less the umask), -1 and the error when it cannot be (exists: something stands there);
// all of the bytes written; flushed to the disk and closed; closed alone. A write on -1
// gives the error of a handle that is none.
std::intptr_t CreateNewFile(const std::string& path, FileAccess access, std::error_code& error, bool& exists);
std::error_code WriteAll(std::intptr_t file, std::string_view bytes);
std::error_code FlushAndClose(std::intptr_t file);
void CloseFile(std::intptr_t file);
// Starts writing the bytes [from, from + size) of a staged file to the disk without waiting
// for them, so that FlushAndClose waits for little (Linux: sync_file_range; elsewhere nothing).
void StartWriteBack(std::intptr_t file, std::uint64_t from, std::uint64_t size);
// The file at path held open to keep it from being freed when it is renamed over: only a
// regular file, no link followed, its cached pages dropped (it is read no more). Its handle,
// or -1 for none (nothing there; Windows, where a file held open cannot be renamed over).
// CloseFile lets go of it.
std::intptr_t HoldReplacedFile(const std::string& path);
// Random bits for the temporary files' names.
std::uint32_t RandomNumber();

// True when a regular file stands at path (a link is none).
bool IsPlainFile(const std::string& path);
// Renames from over to, without following a link at to and without syncing the folder
// (Windows: the rename written through): the error, if any.
std::error_code MoveOver(const std::string& from, const std::string& to);
// The contents of the file at path, none when nothing stands there. Throws
// std::system_error when it is no regular file, holds more than limit bytes or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path, std::uint64_t limit);
// Removes the file at path, if one stands there.
void RemoveFile(const std::string& path);

}  // namespace platform::atomic
