// Feeds arbitrary bytes to the snapshot parser as the page script's answer; whatever it
// accepts must stand the whole analysis without a crash or a failure outside its errors.
#include "analysis/AnalyzeCommand.h"
#include "engine/snapshot/SnapshotParser.h"
#include "platform/OleError.h"
#include "platform/StrUtils.h"
#include "platform/TreeOutline.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view Json(reinterpret_cast<const char*>(Data), Size);
  try {
    const Quorvel::DispatchPtr Document = Quorvel::BuildDocumentSnapshot(Json, Size, {});
    Quorvel::TOutlineTree Tree;
    Quorvel::TStringList Report;
    Quorvel::RunAnalysis(Document, Tree, Report);
  } catch (const Quorvel::EOleError&) {
  }
  return 0;
}
