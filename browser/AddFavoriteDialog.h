#pragma once

#include <gtkmm/comboboxtext.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>
#include <vector>

namespace Quorvel {

// What the user chose in the add-favourite dialog. Folder is relative to the Favorites
// folder ("" for the folder itself, "a/b" for a sub-folder).
struct TAddFavoriteChoices {
  bool Accepted = false;
  std::string Name;
  std::string Folder;
};

// Asked before an existing shortcut file is replaced; true replaces it.
using TConfirmReplace = std::function<bool(const std::string& Path)>;

// A name made safe as a file name: no "/" and no control characters, valid UTF-8, not
// beginning with "." (which would hide it), short enough for the ".url" ending. An empty
// result becomes the host of Address, or "無題".
std::string SafeFavoriteName(const std::string& Name, const std::string& Address);

// The text of an Internet shortcut file for Address.
std::string InternetShortcutText(const std::string& Address);

// Writes Root/Folder/NAME.url for Address, creating Root when missing. An existing file is
// replaced only when Confirm agrees. Returns the path written, or "" when nothing was
// written. A failure raises EOleError.
std::string WriteFavorite(const std::string& Root, const std::string& Folder,
                          const std::string& Name, const std::string& Address,
                          const TConfirmReplace& Confirm);

// Carries out the user's choices: nothing when they cancelled, else WriteFavorite.
std::string CompleteAddFavorite(const TAddFavoriteChoices& Choices, const std::string& Root,
                                const std::string& Address, const TConfirmReplace& Confirm);

// The sub-folders of Root that the favourites tree shows, as paths relative to Root, in
// the tree's order (a folder before its sub-folders), at most 4,096 of them.
std::vector<std::string> FavoriteSubFolders(const std::string& Root);

// The dialog itself: the name and the folder (the Favorites folder first, then its
// sub-folders).
class TAddFavoriteDialog : public Gtk::Dialog {
public:
  TAddFavoriteDialog(Gtk::Window* Parent, const std::string& Name,
                     const std::vector<std::string>& SubFolders);
  // The choices as the dialog holds them now; Accepted is left false.
  TAddFavoriteChoices Choices() const;
  // Runs the dialog modally.
  TAddFavoriteChoices Run();
  // Shows why the favourite could not be saved, below the fields.
  void ShowError(const std::string& Text);

  Gtk::Entry NameEntry;
  Gtk::ComboBoxText FolderCombo;
  Gtk::Label ErrorLabel;

private:
  Gtk::Grid FGrid;
  Gtk::Label FNameLabel;
  Gtk::Label FFolderLabel;
  std::vector<std::string> FFolders;
};

// The add-favourite dialog: modal over Parent, the name prefilled with Title; OK writes
// the shortcut into the Favorites folder. When that fails the dialog says why and stays
// open, until a write succeeds or the user cancels.
void AddFavoriteToFolder(Gtk::Window* Parent, const std::string& Address, const std::string& Title,
                         const std::string& Root);

} // namespace Quorvel
