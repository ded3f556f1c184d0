// The registry store over one file. Each call reads the whole file; a change replaces it
// through the atomic-file service (written beside it, synced, renamed over it), under an
// exclusive advisory lock on a lock file beside it, so that concurrent writers serialise
// and no reader ever sees half a file. A file that is not understood is renamed aside,
// never overwritten.
#include "platform/RegistryStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/posix/RegistryFile.h"

namespace platform {

namespace {

[[noreturn]] void ThrowIo(const std::string& what, int error) {
  throw RegistryError(RegistryError::Kind::Io, what + ": " + std::strerror(error));
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string FolderOf(const std::string& file) {
  const std::size_t split = file.rfind('/');
  if (split == std::string::npos) return ".";
  return split == 0 ? "/" : file.substr(0, split);
}

// Makes the folder and those above it, for the owner only.
void MakeFolders(const std::string& folder) {
  for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    const std::string prefix = folder.substr(0, at);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) ThrowIo("cannot create " + prefix, errno);
    if (at == std::string::npos) return;
  }
}

// The whole file, or nothing when it does not exist. Only a regular file is read: a FIFO,
// a device or a folder in its place is an unreadable store (opened without blocking, so a
// FIFO never waits for a writer).
std::optional<std::string> ReadWholeFile(const std::string& path) {
  Descriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    ThrowIo("cannot open " + path, errno);
  }
  struct stat st;
  if (fstat(fd.get(), &st) != 0) ThrowIo("cannot read " + path, errno);
  if (S_ISDIR(st.st_mode)) ThrowIo("cannot read " + path, EISDIR);
  if (!S_ISREG(st.st_mode))
    throw RegistryError(RegistryError::Kind::Io, "cannot read " + path + ": not a regular file");
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t got = read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowIo("cannot read " + path, errno);
    if (got == 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

// The exclusive lock that every change of the file holds, on "<file>.lock".
class FileLock {
 public:
  explicit FileLock(const std::string& file) : fd_(open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_.get() < 0) ThrowIo("cannot open " + file + ".lock", errno);
    while (flock(fd_.get(), LOCK_EX) != 0)
      if (errno != EINTR) ThrowIo("cannot lock " + file + ".lock", errno);
  }

 private:
  Descriptor fd_;  // closing it releases the lock
};

// Renames the file to the first free "<file>.unparsable", "<file>.unparsable-2", ...
std::string SetAside(const std::string& file) {
  for (int n = 1; n < 10000; ++n) {
    const std::string aside = file + ".unparsable" + (n > 1 ? "-" + std::to_string(n) : "");
    if (link(file.c_str(), aside.c_str()) == 0) {
      unlink(file.c_str());
      return aside;
    }
    if (errno != EEXIST) ThrowIo("cannot set aside " + file, errno);
  }
  throw RegistryError(RegistryError::Kind::Io, "cannot set aside " + file + ": no free name");
}

RegistryHive Load(const std::string& file, bool locked) {
  const std::optional<std::string> text = ReadWholeFile(file);
  if (!text) return {};
  try {
    return RegistryHive::Parse(*text);
  } catch (const RegistryError& e) {
    if (e.kind() != RegistryError::Kind::Unparsable) throw;
    if (!locked) {  // look again under the lock: another program may have replaced it
      FileLock lock(file);
      return Load(file, true);
    }
    const std::string aside = SetAside(file);
    throw RegistryError(RegistryError::Kind::Unparsable, std::string(e.what()) + "; the file is kept as " + aside);
  }
}

void Save(const std::string& file, const RegistryHive& hive) {
  try {
    WriteFileAtomically(file, hive.ToText(), FileAccess::OwnerOnly);
  } catch (const std::system_error& e) {
    throw RegistryError(RegistryError::Kind::Io, e.what());
  }
}

// Runs change over the file's hive under the lock; writes the hive back when it changed.
// The temporary files that writers killed mid-write left beside it go first.
template <class Change>
void Update(const std::string& file, Change change) {
  MakeFolders(FolderOf(file));
  FileLock lock(file);
  RemoveStagingLeftovers(FolderOf(FinalTarget(file)));
  RegistryHive hive = Load(file, true);
  if (change(hive)) Save(file, hive);
}

const RegistryValue& FindValue(const RegistryHive& hive, const std::string& key, std::string_view name) {
  if (const RegistryValue* value = hive.FindValue(key, name)) return *value;
  if (!hive.HasKey(key)) throw RegistryError(RegistryError::Kind::NoSuchKey, "no registry key \"" + key + "\"");
  throw RegistryError(RegistryError::Kind::NoSuchValue, "no value \"" + std::string(name) + "\" in \"" + key + "\"");
}

const RegistryValue& FindTyped(const RegistryHive& hive, const std::string& key, std::string_view name,
                               RegistryValueType type) {
  const RegistryValue& value = FindValue(hive, key, name);
  if (value.Type != type)
    throw RegistryError(RegistryError::Kind::WrongType, "invalid data type for \"" + std::string(name) + "\"");
  return value;
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  const passwd* user = getpwuid(getuid());
  return user && user->pw_dir ? user->pw_dir : "";
}

}  // namespace

std::string DefaultRegistryFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string base = config && config[0] == '/' ? config : HomeFolder() + "/.config";
  return base + "/Zirvane/registry.reg";
}

RegistryStore::RegistryStore(std::string file) : file_(std::move(file)) {}

bool RegistryStore::KeyExists(std::string_view key) const { return Load(file_, false).HasKey(key); }

bool RegistryStore::OpenKey(std::string_view key, bool create) {
  if (create)
    Update(file_, [&](RegistryHive& hive) { return hive.AddKey(key); });
  else if (!KeyExists(key))
    return false;
  current_ = key;
  return true;
}

void RegistryStore::CloseKey() { current_.clear(); }

bool RegistryStore::ValueExists(std::string_view name) const {
  return Load(file_, false).FindValue(current_, name) != nullptr;
}

std::int32_t RegistryStore::ReadInteger(std::string_view name) const {
  return static_cast<std::int32_t>(FindTyped(Load(file_, false), current_, name, RegistryValueType::DWord).Number);
}

std::string RegistryStore::ReadString(std::string_view name) const {
  return FindTyped(Load(file_, false), current_, name, RegistryValueType::String).Text;
}

void RegistryStore::WriteInteger(std::string_view name, std::int32_t value) {
  const RegistryValue stored{std::string(name), RegistryValueType::DWord, {}, static_cast<std::uint32_t>(value)};
  Update(file_, [&](RegistryHive& hive) { return hive.SetValue(current_, stored); });
}

void RegistryStore::WriteString(std::string_view name, std::string_view value) {
  const RegistryValue stored{std::string(name), RegistryValueType::String, std::string(value), 0};
  Update(file_, [&](RegistryHive& hive) { return hive.SetValue(current_, stored); });
}

}  // namespace platform
