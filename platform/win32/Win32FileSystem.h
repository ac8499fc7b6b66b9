#pragma once
// Folders and whole files over Win32. Paths are Windows-1254 texts, handed to
// the wide calls after exact conversion so that Turkish letters work whatever
// the system's code page.
#include "platform/Files.h"

class Win32FileSystem : public IFileSystem {
 public:
  bool DirectoryExists(const Text& path) override;
  // A folder of that name does not count.
  bool FileExists(const Text& path) override;
  bool MakeDirectory(const Text& path) override;  // one level
  bool RemoveFile(const Text& path) override;
  void RemoveFileOrThrow(const Text& path) override;
  Text ReadFile(const Text& path) override;
  void WriteFile(const Text& path, const Text& content) override;
  std::optional<FolderId> FolderIdOf(const Text& folder) override;
  std::optional<FolderId> FolderIdOfFile(const Text& file) override;
  std::optional<FolderId> CurrentFolderId() override;
};
