/*
 * Lists a folder through one open DIR held in TState: FindFirst opens it and stores the filters,
 * then hands over to FindNext, which reads on until an entry passes them. The tests run from cheap
 * to costly: the listed type, the name, then the attributes, which need a system call. Copies of a
 * TSearchRec share the state and so the read position; the folder is closed when the last of them
 * lets go.
 */
#include "platform/FileSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace Quorvel {

struct TSearchRec::TState {
  std::unique_ptr<DIR, int (*)(DIR*)> Dir{nullptr, closedir};
  std::string Mask;
  int Attr = 0;
  bool DirectoriesOnly = false;
};

namespace {

char AsciiLower(char C) {
  return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

// Attributes of the entry Name of the open folder, or -1 when it has vanished.
int AttributesOf(int Folder, const char* Name) {
  struct stat Info {};
  if (fstatat(Folder, Name, &Info, AT_SYMLINK_NOFOLLOW) != 0)
    return -1;
  int Attr = Name[0] == '.' ? faHidden : 0;
  if (S_ISLNK(Info.st_mode)) {
    Attr |= faReparsePoint;
    // A link whose target cannot be reached keeps the bits found so far and counts as a system
    // entry, so it is reported only when faSysFile is asked for.
    if (fstatat(Folder, Name, &Info, 0) != 0)
      return Attr | faSysFile;
  }
  if (S_ISDIR(Info.st_mode))
    Attr |= faDirectory;
  else if (!S_ISREG(Info.st_mode))
    Attr |= faSysFile;
  if ((Info.st_mode & S_IWUSR) == 0)
    Attr |= faReadOnly;
  return Attr;
}

bool Wanted(int Attr, int Asked) {
  constexpr int OnlyWhenAsked = faHidden | faSysFile | faDirectory | faVolumeID;
  // A hidden directory has 0x12; asked for with faDirectory (0x10) alone, 0x02 is left over and
  // the entry is dropped.
  return (Attr & OnlyWhenAsked & ~Asked) == 0;
}

} // namespace

bool MatchesMask(std::string_view Name, std::string_view Pattern) {
  // Greedy matching with one back-up point: linear in practice, never exponential.
  std::size_t N = 0, P = 0, StarP = std::string_view::npos, StarN = 0;
  while (N < Name.size()) {
    if (P < Pattern.size() && Pattern[P] == '*') {
      StarP = P++;
      StarN = N;
    } else if (P < Pattern.size() &&
               (Pattern[P] == '?' || AsciiLower(Pattern[P]) == AsciiLower(Name[N]))) {
      ++P;
      ++N;
    } else if (StarP != std::string_view::npos) {
      // After a mismatch the last star takes one more character. "*ab" against "aab" fails at N =
      // 1, P = 2, resumes at N = 1, P = 1 and then matches to the end.
      P = StarP + 1;
      N = ++StarN;
    } else {
      return false;
    }
  }
  while (P < Pattern.size() && Pattern[P] == '*')
    ++P;
  return P == Pattern.size();
}

int FindFirst(const std::string& Pattern, int Attr, TSearchRec& F, bool DirectoriesOnly) {
  FindClose(F);
  const std::size_t Slash = Pattern.rfind('/');
  const std::string Folder = Slash == std::string::npos ? "." : Pattern.substr(0, Slash + 1);
  auto State = std::make_shared<TSearchRec::TState>();
  State->Dir.reset(opendir(Folder.c_str()));
  if (!State->Dir)
    return errno != 0 ? errno : ENOENT;
  State->Mask = Slash == std::string::npos ? Pattern : Pattern.substr(Slash + 1);
  State->Attr = Attr;
  State->DirectoriesOnly = DirectoriesOnly;
  F.State = std::move(State);
  return FindNext(F);
}

int FindNext(TSearchRec& F) {
  if (!F.State)
    return ENOENT;
  TSearchRec::TState& S = *F.State;
  while (const dirent* Entry = readdir(S.Dir.get())) {
    // DT_UNKNOWN means the file system gave no type, so such an entry passes here and may still be
    // a plain file: the caller has to check Attr.
    if (S.DirectoriesOnly && Entry->d_type != DT_DIR && Entry->d_type != DT_LNK &&
        Entry->d_type != DT_UNKNOWN)
      continue;
    if (!MatchesMask(Entry->d_name, S.Mask))
      continue;
    const int Attr = AttributesOf(dirfd(S.Dir.get()), Entry->d_name);
    if (Attr < 0 || !Wanted(Attr, S.Attr))
      continue;
    F.Name = Entry->d_name;
    F.Attr = Attr;
    return 0;
  }
  return ENOENT;
}

void FindClose(TSearchRec& F) {
  F.State.reset();
}

} // namespace Quorvel
