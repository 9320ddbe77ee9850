/*
 * Compares two saved runs, each a file with one JSON object per line, and prints what changed for
 * each address. ReadRun indexes a file by url and remembers the order, Compare sets the two
 * answers for one url against each other, and PrintJson or PrintText writes the change found. Both
 * files are read in full before the first comparison, so an input error leaves no partial result.
 * The exit code tells whether anything differed.
 */
#include "tools/RunDiff.h"

#include "platform/OleError.h"
#include "tools/AnalyzeOutput.h"
#include "tools/AnalyzeResult.h"
#include "tools/JsonReader.h"
#include "tools/OutlineDiff.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>

namespace Quorvel {

namespace {

const char* const DiffUsage =
    "使い方: quorvel-analyze diff [--format text|json] 前.jsonl 後.jsonl\n";

// Order holds each key of Targets once, in file order, which the sorted map would lose.
struct TRun {
  std::vector<std::string> Order;
  std::map<std::string, TJson> Targets;
};

TRun ReadRun(const std::string& File) {
  std::ifstream In(File, std::ios::binary);
  if (!In)
    throw EOleError(E_FAIL, File + ": 開けません");
  TRun Run;
  std::size_t Number = 0;
  for (std::string Line; std::getline(In, Line);) {
    ++Number;
    // Blank lines are passed over but still counted, so that the number in an error message
    // matches the file.
    if (Line.find_first_not_of(" \t\r") == std::string::npos)
      continue;
    try {
      TJson Target = ParseJson(Line);
      const TJson& Url = Target["url"];
      if (Url.Kind != TJson::TKind::String)
        throw EOleError(E_INVALIDARG, "\"url\" がありません");
      // The first answer for a url stands and later ones are dropped. Url refers into Target's
      // Items; the move hands that vector's buffer to the map entry, so Url.Text can still be
      // copied into Order.
      if (Run.Targets.emplace(Url.Text, std::move(Target)).second)
        Run.Order.push_back(Url.Text);
    } catch (const EOleError& E) {
      throw EOleError(E.ErrorCode(), File + ":" + std::to_string(Number) + ": " + E.what());
    }
  }
  return Run;
}

// The report's sections that a change is told for, each with the headers it gathers.
struct TSection {
  const char* Name;
  std::vector<std::string> Headers;
};
// The headers must equal the report's lines exactly. The six heading levels form one section, so a
// heading line that only moves from one level to another is no change here.
const TSection Sections[] = {
    {"meta", {"［メタタグ］"}},
    {"links", {"［Aタグ］"}},
    {"headings",
     {"［h1タグ］", "［h2タグ］", "［h3タグ］", "［h4タグ］", "［h5タグ］", "［h6タグ］"}},
};

// Gives the rest of the first "TITLE:" line. A report without one gives an empty string, the same
// as an empty title.
std::string Title(const std::vector<std::string>& Report) {
  for (const std::string& Line : Report)
    if (Line.starts_with("TITLE:"))
      return Line.substr(6);
  return {};
}

// The lines of the sections under Headers, without their closing blank lines.
std::vector<std::string> SectionLines(const std::vector<std::string>& Report,
                                      const std::vector<std::string>& Headers) {
  std::vector<std::string> Lines;
  bool Inside = false;
  for (const std::string& Line : Report) {
    // Any line that starts with this bracket counts as a header; one that is not in Headers ends
    // the section being gathered.
    if (Line.starts_with("［")) {
      Inside = std::find(Headers.begin(), Headers.end(), Line) != Headers.end();
      continue;
    }
    if (Inside && Line.find_first_not_of(' ') != std::string::npos)
      Lines.push_back(Line);
  }
  return Lines;
}

struct TChange {
  std::string Url;
  std::string Kind; // changed, appeared, vanished, began_failing, stopped_failing
  std::string Error;
  std::optional<std::pair<std::string, std::string>> Title;
  // The names point at the literals in the Sections table, so they need no copy.
  std::vector<std::pair<const char*, TLineChanges>> Sections;
  std::vector<std::string> Outline;
};

// Gives nothing when no difference is found. A null pointer means that the run lacks the url; the
// caller takes Url from one of the runs, so at least one pointer is set. Reports are compared by
// title and by the listed sections only, and outlines line by line.
std::optional<TChange> Compare(const std::string& Url, const TJson* Old, const TJson* New) {
  TChange Change{Url, "changed", {}, {}, {}, {}};
  if (!Old || !New) {
    Change.Kind = Old ? "vanished" : "appeared";
    return Change;
  }
  // A missing "error" member reads as null, the same as one written as null, so both mean success.
  const bool OldFailed = !(*Old)["error"].IsNull(), NewFailed = !(*New)["error"].IsNull();
  if (OldFailed != NewFailed) {
    Change.Kind = NewFailed ? "began_failing" : "stopped_failing";
    // For a target that stopped failing this is the empty text of a null value, and the printers
    // then leave the error out.
    Change.Error = (*New)["error"].Text;
    return Change;
  }
  // When both runs failed with different messages, only the new message is told. With the same
  // message the comparison goes on to whatever reports and outlines the answers hold.
  if (NewFailed && (*Old)["error"].Text != (*New)["error"].Text) {
    Change.Error = (*New)["error"].Text;
    return Change;
  }
  const std::vector<std::string> OldReport = (*Old)["report"].Strings();
  const std::vector<std::string> NewReport = (*New)["report"].Strings();
  if (Title(OldReport) != Title(NewReport))
    Change.Title = {Title(OldReport), Title(NewReport)};
  for (const TSection& Section : Sections) {
    TLineChanges Lines = LineChanges(SectionLines(OldReport, Section.Headers),
                                     SectionLines(NewReport, Section.Headers));
    if (!Lines.Empty())
      Change.Sections.emplace_back(Section.Name, std::move(Lines));
  }
  Change.Outline = UnifiedDiff((*Old)["outline"].Strings(), (*New)["outline"].Strings());
  if (!Change.Title && Change.Sections.empty() && Change.Outline.empty() && Change.Error.empty())
    return std::nullopt;
  return Change;
}

// Members after "url" and "change" are written only when they hold something, so a reader must
// allow for their absence. Each change is one line, like the input.
void PrintJson(TOutput& Out, const TChange& C) {
  Out.Write("{\"url\":");
  Out.WriteJsonString(C.Url);
  Out.Write(",\"change\":");
  Out.WriteJsonString(C.Kind);
  if (!C.Error.empty()) {
    Out.Write(",\"error\":");
    Out.WriteJsonString(C.Error);
  }
  if (C.Title) {
    Out.Write(",\"title\":{\"old\":");
    Out.WriteJsonString(C.Title->first);
    Out.Write(",\"new\":");
    Out.WriteJsonString(C.Title->second);
    Out.Write('}');
  }
  for (const auto& [Name, Lines] : C.Sections) {
    // The section name is written without escaping, which suits only the plain words of the
    // Sections table.
    Out.Write(std::string(",\"") + Name + "\":{\"added\":");
    Out.WriteJsonStrings(Lines.Added);
    Out.Write(",\"removed\":");
    Out.WriteJsonStrings(Lines.Removed);
    Out.Write('}');
  }
  if (!C.Outline.empty()) {
    Out.Write(",\"outline\":");
    Out.WriteJsonStrings(C.Outline);
  }
  Out.Write("}\n");
}

void PrintText(TOutput& Out, const TChange& C) {
  Out.Write(C.Kind + " " + C.Url + "\n");
  if (!C.Error.empty())
    Out.Write("  error: " + C.Error + "\n");
  if (C.Title)
    Out.Write("  title: " + C.Title->first + " -> " + C.Title->second + "\n");
  for (const auto& [Name, Lines] : C.Sections) {
    for (const std::string& Line : Lines.Removed)
      Out.Write(std::string("  ") + Name + " - " + Line + "\n");
    for (const std::string& Line : Lines.Added)
      Out.Write(std::string("  ") + Name + " + " + Line + "\n");
  }
  if (!C.Outline.empty()) {
    Out.Write("  --- outline\n  +++ outline\n");
    for (const std::string& Line : C.Outline)
      Out.Write("  " + Line + "\n");
  }
}

} // namespace

int RunDiff(const std::vector<std::string>& Args) {
  bool Json = false;
  std::vector<std::string> Files;
  for (std::size_t I = 0; I < Args.size(); ++I) {
    // An unknown or missing format value is not taken here: "--format" then lands in Files, and
    // the check below answers with the usage. When formats are repeated, the last one wins.
    if (Args[I] == "--format" && I + 1 < Args.size() &&
        (Args[I + 1] == "json" || Args[I + 1] == "text"))
      Json = Args[++I] == "json";
    else if (Args[I] == "--json")
      Json = true;
    else
      Files.push_back(Args[I]);
  }
  if (Files.size() != 2 || Files[0].starts_with("--") || Files[1].starts_with("--")) {
    Say(std::string("diff には前と後の二つの JSON 行ファイルを指定してください\n") + DiffUsage);
    return ExitUsage;
  }
  TOutput Out(stdout);
  try {
    const TRun Old = ReadRun(Files[0]), New = ReadRun(Files[1]);
    bool Changed = false;
    // Prints the change for one url, if there is one, and records in Changed that the runs differ.
    auto Report = [&](const std::string& Url) {
      const auto O = Old.Targets.find(Url), N = New.Targets.find(Url);
      const auto Change = Compare(Url, O != Old.Targets.end() ? &O->second : nullptr,
                                  N != New.Targets.end() ? &N->second : nullptr);
      if (!Change)
        return;
      Changed = true;
      Json ? PrintJson(Out, *Change) : PrintText(Out, *Change);
      Out.Flush();
    };
    // Targets of the new run come first, in its order; those found only in the old run follow as
    // vanished. The check below keeps a url in both runs from being reported twice.
    for (const std::string& Url : New.Order)
      Report(Url);
    for (const std::string& Url : Old.Order)
      if (!New.Targets.contains(Url))
        Report(Url);
    // The codes are shared with the analysis: here 1 means that differences were found, and 0 that
    // there were none.
    return Changed ? ExitAnalysisFailed : ExitAnalysed;
  } catch (const EOleError& E) {
    Say(E.what());
    return ExitUsage;
  } catch (const EOutputError& E) {
    Say(std::string("出力を書き込めません: ") + E.what());
    return ExitOutputFailed;
  }
}

} // namespace Quorvel
