// Test support for the fetch phase: run settings as the driver leaves them
// for the fetch loop, and fake wget and gif2png programs inside a
// FakeWorld.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"
#include "editions/edition.h"
#include "tests/fake_world.h"
#include "tests/planned_settings.h"

namespace tilegrab::testing {

// The value behind the first "-O" of an argument vector.
inline std::string output_of(const std::vector<std::string>& argv) {
  for (std::size_t i = 0; i + 1 < argv.size(); ++i)
    if (argv[i] == "-O" && argv[0] == "wget") return argv[i + 1];
  return "";
}

// How the fake programs answer, call by call; calls beyond a list succeed.
struct ToolPlan {
  std::vector<CommandStatus> wget = {};
  std::vector<CommandStatus> gif2png = {};
  // Whether each gif2png call leaves its PNG; beyond the list it does when
  // it succeeds.
  std::vector<bool> png_written = {};
  // What a download into tmp.htm writes.
  std::string page = {};
};

// wget writes its output file when it succeeds; gif2png writes the PNG
// beside its GIF and removes the GIF, as "-d" asks.
inline void install_tools(FakeWorld& world, ToolPlan plan) {
  auto wget_calls = std::make_shared<std::size_t>(0);
  auto gif2png_calls = std::make_shared<std::size_t>(0);
  world.on_run = [&world, plan, wget_calls,
                  gif2png_calls](const std::vector<std::string>& argv) {
    if (argv[0] == "wget") {
      std::size_t call = (*wget_calls)++;
      CommandStatus status =
          call < plan.wget.size() ? plan.wget[call] : CommandStatus{};
      std::string out = output_of(argv);
      if (status.succeeded()) {
        bool page = out.size() >= 7 && out.ends_with("tmp.htm");
        world.files[out] = page ? plan.page : "GIF89a";
      }
      return status;
    }
    std::size_t call = (*gif2png_calls)++;
    CommandStatus status =
        call < plan.gif2png.size() ? plan.gif2png[call] : CommandStatus{};
    bool writes = call < plan.png_written.size() ? plan.png_written[call]
                                                 : status.succeeded();
    const std::string& gif = argv.back();
    if (writes) {
      world.files[gif.substr(0, gif.size() - 4) + ".png"] = "PNG";
      world.files.erase(gif);
    }
    return status;
  };
}

inline CommandStatus exited(int status) {
  return {CommandStatus::kFinished, status};
}
inline CommandStatus not_found() { return {CommandStatus::kNotFound, 127}; }
inline CommandStatus not_started() {
  return {CommandStatus::kCouldNotStart, -1};
}

}  // namespace tilegrab::testing
