// The favourites tree's load, printed as figures (not a test): 10,000 shortcut files in 500
// folders read into TreeView2 and FavoriteUrls, beside the floor measured in the same run:
// the same tree walked with readdir, each shortcut file opened and its one key read. Warm
// (everything cached, median of many runs) and cold: the page cache dropped before each run
// where the system permits it; else only the files' cached pages, each file told to drop
// them (the directory caches then stay warm, and the figures say so).
//
// Run under a display: xvfb-run -a build/bench/favorites_bench [--warm]
#include "favorites/FavoritesTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using namespace Quorvel;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

constexpr int TopFolders = 25, SubFolders = 19, FilesPerFolder = 20;

// 25 folders of 19 sub-folders each (500 folders) with 20 shortcut files in each.
void MakeFavorites(const fs::path& Root) {
  int Made = 0;
  for (int T = 0; T < TopFolders; ++T) {
    const fs::path Top = Root / ("フォルダー" + std::to_string(T));
    for (int S = 0; S <= SubFolders; ++S) {
      const fs::path Folder = S == 0 ? Top : Top / ("sub" + std::to_string(S));
      fs::create_directories(Folder);
      for (int F = 0; F < FilesPerFolder; ++F, ++Made) {
        const std::string Address = "http://example" + std::to_string(Made) +
                                    ".test/page?id=" + std::to_string(Made) + "&lang=ja";
        std::ofstream(Folder / ("ページ " + std::to_string(F) + ".url"), std::ios::binary)
            << "[DEFAULT]\r\nBASEURL=" << Address << "\r\n[InternetShortcut]\r\nURL=" << Address
            << "\r\nIconIndex=0\r\n";
      }
    }
  }
}

// The floor: readdir over the same tree; each *.url file opened and its BASEURL line read.
std::size_t Floor(const std::string& Root) {
  std::size_t Found = 0;
  std::vector<std::string> Pending{Root};
  char Buffer[4096];
  while (!Pending.empty()) {
    const std::string Path = Pending.back();
    Pending.pop_back();
    DIR* Dir = opendir(Path.c_str());
    if (Dir == nullptr)
      continue;
    while (const dirent* Entry = readdir(Dir)) {
      const std::string_view Name = Entry->d_name;
      if (Name[0] == '.')
        continue;
      std::string Child = Path;
      Child += '/';
      Child += Name;
      if (Entry->d_type == DT_DIR) {
        Pending.push_back(std::move(Child));
      } else if (Name.size() > 4 && Name.substr(Name.size() - 4) == ".url") {
        const int Fd = open(Child.c_str(), O_RDONLY);
        const ssize_t N = read(Fd, Buffer, sizeof Buffer - 1);
        close(Fd);
        if (N > 0) {
          Buffer[N] = '\0';
          Found += std::strstr(Buffer, "BASEURL=") != nullptr;
        }
      }
    }
    closedir(Dir);
  }
  return Found;
}

bool DropAllCaches() {
  sync();
  std::ofstream Drop("/proc/sys/vm/drop_caches");
  return Drop && (Drop << "3" << std::flush);
}

void DropFileCaches(const fs::path& Root) {
  for (const auto& Entry : fs::recursive_directory_iterator(Root)) {
    const int Fd = open(Entry.path().c_str(), O_RDONLY);
    if (Fd >= 0) {
      posix_fadvise(Fd, 0, 0, POSIX_FADV_DONTNEED);
      close(Fd);
    }
  }
}

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

double Milliseconds(const std::function<void()>& Run) {
  const auto Start = Clock::now();
  Run();
  return std::chrono::duration<double, std::milli>(Clock::now() - Start).count();
}

} // namespace

int main(int argc, char** argv) {
  Gtk::Main Kit(argc, argv);
  char Template[] = "/tmp/quorvel-favorites-bench-XXXXXX";
  if (mkdtemp(Template) == nullptr)
    return 1;
  const fs::path Root = fs::path(Template) / "Favorites";
  MakeFavorites(Root);

  std::size_t Nodes = 0, Lines = 0;
  // As at start-up: the tree sits in a window that is not shown yet.
  auto Ours = [&] {
    Gtk::Window Window;
    TTreeView TreeView2;
    Window.add(TreeView2);
    THashedStringList FavoriteUrls;
    const double Ms =
        Milliseconds([&] { LoadFavoritesFolder(TreeView2, FavoriteUrls, Root.string(), -1); });
    Nodes = static_cast<std::size_t>(TreeView2.Count());
    Lines = static_cast<std::size_t>(FavoriteUrls.Count());
    return Ms;
  };
  std::size_t FloorFound = 0;
  auto FloorRun = [&] { return Milliseconds([&] { FloorFound = Floor(Root.string()); }); };

  std::vector<double> WarmOurs, WarmFloor;
  Ours();
  FloorRun();
  for (int I = 0; I < 15; ++I) {
    WarmFloor.push_back(FloorRun());
    WarmOurs.push_back(Ours());
  }
  std::printf("favourites: %zu nodes, %zu FavoriteUrls lines; floor found %zu keys\n", Nodes, Lines,
              FloorFound);
  std::printf("warm: ours %.1f ms, floor %.1f ms, ratio %.2f (median of 15)\n", Median(WarmOurs),
              Median(WarmFloor), Median(WarmOurs) / Median(WarmFloor));

  if (argc > 1 && std::string(argv[1]) == "--warm")
    return 0;
  const bool AllCaches = DropAllCaches();
  std::vector<double> ColdOurs, ColdFloor;
  for (int I = 0; I < 5; ++I) {
    AllCaches ? (void)DropAllCaches() : DropFileCaches(Root);
    ColdFloor.push_back(FloorRun());
    AllCaches ? (void)DropAllCaches() : DropFileCaches(Root);
    ColdOurs.push_back(Ours());
  }
  std::printf("cold (%s): ours %.1f ms, floor %.1f ms, ratio %.2f (median of 5)\n",
              AllCaches
                  ? "page, dentry and inode caches dropped"
                  : "drop_caches not permitted here: file pages dropped, directory caches warm",
              Median(ColdOurs), Median(ColdFloor), Median(ColdOurs) / Median(ColdFloor));
  fs::remove_all(Template);
  return 0;
}
