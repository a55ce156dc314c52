#include "commands.h"

namespace murra {

namespace {
CommandResult not_built(std::string_view code) {
  return CommandResult::error(Failure{std::string(code), "not available in this build yet"});
}
}  // namespace

CommandResult runner_status(const RunnerContext&, const Json&) {
  return not_built("no_engine");
}
CommandResult runner_local(const RunnerContext&, const Json&) { return not_built("failed"); }
CommandResult runner_build(const RunnerContext&, const Json&) {
  return not_built("build_failed");
}
CommandResult runner_start(const RunnerContext&, const Json&) {
  return not_built("start_failed");
}
CommandResult runner_resume(const RunnerContext&, const Json&) {
  return not_built("start_failed");
}
CommandResult runner_remove(const RunnerContext&, const Json&) {
  return not_built("invalid_input");
}
CommandResult runner_start_engine(const RunnerContext&, const Json&) {
  return not_built("start_failed");
}
CommandResult runner_node_script(const RunnerContext&, const Json&) {
  return not_built("no_files");
}

}  // namespace murra
