#pragma once

#include "engine/WebContext.h"
#include "tests/support/LoopbackServer.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace QuorvelTest {

// Iterates the main loop until Done answers true or Limit has passed; true when done.
inline bool IterateUntil(const std::function<bool()>& Done, std::chrono::milliseconds Limit) {
  const auto End = std::chrono::steady_clock::now() + Limit;
  while (!Done()) {
    if (std::chrono::steady_clock::now() > End)
      return false;
    if (!g_main_context_iteration(nullptr, FALSE))
      g_usleep(1000);
  }
  return true;
}

inline void IterateFor(std::chrono::milliseconds Time) {
  IterateUntil([] { return false; }, Time);
}

// A bare web view in a hidden window of the usual size, so that innerText has a layout.
class TTestView {
public:
  TTestView() : FWindow(gtk_offscreen_window_new()) {
    gtk_window_set_default_size(GTK_WINDOW(FWindow), 1024, 768);
    FView = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(Quorvel::SharedWebContext()));
    gtk_container_add(GTK_CONTAINER(FWindow), GTK_WIDGET(FView));
    gtk_widget_show_all(FWindow);
    FHandler = g_signal_connect(FView, "load-changed", G_CALLBACK(LoadChanged), &FFinished);
  }
  ~TTestView() { Destroy(); }
  TTestView(const TTestView&) = delete;
  TTestView& operator=(const TTestView&) = delete;

  WebKitWebView* View() const { return FView; }

  // Loads Uri and waits for the top-level load to finish.
  bool Load(const std::string& Uri) {
    FFinished = false;
    webkit_web_view_load_uri(FView, Uri.c_str());
    return IterateUntil([&] { return FFinished; }, std::chrono::seconds(20));
  }

  void Destroy() {
    if (!FWindow)
      return;
    g_signal_handler_disconnect(FView, FHandler);
    gtk_widget_destroy(FWindow);
    FWindow = nullptr;
  }

private:
  static void LoadChanged(WebKitWebView*, WebKitLoadEvent Event, gpointer Data) {
    if (Event == WEBKIT_LOAD_FINISHED)
      *static_cast<bool*>(Data) = true;
  }

  GtkWidget* FWindow;
  WebKitWebView* FView = nullptr;
  gulong FHandler = 0;
  bool FFinished = false;
};

// Whether Text reads as WebKit writes document.lastModified: "MM/DD/YYYY hh:mm:ss".
inline bool IsModificationTime(std::string_view Text) {
  constexpr std::string_view Shape = "00/00/0000 00:00:00";
  if (Text.size() != Shape.size())
    return false;
  for (std::size_t I = 0; I < Shape.size(); ++I)
    if (Shape[I] == '0' ? !(Text[I] >= '0' && Text[I] <= '9') : Text[I] != Shape[I])
      return false;
  return true;
}

inline std::filesystem::path SnapshotFixture(const std::string& Name) {
  return FixturesDir() / "snapshot" / Name;
}

inline std::string FileUrl(const std::filesystem::path& Path) {
  gchar* Uri = g_filename_to_uri(std::filesystem::absolute(Path).c_str(), nullptr, nullptr);
  std::string Result = Uri ? Uri : "";
  g_free(Uri);
  return Result;
}

} // namespace QuorvelTest
