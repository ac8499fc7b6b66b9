#include "local/DataFolder.h"

#include "local/DataPaths.h"
#include "platform/Application.h"
#include "platform/Files.h"

// Folder creation and the batch file's deletion may fail (no right to write
// to the drive's root, a file in the way, a network path); every such
// failure is ignored and DataDir is set all the same.
void PrepareDataFolder(LauncherContext& ctx) {
  const DataPaths paths = DataPathsFor(ctx.app.ProgramFilePath(), ctx.settings.FirmCode);
  ctx.state.ProgramDir = paths.ProgramDir;
  if (!ctx.files.DirectoryExists(paths.ProductFolder)) ctx.files.MakeDirectory(paths.ProductFolder);
  if (!ctx.files.DirectoryExists(paths.DataDir)) ctx.files.MakeDirectory(paths.DataDir);
  ctx.state.DataDir = paths.DataDir;
  ctx.files.RemoveFile(UpdateBatchFile(ctx.state.DataDir));
  // A save cut short may have left the record whole beside the file.
  ctx.files.RemoveFile(StagingFileOf(RememberMeFile(ctx.state.DataDir)));
}
