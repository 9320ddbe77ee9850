/*
 * Turns the command line into options and each target into an address the engine can load. Parsing
 * stops at the first mistake and gives back a message instead of options, so half-read options
 * never reach the caller. Targets are kept as typed at first; resolving them against the disk is a
 * separate step. That step may create temporary links, which last as long as the TFileLinks
 * object, so the object must outlive the loading of the pages.
 */
#include "tools/AnalyzeOptions.h"

#include "platform/OleError.h"
#include "platform/WideString.h"

#include <glibmm/convert.h>
#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <charconv>
#include <cmath>

namespace Quorvel {

// The tests recognise this text by how its lines begin, so a new line should be indented by at
// least two spaces.
const char* const AnalyzeUsage =
    "使い方: quorvel-analyze [オプション...] [対象...]\n"
    "       quorvel-analyze diff [--format text|json] 前.jsonl 後.jsonl\n"
    "  対象はアドレスかファイルのパス。- は標準入力の各行。省略するとホームページを分析します。\n"
    "  --format 形式   text (既定)、json (対象ごとに 1 行の JSON)、csv (対象ごとに 1 行)\n"
    "  --json          --format json と同じ\n"
    "  --jobs 数       同時に分析するページの数 (既定 コアの数、最大 8)\n"
    "  --favorites [フォルダー] お気に入りフォルダーのショートカットを対象にする\n"
    "  --timeout 秒    読み込みと文書の読み取りを待つ上限 (既定 30)\n"
    "  --wait ミリ秒   読み込みの後、文書を読み取る前に待つ時間 (既定 0)\n"
    "  --size 幅x高さ  ページを配置する表示領域 (既定 1024x768、最大 4096x4096)\n"
    "  --help          この説明を表示する\n"
    "  --version       版を表示する\n"
    "終了状態: 0 すべて分析した、1 分析に失敗した対象がある、\n"
    "  2 使い方の誤り・読み込めない対象・画面がない、3 出力を書き込めない\n";

namespace {

bool ParseSeconds(const std::string& Text, std::chrono::milliseconds& Timeout) {
  double Seconds = 0;
  const char* End = Text.data() + Text.size();
  const auto [Ptr, Error] = std::from_chars(Text.data(), End, Seconds);
  // from_chars also reads "inf" and "nan", which isfinite turns away, and Ptr != End refuses
  // leftovers such as "5s". The upper limit is one day.
  if (Error != std::errc() || Ptr != End || !std::isfinite(Seconds) || Seconds <= 0 ||
      Seconds > 86400)
    return false;
  // Rounding up keeps a tiny positive value from becoming a timeout of zero: 0.0001 seconds gives
  // 1 ms.
  Timeout = std::chrono::milliseconds(static_cast<long long>(std::ceil(Seconds * 1000)));
  return true;
}

bool ParseMilliseconds(const std::string& Text, std::chrono::milliseconds& Wait) {
  long long Value = 0;
  const auto [Ptr, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  // Only whole numbers pass: "1.5" stops at the point and leaves ".5" unread. Unlike the timeout,
  // 0 is allowed; the limit is one hour.
  if (Error != std::errc() || Ptr != Text.data() + Text.size() || Value < 0 || Value > 3600000)
    return false;
  Wait = std::chrono::milliseconds(Value);
  return true;
}

// Value may already be overwritten when a number out of range is refused, so a caller must drop it
// on false.
bool ParseDimension(std::string_view Text, int& Value) {
  const auto [Ptr, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return Error == std::errc() && Ptr == Text.data() + Text.size() && Value > 0 &&
         Value <= MaxViewSize;
}

bool ParseSize(const std::string& Text, int& Width, int& Height) {
  // The first x splits the text, so "800x600x2" leaves "600x2" as the height, which fails because
  // of the unread "x2".
  const std::size_t X = Text.find('x');
  return X != std::string::npos && ParseDimension(std::string_view(Text).substr(0, X), Width) &&
         ParseDimension(std::string_view(Text).substr(X + 1), Height);
}

std::string SchemeOf(const std::string& Target) {
  gchar* Scheme = g_uri_parse_scheme(Target.c_str());
  // A scheme of one letter is treated as none, so that a path such as "C:\page.html" is not taken
  // for an address.
  std::string Found = Scheme && std::string_view(Scheme).size() > 1 ? Scheme : "";
  g_free(Scheme);
  return Found;
}

// A name without a scheme that a user means as a file: one with a folder part, or one
// ending in an extension of the documents a browser opens from disk.
bool LooksLikeFileName(const std::string& Target) {
  if (Target.find('/') != std::string::npos)
    return true;
  // "page.HTML" counts as a file through its last extension in lower case, while "example.com"
  // does not, as "com" is not in the list.
  const std::size_t Dot = Target.rfind('.');
  if (Dot == std::string::npos)
    return false;
  std::string Extension = Target.substr(Dot + 1);
  for (char& C : Extension)
    C = static_cast<char>(g_ascii_tolower(C));
  for (const char* Known :
       {"html", "htm", "xhtml", "xht", "shtml", "mht", "mhtml", "svg", "xml", "txt", "pdf"})
    if (Extension == Known)
      return true;
  return false;
}

} // namespace

// Said at once instead of after the whole timeout.
bool IsBadTarget(const std::string& Target, std::string& Error) {
  if (Target.find_first_not_of(" \t\r\n") == std::string::npos) {
    Error = "空の対象は分析できません";
    return true;
  }
  // A file that exists is accepted whatever its name, even one that begins with "javascript:", so
  // this check comes before the one on the scheme.
  if (Glib::file_test(Target, Glib::FILE_TEST_EXISTS))
    return false;
  // Schemes are the same in upper and lower case, so "JavaScript:" has to be caught too.
  std::string Scheme = SchemeOf(Target);
  for (char& C : Scheme)
    C = static_cast<char>(g_ascii_tolower(C));
  if (Scheme == "javascript") {
    Error = "javascript: の対象は分析できません: " + Target;
    return true;
  }
  return false;
}

int DefaultJobs() {
  const long Cores = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 when it cannot tell the number, which becomes one job.
  return Cores < 1 ? 1 : Cores > 8 ? 8 : static_cast<int>(Cores);
}

namespace {

bool ParseJobs(const std::string& Text, int& Jobs) {
  const auto [Ptr, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Jobs);
  // A user may ask for up to 64 jobs, more than the 8 the default stops at.
  return Error == std::errc() && Ptr == Text.data() + Text.size() && Jobs >= 1 && Jobs <= 64;
}

bool ParseFormat(const std::string& Text, TFormat& Format) {
  if (Text == "text")
    Format = TFormat::Text;
  else if (Text == "json")
    Format = TFormat::Json;
  else if (Text == "csv")
    Format = TFormat::Csv;
  else
    return false;
  return true;
}

} // namespace

// Walks the arguments once from left to right. A later option overrides an earlier one, so "--json
// --format csv" gives CSV, and targets may stand between options.
std::optional<TAnalyzeOptions> ParseAnalyzeOptions(const std::vector<std::string>& Args,
                                                   std::string& Error) {
  TAnalyzeOptions Options;
  Options.Format = TFormat::Text;
  Options.Jobs = DefaultJobs();
  bool OptionsEnded = false;
  for (std::size_t I = 0; I < Args.size(); ++I) {
    const std::string& Arg = Args[I];
    // A lone "-" is a target, and after "--" everything is, even a name that begins with a dash.
    // An empty argument comes here too and is refused by IsBadTarget.
    if (OptionsEnded || Arg.empty() || Arg[0] != '-' || Arg == "-") {
      if (IsBadTarget(Arg, Error))
        return std::nullopt;
      Options.Targets.push_back(Arg);
      continue;
    }
    // Each branch tests this before ++I, so an option at the end of the line gives its error and
    // does not read past the arguments.
    const bool HasValue = I + 1 < Args.size();
    if (Arg == "--") {
      OptionsEnded = true;
    } else if (Arg == "--json") {
      Options.Format = TFormat::Json;
    } else if (Arg == "--format") {
      if (!HasValue || !ParseFormat(Args[++I], Options.Format)) {
        Error = "--format には text、json、csv のどれかを指定してください";
        return std::nullopt;
      }
    } else if (Arg == "--jobs") {
      if (!HasValue || !ParseJobs(Args[++I], Options.Jobs)) {
        Error = "--jobs には 1 から 64 までの数を指定してください";
        return std::nullopt;
      }
    } else if (Arg == "--favorites") {
      Options.Favorites = true;
      // The folder is optional, so the next argument is used only if it is an existing folder. In
      // "--favorites --format csv" the next argument stays an option, and an address there stays a
      // target.
      if (HasValue && !Args[I + 1].starts_with('-') &&
          Glib::file_test(Args[I + 1], Glib::FILE_TEST_IS_DIR))
        Options.FavoritesDir = Args[++I];
    } else if (Arg == "--help") {
      Options.Help = true;
    } else if (Arg == "--version") {
      Options.Version = true;
    } else if (Arg == "--wait") {
      if (!HasValue || !ParseMilliseconds(Args[++I], Options.Wait)) {
        Error = "--wait には 0 以上のミリ秒数を指定してください";
        return std::nullopt;
      }
    } else if (Arg == "--timeout") {
      if (!HasValue || !ParseSeconds(Args[++I], Options.Timeout)) {
        Error = "--timeout には正の秒数を指定してください";
        return std::nullopt;
      }
    } else if (Arg == "--size") {
      if (!HasValue || !ParseSize(Args[++I], Options.Width, Options.Height)) {
        Error = "--size には 幅x高さ (例: 1024x768、それぞれ " + std::to_string(MaxViewSize) +
                " まで) を指定してください";
        return std::nullopt;
      }
    } else {
      Error = "不明なオプションです: " + Arg;
      return std::nullopt;
    }
  }
  return Options;
}

// The links go first because g_rmdir removes only an empty folder.
TFileLinks::~TFileLinks() {
  for (const std::string& Link : FLinks)
    g_unlink(Link.c_str());
  if (!FFolder.empty())
    g_rmdir(FFolder.c_str());
}

std::string TFileLinks::LinkTo(const std::string& Path) {
  // The folder is made on the first call only, so a run without such paths leaves nothing on disk.
  if (FFolder.empty()) {
    gchar* Folder = g_dir_make_tmp("quorvel-analyze-XXXXXX", nullptr);
    if (Folder == nullptr)
      throw EOleError(E_FAIL, "一時フォルダーを作れません");
    FFolder = Folder;
    g_free(Folder);
  }
  // The number in front keeps two files with the same name in different folders apart: the first
  // link begins with "0-", the second with "1-".
  std::string Link = Glib::build_filename(
      FFolder, std::to_string(FLinks.size()) + "-" + MakeValidUtf8(Glib::path_get_basename(Path)));
  // Path must be absolute, because a relative one would be looked up from the link's own folder.
  // The link is recorded only once it exists.
  if (symlink(Path.c_str(), Link.c_str()) != 0)
    throw EOleError(E_FAIL, "ファイルを開けません: " + MakeValidUtf8(Path));
  FLinks.push_back(Link);
  return Link;
}

std::string TargetAddress(const std::string& Target, TFileLinks& Links) {
  // Only the tilde is replaced: "~/a.html" becomes the home folder followed by "/a.html".
  std::string Path = Target.starts_with("~/") ? Glib::get_home_dir() + Target.substr(1) : Target;
  const bool Exists = Glib::file_test(Path, Glib::FILE_TEST_EXISTS);
  if (!Exists && !SchemeOf(Target).empty())
    return Target;
  if (!Exists && LooksLikeFileName(Target))
    throw EOleError(E_FAIL, "ファイルがありません: " + MakeValidUtf8(Target));
  if (!Exists)
    return Target;
  if (!Glib::path_is_absolute(Path))
    Path = Glib::build_filename(Glib::get_current_dir(), Path);
  // This follows the step to an absolute path because the current folder's name may be the invalid
  // part, and because LinkTo needs an absolute path.
  if (!g_utf8_validate(Path.data(), static_cast<gssize>(Path.size()), nullptr))
    Path = Links.LinkTo(Path);
  return Glib::filename_to_uri(Path);
}

} // namespace Quorvel
