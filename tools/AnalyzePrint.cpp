/*
 * Prints one analysed target as text, a JSON line or a CSV row, and passes on its warnings and
 * errors as messages. The caller prints the heading once, then each result, which is flushed
 * before the next. Failed targets take the same path: JSON fills the gaps with null and CSV with
 * empty fields, while text prints nothing to the output and leaves the reason to the message.
 */
#include "platform/WideString.h"
#include "tools/AnalyzeOutput.h"
#include "tools/AnalyzeResult.h"

namespace Quorvel {

namespace {

std::string OutlineLine(const TOutlineLine& Line) {
  // Depth becomes that many tabs, so a line at depth 2 starts with two; it must not be negative.
  return std::string(static_cast<std::size_t>(Line.Depth), '\t') + Line.Text;
}

// Name carries the comma, the quoted key and the colon, as in ",\"links\":", so a call adds a
// whole member to the open object.
void WriteCount(TOutput& Out, const char* Name, const std::optional<std::int32_t>& Count) {
  Out.Write(Name);
  Out.Write(Count ? std::to_string(*Count) : std::string("null"));
}

void PrintJson(TOutput& Out, const TResult& Result) {
  Out.Write("{\"url\":");
  Out.WriteJsonString(Result.Url);
  Out.Write(",\"outline\":");
  // Loaded decides between arrays and null: a page that loaded but has no outline gives [], one
  // that did not load gives null for both outline and report.
  if (Result.Tree->Loaded) {
    Out.Write('[');
    const auto& Nodes = Result.Tree->Nodes();
    for (std::size_t I = 0; I < Nodes.size(); ++I) {
      if (I)
        Out.Write(',');
      Out.WriteJsonString(OutlineLine(Nodes[I]));
    }
    Out.Write("],\"report\":");
    Out.WriteJsonStrings(Result.Report.Lines);
  } else {
    Out.Write("null,\"report\":null");
  }
  Out.Write(",\"error\":");
  if (Result.Error)
    Out.WriteJsonString(*Result.Error);
  else
    Out.Write("null");
  const auto& C = Result.Counts;
  // Without counts each number is null, which keeps "not counted" apart from a real 0.
  WriteCount(Out, ",\"elements\":", C ? std::optional(C->Elements) : std::nullopt);
  WriteCount(Out, ",\"links\":", C ? std::optional(C->Links) : std::nullopt);
  WriteCount(Out,
             ",\"images_without_alt\":", C ? std::optional(C->ImagesWithoutAlt) : std::nullopt);
  WriteCount(Out, ",\"headings\":", C ? std::optional(C->Headings) : std::nullopt);
  // The favorite and the warning are left out when there is none, unlike the error, which is
  // present as null.
  if (Result.Favorite) {
    Out.Write(",\"favorite\":");
    Out.WriteJsonString(*Result.Favorite);
  }
  if (!Result.Warning.empty()) {
    Out.Write(",\"warning\":");
    Out.WriteJsonString(Result.Warning);
  }
  Out.Write("}\n");
}

void PrintText(TOutput& Out, const TResult& Result) {
  if (!Result.Tree->Loaded)
    return;
  for (const TOutlineLine& Line : Result.Tree->Nodes()) {
    Out.Write(OutlineLine(Line));
    Out.Write('\n');
  }
  // The blank line is written even when the outline is empty, so the report is always set apart.
  Out.Write('\n');
  for (const std::string& Line : Result.Report.Lines) {
    Out.Write(Line);
    Out.Write('\n');
  }
}

// RFC 4180: a field with a comma, a quote or a line break is quoted, its quotes doubled.
std::string CsvField(const std::string& Text) {
  const std::string Valid = MakeValidUtf8(Text);
  // A plain field goes out unquoted. Otherwise a, "b" becomes "a, ""b""" with outer quotes and
  // each inner one doubled.
  if (Valid.find_first_of(",\"\r\n") == std::string::npos)
    return Valid;
  std::string Out = "\"";
  for (const char C : Valid)
    Out += C == '"' ? std::string("\"\"") : std::string(1, C);
  return Out + "\"";
}

const char* StatusName(TExitCode Code) {
  switch (Code) {
  case ExitAnalysed:
    return "ok";
  case ExitAnalysisFailed:
    return "failed";
  default:
    return "error";
  }
}

void PrintCsv(TOutput& Out, const TResult& Result) {
  const auto& C = Result.Counts;
  // The pointer to member picks the count, so the test for missing counts is written once for the
  // four columns; without counts the field is empty.
  auto Count = [&](std::int32_t TPageCounts::*Member) {
    return C ? std::to_string((*C).*Member) : std::string();
  };
  // The order must match the column names in PrintHeading. Fields without a value stay as empty
  // strings, so each row has the same nine columns.
  const std::vector<std::string> Fields = {
      Result.Url,
      Result.Favorite.value_or(""),
      StatusName(Result.Code),
      C ? C->Title : std::string(),
      Count(&TPageCounts::Elements),
      Count(&TPageCounts::Links),
      Count(&TPageCounts::ImagesWithoutAlt),
      Count(&TPageCounts::Headings),
      Result.Error.value_or(""),
  };
  for (std::size_t I = 0; I < Fields.size(); ++I) {
    if (I)
      Out.Write(',');
    Out.Write(CsvField(Fields[I]));
  }
  Out.Write("\r\n");
}

} // namespace

void PrintHeading(TOutput& Out, TFormat Format) {
  if (Format == TFormat::Csv)
    Out.Write("url,favorite,status,title,elements,links,images_without_alt,headings,error\r\n");
}

void PrintResult(TOutput& Out, const TResult& Result, TFormat Format) {
  if (Format == TFormat::Json)
    PrintJson(Out, Result);
  else if (Format == TFormat::Csv)
    PrintCsv(Out, Result);
  else
    PrintText(Out, Result);
  // The result goes out before its messages, so where both streams share a terminal the message
  // follows what it is about. If the flush fails, the exception skips the messages.
  Out.Flush();
  // The warning is said in every format, as text and CSV have no place for it in their output.
  if (!Result.Warning.empty())
    Say(Result.Url + ": 警告: " + Result.Warning);
  // JSON and CSV already hold the error in the result itself, so only text needs it as a message.
  if (Result.Error && Format == TFormat::Text)
    Say(Result.Url + ": " + *Result.Error);
}

} // namespace Quorvel
