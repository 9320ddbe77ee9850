#pragma once

#include "platform/Control.h"
#include "platform/ImageList.h"
#include "platform/ShiftState.h"

#include <gtkmm/accelgroup.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/toolbutton.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvel {

// A command: caption ("&" marks the mnemonic), hint ("short|long"), picture, shortcut
// (high byte the modifiers, 0x20 Shift, 0x40 Ctrl, 0x80 Alt; low byte the virtual key)
// and the handler that Execute raises with the action as Sender.
class TAction : public TObject {
public:
  std::string Name;
  std::string Caption;
  std::string Category;
  std::string Hint;
  int ImageIndex = -1;
  std::uint16_t ShortCut = 0;
  TNotifyEvent OnExecute;

  void Execute();
  // The hint's part before "|": the tool tip.
  std::string ShortHint() const;
};

// The commands of a window, in list order.
class TActionList : public TObject {
public:
  explicit TActionList(const TImageList* Images = nullptr) : FImages(Images) {}

  TAction& Add(std::string Name, std::string Caption, int ImageIndex, std::uint16_t ShortCut,
               std::string Category, std::string Hint, TNotifyEvent OnExecute);
  int Count() const { return static_cast<int>(FActions.size()); }
  TAction& Actions(int Index) const { return *FActions[static_cast<std::size_t>(Index)]; }
  const TImageList* Images() const { return FImages; }

private:
  const TImageList* FImages;
  std::vector<std::unique_ptr<TAction>> FActions;
};

// The shortcut of a key with modifiers, e.g. ShortCut({ssCtrl}, 'X') for Ctrl+X.
constexpr std::uint16_t ShortCut(TShiftState Shift, char Key) {
  unsigned Bits = static_cast<unsigned char>(Key);
  if (Shift.Contains(ssShift))
    Bits |= 0x2000u;
  if (Shift.Contains(ssCtrl))
    Bits |= 0x4000u;
  if (Shift.Contains(ssAlt))
    Bits |= 0x8000u;
  return static_cast<std::uint16_t>(Bits);
}

// The caption in GTK's mnemonic form: "&" becomes "_", a literal "_" is doubled.
std::string MnemonicOf(const std::string& Caption);
// The GDK key value and modifiers of a shortcut; the key value is 0 for none.
void KeyOfShortCut(std::uint16_t ShortCut, guint& Key, Gdk::ModifierType& Modifiers);

// A menu item bound to the action: its caption, picture and shortcut (added to Accel);
// activating it executes the action. Made with Gtk::make_managed.
Gtk::MenuItem* NewMenuItem(TAction& Action, const TImageList* Images,
                           const Glib::RefPtr<Gtk::AccelGroup>& Accel);
// A tool button bound to the action: its picture and short hint as tool tip, no caption.
Gtk::ToolButton* NewToolButton(TAction& Action, const TImageList* Images);

} // namespace Quorvel
