#pragma once
// Folders and whole files. Paths are Windows-1254 texts with backslashes.
// The names keep clear of the A/W macros of <windows.h>.
#include "base/Texts.h"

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
  // is removed first, a link to another file refused), which then takes
  // path's place.
  virtual Text ReadFile(const Text& path) = 0;
  virtual void WriteFile(const Text& path, const Text& content) = 0;
};

// Where WriteFile stages the content for path; a save cut short (a kill, a
// power loss) may leave it behind, whole.
inline Text StagingFileOf(const Text& path) { return path + ".new"; }
