// Parsing of the allow-list.
#include "tools/flashcheck/allow_list.h"

#include <sstream>
#include <utility>

// Lines are parsed into a local list that is handed over only after the last one succeeds, so on
// failure `entries` keeps its old contents and `error` names the first bad line. Blank and
// comment-only lines are skipped but still counted, which keeps the numbers true to the file.
// Entries are not compared with each other, so they may overlap or repeat.
int ParseAllowList(const std::string& text, std::vector<AllowEntry>& entries, std::string& error) {
  std::istringstream in(text);
  std::string line;
  std::vector<AllowEntry> out;
  for (int number = 1; std::getline(in, line); ++number) {
    const size_t hash = line.find('#');
    // The cut comes before the words are read, so a reason cannot contain '#'.
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string from, to, regions;
    if (!(words >> from)) continue;  // blank or comment only
    auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(number) + ": " + what;
      return 0;
    };
    AllowEntry e;
    e.line = number;
    if (!(words >> to >> regions)) return fail("expected \"O:R O:R regions reason\"");
    if (!ParseMusicPos(from, e.from)) return fail("bad position \"" + from + "\"");
    if (!ParseMusicPos(to, e.to)) return fail("bad position \"" + to + "\"");
    if (!(e.from < e.to)) return fail(from + " is not before " + to);
    if (regions == "all") {
      for (bool& r : e.regions) r = true;
    } else {
      std::istringstream names(regions);
      std::string name;
      while (std::getline(names, name, ',')) {
        const int index = FlashRegionIndex(name);
        if (index < 0) return fail("unknown region \"" + name + "\"");
        e.regions[index] = true;
      }
    }
    // A line ending after its regions leaves the reason empty here.
    std::getline(words >> std::ws, e.reason);
    while (!e.reason.empty() && (e.reason.back() == ' ' || e.reason.back() == '\t')) e.reason.pop_back();
    if (e.reason.empty()) return fail("no reason given");
    out.push_back(e);
  }
  entries = std::move(out);
  return 1;
}
