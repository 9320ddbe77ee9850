#include "platform/Panel.h"

#include "platform/WideString.h"

namespace Quorvel {

TPanel::TPanel() {
  // External policies: no scroll bars, and the contents never set the panel's size.
  set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_EXTERNAL);
  set_shadow_type(Gtk::SHADOW_NONE);
  set_propagate_natural_width(false);
  set_propagate_natural_height(false);
  FSurface.add(FClient);
  add(FSurface);
}

int TPanel::Width() const {
  int Width = -1, Height = -1;
  get_size_request(Width, Height);
  return Width;
}

void TPanel::SetWidth(int Value) {
  if (Value != Width())
    set_size_request(Value, Height());
}

int TPanel::Height() const {
  int Width = -1, Height = -1;
  get_size_request(Width, Height);
  return Height;
}

void TPanel::SetHeight(int Value) {
  if (Value != Height())
    set_size_request(Width(), Value);
}

void TPanel::SetCaption(const std::string& Value) {
  FCaptionText = Value;
  FCaption.set_text(MakeValidUtf8(Value));
  if (FCaption.get_parent() == nullptr) {
    set_shadow_type(Gtk::SHADOW_OUT);
    FClient.pack_start(FCaption, true, true);
  }
}

} // namespace Quorvel
