/*
 * Compares two lists of lines in two ways. UnifiedDiff keeps the order: it turns both lists into
 * an edit script of kept, removed and added lines, then cuts that script into hunks with context.
 * LineChanges ignores the order and only counts how often each line occurs, so a line that merely
 * moved shows in the first and not in the second.
 */
#include "tools/OutlineDiff.h"

#include <algorithm>
#include <map>

namespace Quorvel {

namespace {

constexpr std::size_t Context = 3;
// Above this many cells the middle of two outlines is shown as removed and added whole,
// so that memory stays bounded.
constexpr std::size_t MaxCells = 4'000'000;

// One step of the edit script. OldAt and NewAt are zero-based places on both sides before the
// step, so that a hunk can take its starting lines from its first step, whatever its mark.
struct TOp {
  char Mark;
  std::size_t OldAt, NewAt;
};

// The edit script between the differing middles, by a longest common subsequence.
void Middle(const std::vector<std::string>& Old, const std::vector<std::string>& New,
            std::size_t Start, std::size_t OldEnd, std::size_t NewEnd, std::vector<TOp>& Ops) {
  const std::size_t N = OldEnd - Start, M = NewEnd - Start;
  if (N * M > MaxCells || N == 0 || M == 0) {
    for (std::size_t I = 0; I < N; ++I)
      Ops.push_back({'-', Start + I, Start});
    for (std::size_t J = 0; J < M; ++J)
      Ops.push_back({'+', OldEnd, Start + J});
    return;
  }
  std::vector<std::uint32_t> Table((N + 1) * (M + 1), 0);
  auto At = [&](std::size_t I, std::size_t J) -> std::uint32_t& { return Table[I * (M + 1) + J]; };
  for (std::size_t I = N; I-- > 0;)
    for (std::size_t J = M; J-- > 0;)
      At(I, J) = Old[Start + I] == New[Start + J] ? At(I + 1, J + 1) + 1
                                                  : std::max(At(I + 1, J), At(I, J + 1));
  std::size_t I = 0, J = 0;
  while (I < N || J < M) {
    if (I < N && J < M && Old[Start + I] == New[Start + J]) {
      Ops.push_back({' ', Start + I++, Start + J++});
    } else if (I < N && (J == M || At(I + 1, J) >= At(I, J + 1))) {
      Ops.push_back({'-', Start + I++, Start + J});
    } else {
      Ops.push_back({'+', Start + I, Start + J++});
    }
  }
}

std::vector<TOp> EditScript(const std::vector<std::string>& Old,
                            const std::vector<std::string>& New) {
  std::size_t Prefix = 0;
  while (Prefix < Old.size() && Prefix < New.size() && Old[Prefix] == New[Prefix])
    ++Prefix;
  std::size_t Suffix = 0;
  // The suffix may not reach into the prefix: for "a" against "a", "a" the prefix takes the only
  // old line, and the second new one is left to be added.
  while (Suffix < Old.size() - Prefix && Suffix < New.size() - Prefix &&
         Old[Old.size() - 1 - Suffix] == New[New.size() - 1 - Suffix])
    ++Suffix;
  std::vector<TOp> Ops;
  for (std::size_t I = 0; I < Prefix; ++I)
    Ops.push_back({' ', I, I});
  Middle(Old, New, Prefix, Old.size() - Suffix, New.size() - Suffix, Ops);
  for (std::size_t I = Suffix; I-- > 0;)
    Ops.push_back({' ', Old.size() - 1 - I, New.size() - 1 - I});
  return Ops;
}

// Line numbers count from one, but an empty range names the line before it: Start 4 gives "5,2"
// for two lines and "4,0" for none.
std::string Range(std::size_t Start, std::size_t Count) {
  return std::to_string(Count == 0 ? Start : Start + 1) + "," + std::to_string(Count);
}

} // namespace

std::vector<std::string> UnifiedDiff(const std::vector<std::string>& Old,
                                     const std::vector<std::string>& New) {
  const std::vector<TOp> Ops = EditScript(Old, New);
  std::vector<std::string> Out;
  std::size_t I = 0;
  while (I < Ops.size()) {
    if (Ops[I].Mark == ' ') {
      ++I;
      continue;
    }
    // A hunk: the changes from here on, joined while fewer than 2×Context equal lines part them.
    const std::size_t First = I >= Context ? I - Context : 0;
    std::size_t Last = I, Equal = 0;
    // Six equal lines between two changes still join them; the seventh ends the scan.
    for (std::size_t K = I; K < Ops.size() && Equal <= 2 * Context; ++K) {
      Equal = Ops[K].Mark == ' ' ? Equal + 1 : 0;
      if (Ops[K].Mark != ' ')
        Last = K;
    }
    // Hunks cannot overlap: with the last change at step 10, End is 14, and the next change comes
    // at 18 or later, its context at 15.
    const std::size_t End = std::min(Ops.size(), Last + 1 + Context);
    std::size_t OldCount = 0, NewCount = 0;
    for (std::size_t K = First; K < End; ++K) {
      OldCount += Ops[K].Mark != '+';
      NewCount += Ops[K].Mark != '-';
    }
    Out.push_back("@@ -" + Range(Ops[First].OldAt, OldCount) + " +" +
                  Range(Ops[First].NewAt, NewCount) + " @@");
    for (std::size_t K = First; K < End; ++K)
      Out.push_back(Ops[K].Mark + (Ops[K].Mark == '+' ? New[Ops[K].NewAt] : Old[Ops[K].OldAt]));
    I = End;
  }
  return Out;
}

// From a, a, b to a, c this gives c as added and a, b as removed: each line on one side uses up
// one equal line on the other.
TLineChanges LineChanges(const std::vector<std::string>& Old, const std::vector<std::string>& New) {
  std::map<std::string, int> Count;
  for (const std::string& Line : Old)
    ++Count[Line];
  TLineChanges Changes;
  for (const std::string& Line : New)
    if (auto It = Count.find(Line); It != Count.end() && It->second > 0)
      --It->second;
    else
      Changes.Added.push_back(Line);
  std::map<std::string, int> Left;
  for (const std::string& Line : New)
    ++Left[Line];
  for (const std::string& Line : Old)
    if (auto It = Left.find(Line); It != Left.end() && It->second > 0)
      --It->second;
    else
      Changes.Removed.push_back(Line);
  return Changes;
}

} // namespace Quorvel
