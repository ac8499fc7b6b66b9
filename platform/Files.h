#pragma once
// Folders and whole files. Paths are Windows-1254 texts with backslashes.
// The names keep clear of the A/W macros of <windows.h>.
#include <cstdint>
#include <optional>

#include "base/Texts.h"

// What a folder is, whatever the spelling of its name (an 8.3 name, "..",
// another drive letter mapped to it, a share by its name or by its letter):
// the volume and the file id of the folder an opened handle reaches.
struct FolderId {
  std::uint32_t volume = 0;
  std::uint64_t file = 0;
  friend bool operator==(const FolderId& a, const FolderId& b) { return a.volume == b.volume && a.file == b.file; }
  friend bool operator!=(const FolderId& a, const FolderId& b) { return !(a == b); }
};

class IFileSystem {
 public:
  virtual ~IFileSystem() = default;
  virtual bool DirectoryExists(const Text& path) = 0;
  virtual bool FileExists(const Text& path) = 0;
  // Both return false on failure; callers that ignore failures may.
  virtual bool MakeDirectory(const Text& path) = 0;
  // A name that is a link to another file is never removed (a failure).
  virtual bool RemoveFile(const Text& path) = 0;
  // Deletes a file whose staying would matter: one that is not there counts
  // as deleted, any other failure throws PlatformError with the system's text.
  virtual void RemoveFileOrThrow(const Text& path) = 0;
  // Whole-file read and write; throw PlatformError with the system's text,
  // naming the file that failed. The write goes through the staging file
  // beside path, created new (never an existing file nor a link: a leftover
  // is removed first, a link that leads to no file too, a link to another
  // file refused), which then takes path's place.
  virtual Text ReadFile(const Text& path) = 0;
  virtual void WriteFile(const Text& path, const Text& content) = 0;

  // Identities; nullopt when the folder (or the file) cannot be opened.
  // The folder a path names, links and junctions followed.
  virtual std::optional<FolderId> FolderIdOf(const Text& folder) = 0;
  // The folder the file at path really lies in, links followed.
  virtual std::optional<FolderId> FolderIdOfFile(const Text& file) = 0;
  // The process's current folder.
  virtual std::optional<FolderId> CurrentFolderId() = 0;
};

// Where WriteFile stages the content for path; a save cut short (a kill, a
// power loss) may leave it behind, whole.
inline Text StagingFileOf(const Text& path) { return path + ".new"; }
