#include "platform/WideString.h"
#include "tools/AnalyzeOutput.h"
#include "tools/AnalyzeResult.h"

namespace Quorvel {

namespace {

void WriteLines(TOutput& Out, const std::vector<std::string>& Lines) {
  Out.Write('[');
  for (std::size_t I = 0; I < Lines.size(); ++I) {
    if (I)
      Out.Write(',');
    Out.WriteJsonString(Lines[I]);
  }
  Out.Write(']');
}

std::string OutlineLine(const TOutlineLine& Line) {
  return std::string(static_cast<std::size_t>(Line.Depth), '\t') + Line.Text;
}

void PrintJson(TOutput& Out, const TResult& Result) {
  Out.Write("{\"url\":");
  Out.WriteJsonString(Result.Url);
  Out.Write(",\"outline\":");
  if (Result.Tree->Loaded) {
    Out.Write('[');
    const auto& Nodes = Result.Tree->Nodes();
    for (std::size_t I = 0; I < Nodes.size(); ++I) {
      if (I)
        Out.Write(',');
      Out.WriteJsonString(OutlineLine(Nodes[I]));
    }
    Out.Write("],\"report\":");
    WriteLines(Out, Result.Report.Lines);
  } else {
    Out.Write("null,\"report\":null");
  }
  Out.Write(",\"error\":");
  if (Result.Error)
    Out.WriteJsonString(*Result.Error);
  else
    Out.Write("null");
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
  Out.Write('\n');
  for (const std::string& Line : Result.Report.Lines) {
    Out.Write(Line);
    Out.Write('\n');
  }
}

} // namespace

void PrintResult(TOutput& Out, const TResult& Result, TFormat Format) {
  if (Format == TFormat::Json)
    PrintJson(Out, Result);
  else
    PrintText(Out, Result);
  Out.Flush();
  if (!Result.Warning.empty())
    Say(Result.Url + ": 警告: " + Result.Warning);
  if (Result.Error && Format == TFormat::Text)
    Say(Result.Url + ": " + *Result.Error);
}

} // namespace Quorvel
