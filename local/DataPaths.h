#pragma once
// Where the launcher keeps its data, worked out from the program file's path.
#include "base/Texts.h"

struct DataPaths {
  Text ProgramDir;     // no trailing backslash, except for a drive's root (C:\)
  Text DriveRoot;      // ProgramDir up to and including its first backslash
  Text ProductFolder;  // DriveRoot + "\ToviraB2B"
  Text DataDir;        // DriveRoot + "\ToviraB2B\" + firm code
};

DataPaths DataPathsFor(const Text& programFile, const Text& firmCode);

// The folder part of a full path; the backslash stays for a drive's root.
Text FolderOf(const Text& path);

Text UpdateBatchFile(const Text& dataDir);
Text RememberMeFile(const Text& dataDir);
