#include "engine/snapshot/PageScript.h"

#include "engine/snapshot/AnswerFormat.h"
#include "engine/snapshot/PageScriptSource.h"

namespace Quorvel {

namespace {

std::string FormatArgument() {
  using namespace AnswerFormat;
  const auto Member = [](const char* Name, std::int64_t Value) {
    return std::string(Name) + ": " + std::to_string(Value) + ", ";
  };
  return "{" + Member("upSpan", UpSpan) + Member("upFollows", UpFollows) +
         Member("presentSpan", PresentSpan) + Member("presentName", PresentName) +
         Member("presentId", PresentId) + Member("presentClass", PresentClass) +
         Member("kindText", KindText) + Member("kindLink", KindLink) +
         Member("kindImage", KindImage) + Member("kindMeta", KindMeta) + "}";
}

} // namespace

std::string SnapshotScript(TSnapshotMode Mode) {
  // The source begins with comments: the parenthesis keeps the return from ending there. A
  // call without the argument answers in the script's result.
  return "return (" + std::string(PageScriptSource) + "\n)(" + FormatArgument() + ", " +
         (Mode == TSnapshotMode::Count ? "true" : "false") +
         ", typeof answerUrl === 'string' && answerUrl !== '' ? answerUrl : null);";
}

TScriptArguments SnapshotArguments(const std::string& AnswerUrl) {
  return {{"answerUrl", AnswerUrl}};
}

} // namespace Quorvel
