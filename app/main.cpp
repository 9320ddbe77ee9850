/*
 * Starts GTK and gtkmm, then runs one main window's event loop until that window is hidden.
 */
#include "app/Umain.h"
#include "engine/EngineFactory.h"

#include <glibmm/miscutils.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>

int main(int argc, char** argv) {
  g_set_prgname("quorvel");
  gtk_init(&argc, &argv);
  Gtk::Main::init_gtkmm_internals();
  Quorvel::Application().Initialize();
  Quorvel::Application().Title = "Quorvel";
  Glib::set_application_name("Quorvel");
  Gtk::Window::set_default_icon_name("quorvel");

  // gtk_init has already taken GTK's own options out of argv; skipping argv[0] leaves an empty
  // list when no arguments remain.
  Quorvel::TForm1 Form1(Quorvel::WebKitEngineFactory(),
                        std::vector<std::string>(argv + 1, argv + argc));
  // Hiding only ends the loop; Form1 is destroyed afterwards, when main returns.
  Form1.signal_hide().connect([] { gtk_main_quit(); });
  Form1.show();
  gtk_main();
  return 0;
}
