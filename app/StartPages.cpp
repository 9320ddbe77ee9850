#include "app/StartPages.h"

#include "app/Umain.h"
#include "platform/OleError.h"
#include "platform/WideString.h"

#include <glibmm/convert.h>
#include <glibmm/fileutils.h>
#include <glibmm/utility.h>

namespace Quorvel {

std::string StartAddressOf(const std::string& Argument) {
  if (Argument.find("://") != std::string::npos || Argument.starts_with("about:") ||
      Argument.starts_with("quorvel:"))
    return Argument;
  const std::string Path = Glib::convert_return_gchar_ptr_to_stdstring(
      g_canonicalize_filename(Argument.c_str(), nullptr));
  if (Argument.empty() || !Glib::file_test(Path, Glib::FILE_TEST_EXISTS))
    throw EOleError(E_INVALIDARG, "ファイルが見つかりません: " + MakeValidUtf8(Argument));
  return Glib::filename_to_uri(Path);
}

// Each argument in a tab of its own, in order, the last one active; an argument that gives no
// address is reported and the others still open. Without any tab, the home page.
void TForm1::OpenStartPages() {
  TUIWebBrowser* Last = nullptr;
  for (const std::string& Argument : FStartArguments) {
    try {
      const std::string Address = StartAddressOf(Argument);
      Last = AddBrowserTab();
      Last->Navigate(Utf8ToUtf16(Address));
    } catch (...) {
      Application().HandleCurrentException();
    }
  }
  if (Last == nullptr) {
    AddBrowserTab()->GoHome();
    return;
  }
  MyPC.SetActivePage(dynamic_cast<TTabSheet*>(Last->get_parent()));
}

} // namespace Quorvel
