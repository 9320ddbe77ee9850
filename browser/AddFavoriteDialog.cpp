/*
 * Saves a page address as an Internet shortcut file under a root folder, after a modal dialog has
 * asked for a name and a sub-folder. AddFavoriteToFolder runs the dialog and hands its choices
 * through CompleteAddFavorite to WriteFavorite, which checks the folder, creates it, writes the
 * text to a temporary file and renames that file into place. The shortcut therefore appears under
 * its final name only once it is complete. Failures travel as EOleError back to the loop in
 * AddFavoriteToFolder, which shows them in the dialog and runs it again.
 */
#include "browser/AddFavoriteDialog.h"

#include "platform/FolderWalk.h"
#include "platform/OleError.h"
#include "platform/WideString.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glibmm/markup.h>
#include <gtkmm/messagedialog.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Quorvel {

namespace {

// Counted in bytes, not characters: 251 bytes hold 83 three-byte Japanese characters (249 bytes).
constexpr std::size_t MaxNameBytes = 255 - 4; // room for ".url"
constexpr std::size_t MaxFolders = 4096;
constexpr const char* Untitled = "無題";

bool IsControl(unsigned char C) {
  return C < 0x20 || C == 0x7F;
}

// U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F in UTF-8.
bool IsC1Control(const std::string& Text, std::size_t I) {
  return static_cast<unsigned char>(Text[I]) == 0xC2 && I + 1 < Text.size() &&
         static_cast<unsigned char>(Text[I + 1]) >= 0x80 &&
         static_cast<unsigned char>(Text[I + 1]) <= 0x9F;
}

// Works byte by byte without splitting a character, because every byte of a multi-byte UTF-8
// sequence is 0x80 or above and so never matches IsControl. A C1 control takes two bytes but
// yields one Replacement, hence the extra step of I. With " " a tab between A and B gives "A B",
// with "" it gives "AB".
std::string WithoutControls(const std::string& Text, const char* Replacement) {
  std::string Out;
  for (std::size_t I = 0; I < Text.size(); ++I) {
    if (IsC1Control(Text, I)) {
      Out += Replacement;
      ++I;
    } else if (IsControl(static_cast<unsigned char>(Text[I]))) {
      Out += Replacement;
    } else {
      Out += Text[I];
    }
  }
  return Out;
}

std::string TrimSpaces(const std::string& Text) {
  const auto First = Text.find_first_not_of(' ');
  // Text of spaces alone ends here; substr would throw if it were given npos as its start.
  if (First == std::string::npos)
    return {};
  return Text.substr(First, Text.find_last_not_of(' ') - First + 1);
}

// Cuts at a character boundary so that at most Limit bytes remain.
std::string Truncated(const std::string& Text, std::size_t Limit) {
  if (Text.size() <= Limit)
    return Text;
  // Text[End] is the first byte to be dropped. While it is a continuation byte the cut lies inside
  // a character, so End moves back to that character's lead byte. "無題" has 6 bytes; with a Limit
  // of 4, End goes from 4 to 3 and "無" remains.
  std::size_t End = Limit;
  while (End > 0 && (static_cast<unsigned char>(Text[End]) & 0xC0) == 0x80)
    --End;
  return Text.substr(0, End);
}

// The order matters. The text is made valid UTF-8 first because Truncated relies on character
// boundaries, and controls become spaces before the trimming so that they vanish at the ends. "
// ../a" becomes ".._a" and then "_a". A name of only dots and spaces is erased completely, so
// callers must expect an empty result.
std::string Cleaned(const std::string& Name) {
  std::string Text = WithoutControls(MakeValidUtf8(Name), " ");
  std::replace(Text.begin(), Text.end(), '/', '_');
  Text = TrimSpaces(Text);
  // A leading "." would hide the file from the favourites tree.
  Text.erase(0, Text.find_first_not_of(". "));
  // Trimmed once more because the cut can leave a space at the end.
  return TrimSpaces(Truncated(Text, MaxNameBytes));
}

// Gives an empty string when the address has no "://". The path, query and fragment are cut off
// before the search for "@", since they may contain one that does not end a user name.
std::string HostOf(const std::string& Address) {
  const auto Scheme = Address.find("://");
  if (Scheme == std::string::npos)
    return {};
  std::string Host = Address.substr(Scheme + 3);
  Host = Host.substr(0, Host.find_first_of("/?#"));
  if (const auto At = Host.rfind('@'); At != std::string::npos)
    Host.erase(0, At + 1);
  // A bracketed IPv6 host contains colons itself, so it must be taken out before the port is cut
  // at the first colon: "[::1]:80" gives "::1".
  if (!Host.empty() && Host.front() == '[')
    return Host.substr(1, Host.find(']') - 1);
  return Host.substr(0, Host.find(':'));
}

// The error number is a parameter because cleanup calls made before raising, such as unlink, can
// change errno.
[[noreturn]] void RaiseErrno(const std::string& What, const std::string& Path, int Error) {
  const HRESULT Status =
      Error == EACCES || Error == EPERM || Error == EROFS ? E_ACCESSDENIED : E_FAIL;
  throw EOleError(Status, What + ": " + Path + " (" + std::strerror(Error) + ")");
}

// Creates each missing level from the top down: "/a/b" gives an empty prefix, which is skipped,
// then "/a", then "/a/b".
void MakeFolders(const std::string& Path) {
  std::string Partial;
  std::size_t Start = 0;
  while (Start <= Path.size()) {
    const auto Slash = Path.find('/', Start);
    const auto End = Slash == std::string::npos ? Path.size() : Slash;
    Partial = Path.substr(0, End);
    Start = End + 1;
    if (Partial.empty())
      continue;
    if (mkdir(Partial.c_str(), 0777) != 0 && errno != EEXIST)
      RaiseErrno("フォルダーを作成できません", Partial, errno);
  }
  // EEXIST is accepted above even when the existing entry is a plain file, so the final path is
  // checked to be a folder.
  struct stat Info {};
  if (stat(Path.c_str(), &Info) != 0 || !S_ISDIR(Info.st_mode))
    RaiseErrno("フォルダーを作成できません", Path, ENOTDIR);
}

// Accepts only a plain relative path, so that Root + "/" + Folder names a place below Root. An
// empty Folder means Root itself. Empty parts are refused too, which rules out "a//b" and "a/".
void CheckFolder(const std::string& Folder) {
  if (Folder.empty())
    return;
  if (Folder.front() == '/')
    throw EOleError(E_INVALIDARG, "お気に入りの外のフォルダーは選べません: " + Folder);
  std::size_t Start = 0;
  while (Start <= Folder.size()) {
    // The minimum turns npos into the end of the text, so the last part is handled like the
    // others.
    const auto Slash = std::min(Folder.find('/', Start), Folder.size());
    const std::string Part = Folder.substr(Start, Slash - Start);
    if (Part.empty() || Part == "." || Part == "..")
      throw EOleError(E_INVALIDARG, "お気に入りの外のフォルダーは選べません: " + Folder);
    Start = Slash + 1;
  }
}

// Owns a file descriptor and closes it on every way out of the scope, including a raised error. -1
// means that there is nothing to close.
struct TFd {
  int Fd = -1;
  ~TFd() {
    if (Fd >= 0)
      close(Fd);
  }
};

// Writes Text to a new temporary file beside Target; returns its path.
std::string WriteTemporary(const std::string& Folder, const std::string& Text) {
  // mkstemp overwrites the six X's, so Template afterwards holds the real file name. Staying in
  // the target folder keeps the later rename within one file system.
  std::string Template = Folder + "/.favorite-XXXXXX";
  TFd File;
  File.Fd = mkstemp(Template.data());
  if (File.Fd < 0)
    RaiseErrno("お気に入りを書き込めません", Folder, errno);
  // mkstemp creates the file readable by its owner alone; this opens reading to others.
  fchmod(File.Fd, 0644);
  std::size_t Written = 0;
  // write may take only part of the data or be interrupted by a signal, so the loop goes on from
  // what was written. A result of 0 counts as an I/O error, as the loop could otherwise spin for
  // ever.
  while (Written < Text.size()) {
    const ssize_t N = write(File.Fd, Text.data() + Written, Text.size() - Written);
    if (N < 0 && errno == EINTR)
      continue;
    if (N <= 0) {
      const int Error = N < 0 ? errno : EIO;
      unlink(Template.c_str());
      RaiseErrno("お気に入りを書き込めません", Template, Error);
    }
    Written += static_cast<std::size_t>(N);
  }
  // Closed by hand because some write errors are reported only at this point. Setting Fd to -1
  // keeps the destructor from closing the same number again.
  if (close(File.Fd) != 0) {
    File.Fd = -1;
    const int Error = errno;
    unlink(Template.c_str());
    RaiseErrno("お気に入りを書き込めません", Template, Error);
  }
  File.Fd = -1;
  return Template;
}

// An empty Confirm counts as a refusal. If Confirm raises, the temporary file is removed before
// the error goes on.
bool Consents(const TConfirmReplace& Confirm, const std::string& Path,
              const std::string& Temporary) {
  try {
    return Confirm && Confirm(Path);
  } catch (...) {
    unlink(Temporary.c_str());
    throw;
  }
}

// Moves Temporary to Path; an existing Path is replaced only with Confirm's consent.
bool Place(const std::string& Temporary, const std::string& Path, const TConfirmReplace& Confirm) {
  // RENAME_NOREPLACE makes the existence test and the rename one step, so a file created by
  // another program in the meantime is not overwritten unasked.
  if (renameat2(AT_FDCWD, Temporary.c_str(), AT_FDCWD, Path.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  int Error = errno;
  if (Error == EEXIST) {
    struct stat Info {};
    // A folder in the way is reported without asking, since rename cannot replace a folder with a
    // file. lstat does not follow links, so a symbolic link to a folder is treated as a
    // replaceable entry.
    if (lstat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode))
      Error = EISDIR;
    else if (!Consents(Confirm, Path, Temporary)) {
      unlink(Temporary.c_str());
      return false;
    } else if (rename(Temporary.c_str(), Path.c_str()) == 0) {
      return true;
    } else {
      Error = errno;
    }
  }
  unlink(Temporary.c_str());
  RaiseErrno("お気に入りを書き込めません", Path, Error);
}

// Collects the folders the favourites tree shows, as paths relative to the root.
class TFolderList : public TFolderWalk {
public:
  explicit TFolderList(const std::string& Root) : FRoot(Root) {}
  int EnterFolder(const std::string& Path, const std::string&, int) override {
    // Drops the root and the slash after it: with the root "/f", "/f/a/b" becomes "a/b".
    Folders.push_back(Path.substr(FRoot.size() + 1));
    return 0;
  }
  void LeaveFolder(const std::string&, int) override {}
  bool Stopped() const override { return Folders.size() >= MaxFolders; }
  std::vector<std::string> Folders;

private:
  // A reference, so the string passed to the constructor must outlive the list.
  const std::string& FRoot;
};

} // namespace

std::string SafeFavoriteName(const std::string& Name, const std::string& Address) {
  if (std::string Safe = Cleaned(Name); !Safe.empty())
    return Safe;
  // The host is cleaned as well, so the fallback keeps the same file name rules.
  if (std::string Host = Cleaned(HostOf(Address)); !Host.empty())
    return Host;
  return Untitled;
}

std::string InternetShortcutText(const std::string& Address) {
  // Controls are removed because a line break inside the address would start a new line, and with
  // it a new entry, in the shortcut text.
  const std::string A = WithoutControls(MakeValidUtf8(Address), "");
  return "[DEFAULT]\r\nBASEURL=" + A + "\r\n[InternetShortcut]\r\nURL=" + A + "\r\n";
}

std::string WriteFavorite(const std::string& Root, const std::string& Folder,
                          const std::string& Name, const std::string& Address,
                          const TConfirmReplace& Confirm) {
  if (Root.empty())
    throw EOleError(E_FAIL, "お気に入りフォルダーが見つかりません");
  // Checked before MakeFolders, so a refused folder leaves nothing behind on disk.
  CheckFolder(Folder);
  const std::string Target = Folder.empty() ? Root : Root + "/" + Folder;
  MakeFolders(Target);
  // Different names can lead to one path: "a/b" and "a_b" both become "a_b.url", and the second
  // then needs Confirm.
  const std::string Path = Target + "/" + SafeFavoriteName(Name, Address) + ".url";
  const std::string Temporary = WriteTemporary(Target, InternetShortcutText(Address));
  return Place(Temporary, Path, Confirm) ? Path : std::string();
}

std::string CompleteAddFavorite(const TAddFavoriteChoices& Choices, const std::string& Root,
                                const std::string& Address, const TConfirmReplace& Confirm) {
  if (!Choices.Accepted)
    return {};
  return WriteFavorite(Root, Choices.Folder, Choices.Name, Address, Confirm);
}

std::vector<std::string> FavoriteSubFolders(const std::string& Root) {
  TFolderList List(Root);
  WalkFolders(Root, 0, List);
  return List.Folders;
}

// Row 0 of the combo box is the Favorites folder and row N is FFolders[N - 1]. Choices depends on
// this order, so both must change together.
TAddFavoriteDialog::TAddFavoriteDialog(Gtk::Window* Parent, const std::string& Name,
                                       const std::vector<std::string>& SubFolders)
    : Gtk::Dialog("お気に入りに追加", true), FNameLabel("名前(_N):", true),
      FFolderLabel("作成先(_I):", true), FFolders(SubFolders) {
  if (Parent != nullptr)
    set_transient_for(*Parent);
  set_resizable(false);
  NameEntry.set_text(Name);
  NameEntry.set_activates_default(true);
  NameEntry.set_hexpand(true);
  NameEntry.set_width_chars(40);
  FolderCombo.append("お気に入り");
  for (const std::string& Folder : FFolders)
    FolderCombo.append("お気に入り/" + Folder);
  FolderCombo.set_active(0);
  FNameLabel.set_mnemonic_widget(NameEntry);
  FNameLabel.set_xalign(0);
  FFolderLabel.set_mnemonic_widget(FolderCombo);
  FFolderLabel.set_xalign(0);
  FGrid.set_row_spacing(6);
  FGrid.set_column_spacing(12);
  FGrid.set_border_width(12);
  FGrid.attach(FNameLabel, 0, 0);
  FGrid.attach(NameEntry, 1, 0);
  FGrid.attach(FFolderLabel, 0, 1);
  FGrid.attach(FolderCombo, 1, 1);
  ErrorLabel.set_xalign(0);
  ErrorLabel.set_line_wrap(true);
  ErrorLabel.set_max_width_chars(50);
  // Keeps show_all_children from revealing the empty error label; ShowError shows it later.
  ErrorLabel.set_no_show_all(true);
  FGrid.attach(ErrorLabel, 0, 2, 2, 1);
  get_content_area()->pack_start(FGrid, true, true);
  add_button("キャンセル", Gtk::RESPONSE_CANCEL);
  add_button("OK", Gtk::RESPONSE_OK);
  set_default_response(Gtk::RESPONSE_OK);
  show_all_children();
}

TAddFavoriteChoices TAddFavoriteDialog::Choices() const {
  TAddFavoriteChoices Result;
  Result.Name = NameEntry.get_text();
  const int Row = FolderCombo.get_active_row_number();
  // Row 0, and -1 for no selection, leave Folder empty, which means the Favorites folder. Row 3
  // gives FFolders[2].
  if (Row > 0 && static_cast<std::size_t>(Row) <= FFolders.size())
    Result.Folder = FFolders[static_cast<std::size_t>(Row) - 1];
  return Result;
}

void TAddFavoriteDialog::ShowError(const std::string& Text) {
  // Escaped because a path or name in the message may contain "&" or "<", which would break the
  // markup.
  ErrorLabel.set_markup("<span foreground=\"#c01c28\">" + Glib::Markup::escape_text(Text) +
                        "</span>");
  ErrorLabel.show();
}

// Any response other than OK, including closing the window, leaves Accepted false. The dialog is
// only hidden, so another Run starts with the fields as the user left them.
TAddFavoriteChoices TAddFavoriteDialog::Run() {
  const int Response = run();
  TAddFavoriteChoices Result = Choices();
  Result.Accepted = Response == Gtk::RESPONSE_OK;
  hide();
  return Result;
}

void AddFavoriteToFolder(Gtk::Window* Parent, const std::string& Address, const std::string& Title,
                         const std::string& Root) {
  // A usable title is shown unchanged and cleaned only on writing; one that cleans to nothing is
  // replaced by the host or the untitled name.
  const std::string Name = Cleaned(Title).empty() ? SafeFavoriteName(Title, Address) : Title;
  TAddFavoriteDialog Dialog(Parent, Name, FavoriteSubFolders(Root));
  const TConfirmReplace Confirm = [&](const std::string& Path) {
    const std::string File = Path.substr(Path.rfind('/') + 1);
    Gtk::MessageDialog Question("「" + File + "」は既にあります。置き換えますか?", false,
                                Gtk::MESSAGE_QUESTION, Gtk::BUTTONS_YES_NO, true);
    Question.set_title("お気に入りに追加");
    if (Parent != nullptr)
      Question.set_transient_for(*Parent);
    return Question.run() == Gtk::RESPONSE_YES;
  };
  // A failure to write is shown in the dialog, which stays open for another name or folder.
  for (;;) {
    const TAddFavoriteChoices Choices = Dialog.Run();
    try {
      CompleteAddFavorite(Choices, Root, Address, Confirm);
      return;
    } catch (const EOleError& E) {
      Dialog.ShowError(E.what());
    }
  }
}

} // namespace Quorvel
