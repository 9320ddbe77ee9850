#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <poppler.h>

#include <functional>
#include <string>

namespace Quorvel {

// The page as it will print: the pages of a PDF that the engine printed with its page
// setup, one at a time, with paging, zoom and a print button. The window owns the PDF file
// and removes it when it closes.
class TPrintPreview : public Gtk::Window {
public:
  // Zoom: a fixed scale, or one that fits the page into the window.
  enum class TFit { Page, Width, None };

  // Opens PdfPath, a temporary file the preview takes over; Print runs the print dialog
  // with the preview as its parent. Raises when the file is not a readable PDF (the file
  // is removed all the same).
  TPrintPreview(Gtk::Window* Parent, std::string PdfPath, std::function<void(Gtk::Window&)> Print);
  ~TPrintPreview() override;
  TPrintPreview(const TPrintPreview&) = delete;
  TPrintPreview& operator=(const TPrintPreview&) = delete;

  int PageCount() const { return FPageCount; }
  int CurrentPage() const { return FCurrent; }
  void ShowPage(int Index);
  // Scale is pixels per point at TFit::None.
  void SetZoom(TFit Fit, double Scale = 1.0);
  double Scale() const;
  const std::string& PdfPath() const { return FPath; }

protected:
  bool on_key_press_event(GdkEventKey* Event) override;
  void on_hide() override;

private:
  void BuildToolBar();
  void Update();
  void Resized();
  bool Draw(const Cairo::RefPtr<Cairo::Context>& Cr);
  void PageSize(double& Width, double& Height) const;
  void RemoveFile();

  std::string FPath;
  std::function<void(Gtk::Window&)> FPrint;
  PopplerDocument* FDocument = nullptr;
  int FPageCount = 0;
  int FCurrent = 0;
  TFit FFit = TFit::Page;
  double FScale = 1.0;

  Gtk::Box FRoot{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box FBar{Gtk::ORIENTATION_HORIZONTAL, 4};
  Gtk::Button FPrintButton{"印刷(_P)...", true};
  Gtk::Button FFirst, FPrevious, FNext, FLast;
  Gtk::Label FPageLabel;
  Gtk::ComboBoxText FZoom;
  Gtk::Button FCloseButton{"閉じる(_C)", true};
  Gtk::ScrolledWindow FScroller;
  Gtk::DrawingArea FPage;
};

} // namespace Quorvel
