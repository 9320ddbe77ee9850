/*
 * Walks depth first with its own stack of frames, each holding a folder's path, its number and the
 * names of its sub-folders. The names are read in full and the search is closed before the walk
 * goes down, so the count of open directories does not grow with depth.
 */
#include "platform/FolderWalk.h"

#include "platform/FileSearch.h"

#include <vector>

namespace Quorvel {

namespace {

std::vector<std::string> SubFolders(const std::string& Path) {
  std::vector<std::string> Names;
  TSearchRec F;
  for (int Found = FindFirst(Path + "/*", faDirectory, F, true); Found == 0; Found = FindNext(F))
    if (F.Attr == faDirectory && F.Name != "." && F.Name != "..")
      Names.push_back(F.Name);
  FindClose(F);
  return Names;
}

struct TFolderFrame {
  std::string Path;
  int Self;
  std::vector<std::string> Names;
  std::size_t Next = 0;
};

} // namespace

void WalkFolders(const std::string& Root, int RootSelf, TFolderWalk& Walk) {
  if (Root.empty())
    return;
  std::vector<TFolderFrame> Open;
  Open.push_back({Root, RootSelf, SubFolders(Root)});
  while (!Open.empty() && !Walk.Stopped()) {
    TFolderFrame& Top = Open.back();
    if (Top.Next == Top.Names.size()) {
      Walk.LeaveFolder(Top.Path, Top.Self);
      Open.pop_back();
      continue;
    }
    const std::string& Name = Top.Names[Top.Next++];
    std::string Path = Top.Path + "/" + Name;
    const int Self = Walk.EnterFolder(Path, Name, Top.Self);
    std::vector<std::string> Names = SubFolders(Path);
    // Top and Name refer into Open, and push_back may move its frames, so neither may be used
    // after this.
    Open.push_back({std::move(Path), Self, std::move(Names)});
  }
}

} // namespace Quorvel
