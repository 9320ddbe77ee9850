#include "platform/TreeOutline.h"

#include "platform/OleError.h"
#include "platform/WideString.h"

namespace Quorvel {

std::vector<TOutlineLine> ParseOutline(std::string_view Text) {
  std::vector<TOutlineLine> Lines;
  int Previous = -1;
  std::size_t Pos = 0;
  while (Pos < Text.size()) {
    std::size_t End = Text.find_first_of("\r\n", Pos);
    if (End == std::string_view::npos)
      End = Text.size();
    std::string_view Line = Text.substr(Pos, End - Pos);
    Pos = End;
    if (Pos < Text.size() && Text[Pos++] == '\r' && Pos < Text.size() && Text[Pos] == '\n')
      ++Pos;
    std::size_t Tabs = 0;
    while (Tabs < Line.size() && Line[Tabs] == '\t')
      ++Tabs;
    const int Depth = static_cast<int>(std::min<std::size_t>(Tabs, 1u << 30));
    if (Depth > Previous + 1)
      throw EOleError(E_INVALIDARG, "ツリーの階層が不正です (" + std::to_string(Lines.size() + 1) +
                                        " 行目)");
    Lines.push_back({Depth, MakeValidUtf8(Line.substr(Tabs))});
    Previous = Depth;
  }
  return Lines;
}

} // namespace Quorvel
