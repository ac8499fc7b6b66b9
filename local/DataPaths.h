#pragma once
// Where the launcher keeps its data, worked out from the program file's path.
#include "base/Texts.h"

struct DataPaths {
  Text ProgramDir;     // no trailing backslash, except for a drive's root (C:\)
  Text DriveRoot;      // C:\ for a drive, \\server\share\ for a share
  Text ProductFolder;  // DriveRoot joined with "ToviraB2B"
  Text DataDir;        // ProductFolder + "\" + firm code
};

DataPaths DataPathsFor(const Text& programFile, const Text& firmCode);

// The root of the drive or share a folder lies on, with its closing
// backslash: C:\ for C:\Apps, \\server\share\ for \\server\share\app, the same
// behind the \\?\ prefix (\\?\C:\, \\?\UNC\server\share\).
Text DriveRootOf(const Text& folder);

// folder + "\" + name with one separator between them, as Windows writes a
// path: C:\ and ToviraB2B give C:\ToviraB2B.
Text JoinPath(const Text& folder, const Text& name);

// The folder part of a full path; the backslash stays for a drive's root.
Text FolderOf(const Text& path);

Text UpdateBatchFile(const Text& dataDir);
Text RememberMeFile(const Text& dataDir);
