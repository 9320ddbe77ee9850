/*
 * Keeps a window's commands and builds the GTK menu items and tool buttons that run them. Captions
 * and shortcuts are translated to GTK's forms on the way, and activating a widget calls Execute,
 * which hands over to the action's OnExecute. The widgets refer to the action instead of copying
 * it, so the owning list must outlive them.
 */
#include "platform/ActionList.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/accellabel.h>
#include <gtkmm/box.h>

namespace Quorvel {

void TAction::Execute() {
  if (OnExecute)
    OnExecute(this);
}

std::string TAction::ShortHint() const {
  // A hint without "|" is returned whole, as find then gives npos.
  return Hint.substr(0, Hint.find('|'));
}

TAction& TActionList::Add(std::string Name, std::string Caption, int ImageIndex,
                          std::uint16_t ShortCut, std::string Category, std::string Hint,
                          TNotifyEvent OnExecute) {
  // Each action has its own allocation, so references to it stay valid when FActions grows.
  auto Action = std::make_unique<TAction>();
  Action->Name = std::move(Name);
  Action->Caption = std::move(Caption);
  Action->ImageIndex = ImageIndex;
  Action->ShortCut = ShortCut;
  Action->Category = std::move(Category);
  Action->Hint = std::move(Hint);
  Action->OnExecute = OnExecute;
  FActions.push_back(std::move(Action));
  return *FActions.back();
}

std::string MnemonicOf(const std::string& Caption) {
  std::string Result;
  // For example, "&Save_As" becomes "_Save__As".
  for (char C : Caption) {
    if (C == '&')
      Result += '_';
    else if (C == '_')
      Result += "__";
    else
      Result += C;
  }
  return Result;
}

void KeyOfShortCut(std::uint16_t ShortCut, guint& Key, Gdk::ModifierType& Modifiers) {
  const unsigned Virtual = ShortCut & 0xFFu;
  const unsigned Shift = ShortCut >> 8;
  // Letters give the lower-case key value, with Shift told only by the modifiers. 0x4058 splits
  // into 0x58 ('X') and 0x40, giving GDK_KEY_x with CONTROL_MASK; 0x74 gives F5. Any other virtual
  // key leaves 0.
  Key = 0;
  if (Virtual >= 'A' && Virtual <= 'Z')
    Key = GDK_KEY_a + (Virtual - 'A');
  else if (Virtual >= '0' && Virtual <= '9')
    Key = GDK_KEY_0 + (Virtual - '0');
  else if (Virtual >= 0x70 && Virtual <= 0x87)
    Key = GDK_KEY_F1 + (Virtual - 0x70);
  Modifiers = Gdk::ModifierType(0);
  if ((Shift & 0x20u) != 0)
    Modifiers |= Gdk::SHIFT_MASK;
  if ((Shift & 0x40u) != 0)
    Modifiers |= Gdk::CONTROL_MASK;
  if ((Shift & 0x80u) != 0)
    Modifiers |= Gdk::MOD1_MASK;
}

Gtk::MenuItem* NewMenuItem(TAction& Action, const TImageList* Images,
                           const Glib::RefPtr<Gtk::AccelGroup>& Accel) {
  auto* Item = Gtk::make_managed<Gtk::MenuItem>();
  auto* Box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  if (Images != nullptr)
    Box->pack_start(*Images->NewImage(Action.ImageIndex), false, false);
  auto* Label = Gtk::make_managed<Gtk::AccelLabel>(MnemonicOf(Action.Caption), true);
  Label->set_xalign(0);
  // The label sits in a box beside the picture, so it must be told whose shortcut to show.
  Label->set_accel_widget(*Item);
  Box->pack_start(*Label, true, true);
  Item->add(*Box);
  guint Key = 0;
  Gdk::ModifierType Modifiers;
  KeyOfShortCut(Action.ShortCut, Key, Modifiers);
  if (Key != 0 && Accel)
    Item->add_accelerator("activate", Accel, Key, Modifiers, Gtk::ACCEL_VISIBLE);
  Item->signal_activate().connect([&Action] { Action.Execute(); });
  return Item;
}

Gtk::ToolButton* NewToolButton(TAction& Action, const TImageList* Images) {
  auto* Button = Gtk::make_managed<Gtk::ToolButton>();
  if (Images != nullptr)
    Button->set_icon_widget(*Images->NewImage(Action.ImageIndex));
  const std::string Tip = Action.ShortHint();
  if (!Tip.empty())
    Button->set_tooltip_text(Tip);
  Button->signal_clicked().connect([&Action] { Action.Execute(); });
  return Button;
}

} // namespace Quorvel
