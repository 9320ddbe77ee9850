#pragma once

#include <string>
#include <vector>

namespace Quorvel {

// quorvel-analyze diff [--format text|json] OLD.jsonl NEW.jsonl: what changed between two
// runs, target by target (matched by address). 0 when nothing changed, 1 when something
// did, 2 on bad input.
int RunDiff(const std::vector<std::string>& Args);

} // namespace Quorvel
