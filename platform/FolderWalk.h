#pragma once

#include <string>

namespace Quorvel {

// What a walk over a folder tree reports. Each folder stands for a number of the walker's
// choosing: the root for the one the walk starts with, a sub-folder for what EnterFolder
// answers.
class TFolderWalk {
public:
  virtual ~TFolderWalk() = default;
  // Path, named Name, is a sub-folder of the folder that Parent stands for.
  virtual int EnterFolder(const std::string& Path, const std::string& Name, int Parent) = 0;
  // Every sub-folder of Path, with all it holds, has been walked.
  virtual void LeaveFolder(const std::string& Path, int Self) = 0;
  // True ends the walk at once.
  virtual bool Stopped() const { return false; }
};

// Walks Root and the folders below it as the favourites show them: in each folder the
// entries that the search "*" finds, hidden and system entries left out, in the order
// found; a sub-folder only when its attributes are exactly faDirectory (so no symbolic
// link, nothing read-only), "." and ".." never. Each sub-folder is walked with its whole
// content before the next; then the folder is left. Depth costs no stack: a tree thousands
// of levels deep is walked as far as its paths can be opened. An empty Root walks nothing.
void WalkFolders(const std::string& Root, int RootSelf, TFolderWalk& Walk);

} // namespace Quorvel
