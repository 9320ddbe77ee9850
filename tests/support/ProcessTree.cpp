/*
 * Reads /proc once to file each process under its parent, then walks that map down from Root with
 * a stack, so Root comes first and a child comes after its parent.
 */
#include "tests/support/ProcessTree.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace QuorvelTest {

std::vector<pid_t> ProcessTree(pid_t Root) {
  std::map<pid_t, std::vector<pid_t>> Children;
  for (const auto& Entry : std::filesystem::directory_iterator("/proc")) {
    const std::string Name = Entry.path().filename();
    if (Name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::ifstream Stat(Entry.path() / "stat");
    std::string Line;
    if (!std::getline(Stat, Line))
      continue;
    // The command name in parentheses can itself hold spaces or ')', so the fields are taken after
    // the last one: "7 (a) b) S 1" leaves "S 1".
    const auto Close = Line.rfind(')');
    if (Close == std::string::npos)
      continue;
    std::istringstream Rest(Line.substr(Close + 2));
    char State = 0;
    pid_t Parent = 0;
    Rest >> State >> Parent;
    Children[Parent].push_back(std::stoi(Name));
  }
  std::vector<pid_t> Tree;
  std::vector<pid_t> Pending{Root};
  while (!Pending.empty()) {
    const pid_t Pid = Pending.back();
    Pending.pop_back();
    Tree.push_back(Pid);
    for (pid_t Child : Children[Pid])
      Pending.push_back(Child);
  }
  return Tree;
}

} // namespace QuorvelTest
