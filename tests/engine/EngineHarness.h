#pragma once

#include "engine/WebKitEngine.h"
#include "tests/support/Display.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/MainLoop.h"

#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QuorvelTest {

// The engine events in the order they came, with the parameters they carried.
class TEventLog final : public Quorvel::IEngineEventSink {
public:
  struct TEvent {
    Quorvel::DISPID DispID;
    std::vector<Quorvel::Variant> Params;
  };
  void Invoke(Quorvel::DISPID DispID, std::span<Quorvel::Variant> Params) override;
  std::vector<TEvent> Of(Quorvel::DISPID DispID) const;
  std::size_t Count(Quorvel::DISPID DispID) const { return Of(DispID).size(); }
  // Lets a test answer the in-and-out parameters.
  std::function<void(Quorvel::DISPID, std::span<Quorvel::Variant>)> OnEvent;
  std::vector<TEvent> Events;
};

// An engine shown in its own window at the screen's top left corner, its events logged,
// with the fixture pages served on loopback.
class EngineTest : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Loads Path from the server and waits for the document to complete.
  void Load(const std::string& Path);
  void LoadAddress(const std::string& Address);
  void WaitIdle();
  std::string Title() const;
  // The script's result as text ("" when it failed), run in the page's world or in World.
  std::string Eval(const std::string& Script, const char* World = nullptr) const;

  std::unique_ptr<TLoopbackServer> Server;
  std::shared_ptr<Quorvel::WebKitEngine> Engine;
  std::unique_ptr<Gtk::Window> Window;
  TEventLog Log;
};

std::string Eval(WebKitWebView* View, const std::string& Script, const char* World = nullptr);
// The view's title and address as text ("" while it has none).
std::string TitleOf(WebKitWebView* View);
std::string UriOf(WebKitWebView* View);

// Sends pointer input to the X display through xdotool.
void Xdo(const std::string& Arguments);

} // namespace QuorvelTest
