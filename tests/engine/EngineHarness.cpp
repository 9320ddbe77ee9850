/*
 * Runs an engine in a shown window against a loopback server and makes its asynchronous work look
 * synchronous to a test: a load or script is started, then WaitFor waits until its effect is seen.
 * SetUp must come first, as the other fixture methods go through Engine, and Load through Server
 * as well. A finished load is recognised by the events in Log, which is advised before any page is
 * loaded.
 */
#include "tests/engine/EngineHarness.h"

#include "platform/Application.h"
#include "platform/WideString.h"

#include <cstdlib>

namespace QuorvelTest {

using namespace Quorvel;

void TEventLog::Invoke(DISPID DispID, std::span<Variant> Params) {
  // Logged before OnEvent runs, so a handler that looks into Events already finds the event it is
  // answering.
  Events.push_back({DispID, {Params.begin(), Params.end()}});
  if (OnEvent)
    OnEvent(DispID, Params);
}

std::vector<TEventLog::TEvent> TEventLog::Of(DISPID DispID) const {
  std::vector<TEvent> Found;
  for (const auto& E : Events)
    if (E.DispID == DispID)
      Found.push_back(E);
  return Found;
}

void EngineTest::SetUp() {
  QUORVEL_REQUIRE_DISPLAY();
  Server = std::make_unique<TLoopbackServer>(FixturesDir() / "engine");
  Engine = WebKitEngine::Create();
  Engine->Advise(&Log);
  Window = std::make_unique<Gtk::Window>();
  Window->set_default_size(640, 480);
  Window->move(0, 0);
  Window->add(Engine->Window());
  Window->show_all();
  WaitFor([&] { return Window->get_realized(); }, 5);
}

// The engine is let go first, while its window and the Log it was advised with still exist; Log is
// a member and outlives this method.
void EngineTest::TearDown() {
  Engine.reset();
  Window.reset();
  Server.reset();
}

void EngineTest::Load(const std::string& Path) {
  LoadAddress(Server->Url(Path));
}

void EngineTest::LoadAddress(const std::string& Address) {
  // Log keeps the completions of earlier loads, so the wait compares with the count before
  // navigating: with 2 logged, it takes a third to end it.
  const std::size_t Before = Log.Count(DISPID_DOCUMENTCOMPLETE);
  Variant Url(Utf8ToUtf16(Address)), Flags(std::int32_t{0}), Frame(u""), None;
  ASSERT_EQ(Engine->Navigate2(Url, Flags, Frame, None, None), S_OK);
  ASSERT_TRUE(WaitFor([&] { return Log.Count(DISPID_DOCUMENTCOMPLETE) > Before; })) << Address;
  WaitIdle();
  // The title may come after the load has finished.
  WaitFor([&] { return !Title().empty(); }, 2);
}

void EngineTest::WaitIdle() {
  ASSERT_TRUE(WaitFor([&] { return !webkit_web_view_is_loading(Engine->View()); }));
}

std::string EngineTest::Title() const {
  return TitleOf(Engine->View());
}

std::string EngineTest::Eval(const std::string& Script, const char* World) const {
  return QuorvelTest::Eval(Engine->View(), Script, World);
}

std::string Eval(WebKitWebView* View, const std::string& Script, const char* World) {
  struct TState {
    bool Done = false;
    std::string Result;
  };
  // Shared with the callback, which may come after a wait that gave up.
  auto State = std::make_shared<TState>();
  webkit_web_view_evaluate_javascript(
      View, Script.c_str(), -1, World, nullptr, nullptr,
      [](GObject* Source, GAsyncResult* Async, gpointer Data) {
        // Takes over the heap copy of the shared_ptr, so each return below frees it and drops the
        // callback's share of the state.
        std::unique_ptr<std::shared_ptr<TState>> Held(static_cast<std::shared_ptr<TState>*>(Data));
        TState& S = **Held;
        // Set before the result is looked at, so a failed script also ends the wait, with Result
        // still empty.
        S.Done = true;
        JSCValue* Value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(Source), Async, nullptr);
        if (Value == nullptr)
          return;
        gchar* Text = jsc_value_to_string(Value);
        S.Result = Text != nullptr ? Text : "";
        g_free(Text);
        g_object_unref(Value);
      },
      new std::shared_ptr<TState>(State));
  WaitFor([&] { return State->Done; }, 10);
  return State->Result;
}

std::string TitleOf(WebKitWebView* View) {
  const gchar* T = webkit_web_view_get_title(View);
  return T != nullptr ? T : "";
}

std::string UriOf(WebKitWebView* View) {
  const gchar* U = webkit_web_view_get_uri(View);
  return U != nullptr ? U : "";
}

void Xdo(const std::string& Arguments) {
  const std::string Command = "xdotool " + Arguments;
  ASSERT_EQ(std::system(Command.c_str()), 0) << Command;
}

} // namespace QuorvelTest
