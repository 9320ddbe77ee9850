#include "tools/AnalyzeOptions.h"

#include "platform/WideString.h"

#include <glibmm/convert.h>
#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>

#include <glib.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace Quorvel {

const char* const AnalyzeUsage =
    "使い方: quorvel-analyze [--json] [--timeout 秒] [--size 幅x高さ] [対象...]\n"
    "  対象はアドレスかファイルのパス。省略するとホームページを分析します。\n"
    "  --json         対象ごとに 1 行の JSON を出力する\n"
    "  --timeout 秒   読み込みと文書の読み取りを待つ上限 (既定 30)\n"
    "  --size 幅x高さ ページを配置する表示領域 (既定 1024x768)\n";

namespace {

bool ParseSeconds(const std::string& Text, std::chrono::milliseconds& Timeout) {
  double Seconds = 0;
  const char* End = Text.data() + Text.size();
  const auto [Ptr, Error] = std::from_chars(Text.data(), End, Seconds);
  if (Error != std::errc() || Ptr != End || !std::isfinite(Seconds) || Seconds <= 0 ||
      Seconds > 86400)
    return false;
  Timeout = std::chrono::milliseconds(static_cast<long long>(std::ceil(Seconds * 1000)));
  return true;
}

bool ParseDimension(std::string_view Text, int& Value) {
  const auto [Ptr, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return Error == std::errc() && Ptr == Text.data() + Text.size() && Value > 0 && Value <= 16384;
}

bool ParseSize(const std::string& Text, int& Width, int& Height) {
  const std::size_t X = Text.find('x');
  return X != std::string::npos && ParseDimension(std::string_view(Text).substr(0, X), Width) &&
         ParseDimension(std::string_view(Text).substr(X + 1), Height);
}

bool IsAddress(const std::string& Target) {
  gchar* Scheme = g_uri_parse_scheme(Target.c_str());
  const bool Found = Scheme && std::string_view(Scheme).size() > 1;
  g_free(Scheme);
  return Found;
}

} // namespace

std::optional<TAnalyzeOptions> ParseAnalyzeOptions(const std::vector<std::string>& Args,
                                                   std::string& Error) {
  TAnalyzeOptions Options;
  bool OptionsEnded = false;
  for (std::size_t I = 0; I < Args.size(); ++I) {
    const std::string& Arg = Args[I];
    if (OptionsEnded || Arg.empty() || Arg[0] != '-' || Arg == "-") {
      Options.Targets.push_back(Arg);
      continue;
    }
    const bool HasValue = I + 1 < Args.size();
    if (Arg == "--") {
      OptionsEnded = true;
    } else if (Arg == "--json") {
      Options.Json = true;
    } else if (Arg == "--timeout") {
      if (!HasValue || !ParseSeconds(Args[++I], Options.Timeout)) {
        Error = "--timeout には正の秒数を指定してください";
        return std::nullopt;
      }
    } else if (Arg == "--size") {
      if (!HasValue || !ParseSize(Args[++I], Options.Width, Options.Height)) {
        Error = "--size には 幅x高さ (例: 1024x768) を指定してください";
        return std::nullopt;
      }
    } else {
      Error = "不明なオプションです: " + Arg;
      return std::nullopt;
    }
  }
  return Options;
}

std::string TargetAddress(const std::string& Target) {
  if (IsAddress(Target))
    return Target;
  const bool LooksLikePath = Target.starts_with('/') || Target.starts_with("./") ||
                             Target.starts_with("../") || Target.starts_with("~/");
  if (!LooksLikePath && !Glib::file_test(Target, Glib::FILE_TEST_EXISTS))
    return Target;
  std::string Path = Target.starts_with("~/") ? Glib::get_home_dir() + Target.substr(1) : Target;
  if (!Glib::path_is_absolute(Path))
    Path = Glib::build_filename(Glib::get_current_dir(), Path);
  return Glib::filename_to_uri(Path);
}

std::string JsonString(const std::string& Text) {
  const std::string Valid = MakeValidUtf8(Text);
  std::string Out;
  Out.reserve(Valid.size() + 2);
  Out += '"';
  for (const char C : Valid) {
    switch (C) {
    case '"':
      Out += "\\\"";
      break;
    case '\\':
      Out += "\\\\";
      break;
    case '\n':
      Out += "\\n";
      break;
    case '\r':
      Out += "\\r";
      break;
    case '\t':
      Out += "\\t";
      break;
    default:
      if (static_cast<unsigned char>(C) < 0x20) {
        char Escape[8];
        std::snprintf(Escape, sizeof Escape, "\\u%04x", static_cast<unsigned>(C));
        Out += Escape;
      } else {
        Out += C;
      }
    }
  }
  Out += '"';
  return Out;
}

} // namespace Quorvel
