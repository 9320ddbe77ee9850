/*
 * Walks a folder and its sub-folders and gathers every matching shortcut as a path and an address.
 * The walker numbers the folders as it enters them, and those numbers lead back to the right path
 * prefix when a folder is left.
 */
#include "tools/FavoriteTargets.h"

#include "favorites/InternetShortcut.h"
#include "platform/FileSearch.h"
#include "platform/FolderWalk.h"
#include "platform/LegacyText.h"

namespace Quorvel {

namespace {

// Each folder's links are listed when the walk leaves it, after all its sub-folders, as the
// tree adds them.
class TTargetWalk : public TFolderWalk {
public:
  explicit TTargetWalk(std::vector<TFavoriteTarget>& Targets) : FTargets(Targets) {
    FPrefixes.emplace_back();
  }
  int EnterFolder(const std::string&, const std::string& Name, int Parent) override {
    // A folder "b" inside "a" gets the prefix "a/b/". The index returned here comes back as Parent
    // and Self; index 0 is the starting folder, whose prefix is empty.
    FPrefixes.push_back(FPrefixes[static_cast<std::size_t>(Parent)] + LegacyTextToUtf8(Name) + "/");
    return static_cast<int>(FPrefixes.size()) - 1;
  }
  void LeaveFolder(const std::string& Path, int Self) override {
    const std::string& Prefix = FPrefixes[static_cast<std::size_t>(Self)];
    TSearchRec F;
    for (int Found = FindFirst(Path + "/*.url", 0, F); Found == 0; Found = FindNext(F))
      FTargets.push_back({Prefix + LinkText(F.Name), ShortcutAddress(Path + "/" + F.Name)});
    FindClose(F);
  }

private:
  std::vector<TFavoriteTarget>& FTargets;
  std::vector<std::string> FPrefixes;
};

} // namespace

std::vector<TFavoriteTarget> FavoriteTargets(const std::string& Folder) {
  std::vector<TFavoriteTarget> Targets;
  TTargetWalk Walk(Targets);
  WalkFolders(Folder, 0, Walk);
  return Targets;
}

} // namespace Quorvel
