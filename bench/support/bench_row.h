// One benchmark figure for the C++ benchmarks, as bench/support/table.ts prints it:
// "name: figure (goal G; floor F, ratio R)", and appended to the file $MURRA_BENCH_TABLE names
// (scripts/bench sets it) as one line "name<TAB>figure<TAB>goal<TAB>floor".
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace murra::bench {

struct Measure {
  double value;
  const char* unit;  // "ms", "MB/s"
  int decimals = 2;
};

inline std::string measureText(const Measure& m) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f %s", m.decimals, m.value, m.unit);
  return text;
}

// `note` follows the printed line only (sample counts, spreads).
inline void row(const std::string& name, const Measure& figure, const std::string& goal = {},
                const std::optional<Measure>& floor = std::nullopt, const std::string& note = {}) {
  std::string figureText = measureText(figure);
  std::string floorText = floor ? measureText(*floor) : std::string();
  std::string extra = goal.empty() ? std::string() : "goal " + goal;
  if (floor) {
    if (!extra.empty()) extra += "; ";
    extra += "floor " + floorText;
    if (floor->value != 0 && std::string(floor->unit) == figure.unit) {
      char ratio[32];
      std::snprintf(ratio, sizeof ratio, ", ratio %.2fx", figure.value / floor->value);
      extra += ratio;
    }
  }
  std::printf("%s: %s%s%s%s%s\n", name.c_str(), figureText.c_str(), extra.empty() ? "" : " (",
              extra.c_str(), extra.empty() ? "" : ")", note.empty() ? "" : (" " + note).c_str());
  if (const char* table = std::getenv("MURRA_BENCH_TABLE"); table && *table) {
    if (std::FILE* out = std::fopen(table, "a")) {
      std::fprintf(out, "%s\t%s\t%s\t%s\n", name.c_str(), figureText.c_str(), goal.c_str(),
                   floorText.c_str());
      std::fclose(out);
    }
  }
}

}  // namespace murra::bench
