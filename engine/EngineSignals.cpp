/*
 * Turns the web view's GObject signals into calls on the engine and into the DISPID events it
 * raises for its host. ConnectView attaches static C handlers with the engine's address as user
 * data; they pass it to Run, or to Answer when WebKit wants a return value. Small reactions such
 * as progress, title and status text are handled here, larger ones by engine members. The last
 * title and status text are kept in the engine, so an unchanged value raises no second event. The
 * container's destroy signal is connected separately and bypasses Run.
 */
#include "engine/EngineText.h"
#include "engine/WebKitEngine.h"
#include "platform/Application.h"

#include <webkit2/webkit2.h>

namespace Quorvel {

// The view's signals: each trampoline keeps the engine alive for the call and runs the
// member inside the error guard, so no error reaches WebKit.
struct WebKitEngine::TSignals {
  template <typename F> static void Run(gpointer Data, F&& Body) {
    auto* E = static_cast<WebKitEngine*>(Data);
    const auto Keep = E->weak_from_this().lock();
    Application().Guard([&] {
      // Signals that arrive once the view is gone are dropped, so a body can start using E.FView
      // without testing it.
      if (E->FView != nullptr)
        Body(*E);
    });
  }
  template <typename R, typename F> static R Answer(gpointer Data, R Default, F&& Body) {
    // Default remains the answer when Body does not run or throws, so WebKit still gets a defined
    // value.
    R Result = Default;
    Run(Data, [&](WebKitEngine& E) { Result = Body(E); });
    return Result;
  }

  // G_CALLBACK erases the handler's type, so the compiler cannot check a handler against its
  // signal: parameters must match by hand, with the user data last.
  static void Connect(WebKitEngine& E, WebKitWebView* V) {
    g_signal_connect(V, "load-changed", G_CALLBACK(&LoadChanged), &E);
    g_signal_connect(V, "notify::estimated-load-progress", G_CALLBACK(&Progress), &E);
    g_signal_connect(V, "notify::title", G_CALLBACK(&Title), &E);
    g_signal_connect(V, "notify::uri", G_CALLBACK(&Uri), &E);
    g_signal_connect(V, "button-press-event", G_CALLBACK(&UserInput), &E);
    g_signal_connect(V, "key-press-event", G_CALLBACK(&UserInput), &E);
    g_signal_connect(V, "mouse-target-changed", G_CALLBACK(&MouseTarget), &E);
    g_signal_connect(V, "decide-policy", G_CALLBACK(&DecidePolicy), &E);
    g_signal_connect(V, "create", G_CALLBACK(&CreateView), &E);
    g_signal_connect(V, "ready-to-show", G_CALLBACK(&ReadyToShow), &E);
    g_signal_connect(V, "close", G_CALLBACK(&Close), &E);
    g_signal_connect(V, "context-menu", G_CALLBACK(&ContextMenu), &E);
    g_signal_connect(V, "script-dialog", G_CALLBACK(&ScriptDialog), &E);
    g_signal_connect(V, "web-process-terminated", G_CALLBACK(&Terminated), &E);
    g_signal_connect(webkit_web_view_get_back_forward_list(V), "changed", G_CALLBACK(&History), &E);
  }

  // Does not go through Run, so it reaches the engine even when FView is already null.
  static void ContainerDestroyed(GtkWidget*, gpointer Data) {
    Application().Guard([&] { static_cast<WebKitEngine*>(Data)->ContainerDestroyed(); });
  }

  static void LoadChanged(WebKitWebView*, WebKitLoadEvent Event, gpointer Data) {
    Run(Data, [&](WebKitEngine& E) { E.LoadChanged(Event); });
  }
  static void Progress(GObject*, GParamSpec*, gpointer Data) {
    Run(Data, [&](WebKitEngine& E) {
      if (!webkit_web_view_is_loading(E.FView))
        return;
      // The estimate runs from 0.0 to 1.0 and the cast drops the fraction: 0.759 is reported as 75
      // of 100.
      const auto Percent =
          static_cast<std::int32_t>(webkit_web_view_get_estimated_load_progress(E.FView) * 100);
      E.Raise(DISPID_PROGRESSCHANGE, {Percent, std::int32_t{100}});
    });
  }
  static void Title(GObject*, GParamSpec*, gpointer Data) {
    Run(Data, [&](WebKitEngine& E) {
      const std::u16string Text = Utf16(webkit_web_view_get_title(E.FView));
      // A null or empty title is skipped without touching FTitle, so the old title stays until a
      // real one arrives.
      if (Text.empty() || Text == E.FTitle)
        return;
      E.FTitle = Text;
      E.Raise(DISPID_TITLECHANGE, {Text});
    });
  }
  static void Uri(GObject*, GParamSpec*, gpointer Data) {
    Run(Data, [&](WebKitEngine& E) { E.UriChanged(); });
  }
  // Handlers connected this way run before the widget's own, so the flag is set before the page
  // sees the input. FALSE then lets the click or key go on to the page.
  static gboolean UserInput(GtkWidget*, GdkEvent*, gpointer Data) {
    Run(Data, [&](WebKitEngine& E) { E.FMayOpenWindow = true; });
    return FALSE;
  }
  static void MouseTarget(WebKitWebView*, WebKitHitTestResult* Hit, guint, gpointer Data) {
    Run(Data, [&](WebKitEngine& E) {
      // Moving off a link yields an empty text, which differs from the stored address and so
      // clears the status once; further moves over plain content compare equal and raise nothing.
      const std::u16string Text = webkit_hit_test_result_context_is_link(Hit)
                                      ? Utf16(webkit_hit_test_result_get_link_uri(Hit))
                                      : u"";
      if (Text == E.FStatusText)
        return;
      E.FStatusText = Text;
      E.Raise(DISPID_STATUSTEXTCHANGE, {Text});
    });
  }
  static gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* Decision,
                               WebKitPolicyDecisionType Type, gpointer Data) {
    // DecideNavigation casts to a navigation decision, which a response decision is not. FALSE
    // leaves the other types to WebKit's default.
    if (Type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
      return FALSE;
    return Answer(Data, FALSE, [&](WebKitEngine& E) -> gboolean {
      return E.DecideNavigation(Decision) ? TRUE : FALSE;
    });
  }
  static GtkWidget* CreateView(WebKitWebView*, WebKitNavigationAction*, gpointer Data) {
    // The cast makes R a GtkWidget*; a bare nullptr would be deduced as its own type. A null
    // answer means no new view.
    return Answer(Data, static_cast<GtkWidget*>(nullptr),
                  [&](WebKitEngine& E) { return E.CreateNewWindow(); });
  }
  static void ReadyToShow(WebKitWebView*, gpointer Data) {
    Run(Data, [&](WebKitEngine& E) { E.ReadyToShow(); });
  }
  static void Close(WebKitWebView*, gpointer Data) {
    Run(Data, [&](WebKitEngine& E) {
      // The host hears of the quit before the close message is posted.
      E.Raise(DISPID_ONQUIT, {});
      Application().PostMessage(&E.Window(), WM_CLOSE);
    });
  }
  static gboolean ContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent* Event,
                              WebKitHitTestResult* Hit, gpointer Data) {
    return Answer(Data, FALSE, [&](WebKitEngine& E) -> gboolean {
      return E.ContextMenu(Event, Hit) ? TRUE : FALSE;
    });
  }
  static gboolean ScriptDialog(WebKitWebView*, WebKitScriptDialog* Dialog, gpointer Data) {
    return Answer(Data, FALSE, [&](WebKitEngine& E) -> gboolean {
      return E.ScriptDialog(Dialog) ? TRUE : FALSE;
    });
  }
  static void Terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer Data) {
    Run(Data, [&](WebKitEngine& E) { E.WebProcessTerminated(); });
  }
  static void History(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer Data) {
    Run(Data, [&](WebKitEngine& E) { E.HistoryChanged(); });
  }
};

void WebKitEngine::ConnectContainer() {
  g_signal_connect(FContainer, "destroy", G_CALLBACK(&TSignals::ContainerDestroyed), this);
}

// The connections hold no reference to the engine, so they must not outlast it.
void WebKitEngine::ConnectView(WebKitWebView* View) {
  TSignals::Connect(*this, View);
}

} // namespace Quorvel
