#pragma once
// Folders and whole files. Paths are Windows-1254 texts with backslashes.
#include "app/Texts.h"

class IFileSystem {
 public:
  virtual ~IFileSystem() = default;
  virtual bool DirectoryExists(const Text& path) = 0;
  virtual bool FileExists(const Text& path) = 0;
  // Both return false on failure; callers that ignore failures may.
  virtual bool CreateDirectory(const Text& path) = 0;
  virtual bool DeleteFile(const Text& path) = 0;
  // Whole-file read and write; throw PlatformError with the system's text.
  virtual Text ReadFile(const Text& path) = 0;
  virtual void WriteFile(const Text& path, const Text& content) = 0;
};
