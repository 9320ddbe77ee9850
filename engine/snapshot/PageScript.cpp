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

std::string SnapshotScript(TSnapshotMode Mode, const std::string& AnswerUrl) {
  // The address is the scheme's, of letters, digits and punctuation that needs no escape.
  const std::string Url = AnswerUrl.empty() ? "null" : "'" + AnswerUrl + "'";
  // The source begins with comments: the parenthesis keeps the return from ending there.
  return "return (" + std::string(PageScriptSource) + "\n)(" + FormatArgument() + ", " +
         (Mode == TSnapshotMode::Count ? "true" : "false") + ", " + Url + ");";
}

} // namespace Quorvel
