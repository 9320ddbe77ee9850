// Feeds arbitrary bytes to the snapshot parser as the page script's answer, what comes before
// each \x01 in it as a part of its element table, and what follows a NUL as its long texts,
// one per line, a byte to a unit; whatever it accepts must stand the whole analysis without a
// crash or a failure outside its errors. The parts of an input of odd length are joined first,
// as far as they join, as the reading joins them as they come.
#include "analysis/AnalyzeCommand.h"
#include "engine/snapshot/SnapshotParser.h"
#include "platform/OleError.h"
#include "platform/StrUtils.h"
#include "platform/TreeOutline.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view Input(reinterpret_cast<const char*>(Data), Size);
  const std::size_t End = std::min(Input.find('\0'), Input.size());
  std::string_view Json = Input.substr(0, End);
  std::vector<Quorvel::ElementPartPtr> Parts;
  for (std::size_t Cut = Json.find('\x01'); Cut != std::string_view::npos;
       Cut = Json.find('\x01')) {
    Parts.push_back(Quorvel::ReadElementPart(Json.substr(0, Cut)));
    Json.remove_prefix(Cut + 1);
  }
  if (Size % 2 != 0) {
    Quorvel::ElementPartPtr Joined;
    auto Left = Parts.begin();
    while (Left != Parts.end() && Quorvel::JoinElementPart(Joined, *Left))
      ++Left;
    Parts.erase(Parts.begin(), Left);
    if (Joined)
      Parts.insert(Parts.begin(), std::move(Joined));
  }
  std::vector<std::u16string> LongTexts;
  if (End < Input.size()) {
    LongTexts.emplace_back();
    for (const char C : Input.substr(End + 1))
      if (C == '\n')
        LongTexts.emplace_back();
      else
        LongTexts.back() += static_cast<char16_t>(static_cast<unsigned char>(C));
  }
  try {
    const Quorvel::DispatchPtr Document =
        Quorvel::BuildDocumentSnapshot(Json, Size, {}, 0, std::move(LongTexts), std::move(Parts));
    Quorvel::TOutlineTree Tree;
    Quorvel::TStringList Report;
    Quorvel::RunAnalysis(Document, Tree, Report);
  } catch (const Quorvel::EOleError&) {
  }
  return 0;
}
