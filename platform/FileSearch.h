#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Quorvel {

// Entry attributes as the file search reports them: a directory is a directory, hidden
// is a name that begins with ".", read-only a clear owner write bit, a reparse point a
// symbolic link, and system anything that is neither a regular file nor a directory. A
// symbolic link has the attributes of what it points to, besides faReparsePoint.
enum : int {
  faReadOnly = 0x01,
  faHidden = 0x02,
  faSysFile = 0x04,
  faVolumeID = 0x08,
  faDirectory = 0x10,
  faArchive = 0x20,
  faReparsePoint = 0x400,
};

// The entry found, and the open search it came from.
struct TSearchRec {
  std::string Name;
  int Attr = 0;
  struct TState;
  std::shared_ptr<TState> State;
};

// Searches Folder + "/" + a name pattern ("*" any run of characters, "?" any one; letters
// matched without regard to ASCII case), in the order the folder lists its entries. Hidden,
// system and directory entries are reported only when Attr includes faHidden, faSysFile or
// faDirectory; the rest always. FindFirst and FindNext answer 0 with the entry in F, or
// nonzero when there is none (or the folder cannot be read); FindClose ends the search.
// DirectoriesOnly leaves out, without looking at their attributes, the entries that the
// folder lists as neither a directory nor a symbolic link: a walk over folders then costs
// nothing per file.
int FindFirst(const std::string& Pattern, int Attr, TSearchRec& F, bool DirectoriesOnly = false);
int FindNext(TSearchRec& F);
void FindClose(TSearchRec& F);

// Whether Name matches Pattern as the search matches it.
bool MatchesMask(std::string_view Name, std::string_view Pattern);

} // namespace Quorvel
