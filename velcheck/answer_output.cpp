#include "velcheck/answer_output.hpp"

#include "platform/control_escape.hpp"
#include "velcheck/json_text.hpp"

namespace {

const char* const CODE_WORDS[] = {"passed", "failed", "not checked"};

std::string field(const char* name, const std::string& json_value) {
  return json_string(name) + ":" + json_value;
}

std::string reasons_array(const VelcheckAnswer& answer) {
  std::string text = "[";
  for (const std::string& reason : answer.reasons) text += (text.size() > 1 ? "," : "") + json_string(reason);
  return text + "]";
}

std::string stages_object(const StageWords& stages) {
  return "{" + field("integrity", json_string(stages.integrity)) + "," + field("virus", json_string(stages.virus)) +
         "," + field("conversion", json_string(stages.conversion)) + "}";
}

}  // namespace

std::string answer_json(const VelcheckAnswer& answer) {
  std::string fields[] = {
      field("verdict", json_string(CODE_WORDS[answer.code])),
      field("code", std::to_string(answer.code)),
      field("final", json_string(answer.verdict)),
      field("path", answer.final_path.empty() ? "null" : json_string(answer.final_path)),
      field("original_name", json_string(answer.original_name)),
      field("kind", json_string(answer.kind)),
      field("stages", stages_object(answer.stages)),
      field("reasons", reasons_array(answer)),
      field("description", json_string(answer.description)),
      field("members", answer.members < 0 ? "null" : std::to_string(answer.members)),
      field("converted", answer.converted ? "true" : "false"),
  };
  std::string text = "{";
  for (const std::string& one : fields) text += (text.size() > 1 ? "," : "") + one;
  return text + "}\n";
}

std::string answer_path_line(const VelcheckAnswer& answer) {
  return answer.code == VELCHECK_PASSED ? answer.final_path + "\n" : "";
}

std::string answer_reason_lines(const VelcheckAnswer& answer) {
  std::string text;
  for (const std::string& note : answer.notes) text += escape_controls(note) + "\n";
  for (const std::string& reason : answer.reasons) text += "velcheck: " + escape_controls(reason) + "\n";
  return text;
}
