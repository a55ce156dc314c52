// The reply tools' registry: what it answers the model for every way a call can go wrong, and
// the schema checks behind "Invalid arguments".
#include "areas/replies/tools.h"

#include <gtest/gtest.h>

namespace murra::cloud {

namespace {

// The schema behind every case in this file: "text" is required and holds 1 to 5 code points,
// "level" is an integer from 1 to 3, "tags" is an array of strings, "mode" is "a" or "b", and no
// other property is accepted.
Json noteSchema() {
  return {{"type", "object"},
          {"properties",
           {{"text", {{"type", "string"}, {"minLength", 1}, {"maxLength", 5}}},
            {"level", {{"type", "integer"}, {"minimum", 1}, {"maximum", 3}}},
            {"tags", {{"type", "array"}, {"items", {{"type", "string"}}}}},
            {"mode", {{"enum", {"a", "b"}}}}}},
          {"required", {"text"}},
          {"additionalProperties", false}};
}

// Each case pairs raw argument text with the exact message argumentProblem gives, where "" means
// valid. Only the first problem is reported, and nested values are named by path, as in "tags[1]".
TEST(ToolArguments, FindTheFirstProblemOrNone) {
  struct Case {
    const char* arguments;
    const char* problem;
  };
  // The second valid case has five code points but more than five bytes, so maxLength counts
  // characters. The value 1.5 fails on its type before the maximum is looked at.
  const Case cases[] = {
      {R"({"text":"hallo"})", ""},
      {R"({"text":"äöüß€","level":3,"tags":["x"],"mode":"b"})", ""},
      {R"([])", "the arguments must be of type object"},
      {R"({})", "text is missing"},
      {R"({"text":7})", "text must be of type string"},
      {R"({"text":""})", "text must have at least 1 characters"},
      {R"({"text":"sechss"})", "text must have at most 5 characters"},
      {R"({"text":"a","level":4})", "level must be at most 3"},
      {R"({"text":"a","level":1.5})", "level must be of type integer"},
      {R"({"text":"a","tags":["x",2]})", "tags[1] must be of type string"},
      {R"({"text":"a","mode":"c"})", R"(mode must be one of ["a","b"])"},
      {R"({"text":"a","more":1})", "more is not expected"},
  };
  // The schema is rebuilt for each case, and the argument text is printed with any failure to show
  // which case broke.
  for (const auto& c : cases) {
    EXPECT_EQ(argumentProblem(noteSchema(), Json::parse(c.arguments)), c.problem) << c.arguments;
  }
}

// Registers "note", which counts its runs and throws for the text "boom", and "hidden", which is
// offered only to a bot record with a "computerId" key. The fixture bot has no such key.
class ToolRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry.add({"note",
                  "Keeps a note.",
                  noteSchema(),
                  [this](const ToolContext&, const Json& arguments) {
                    ++runs;
                    // The thrown message reaches the model as "The tool failed: disk full", so the
                    // registry catches the exception itself.
                    if (arguments["text"] == "boom") throw std::runtime_error("disk full");
                    return ToolOutcome{"kept " + arguments["text"].get<std::string>()};
                  },
                  {}});
    // The empty offeredTo of "note" just above means that tool is always offered.
    registry.add({"hidden",
                  "Only for bots on a computer.",
                  {{"type", "object"}},
                  [](const ToolContext&, const Json&) { return ToolOutcome{"ran"}; },
                  [](const ToolContext& c) { return c.bot.contains("computerId"); }});
  }

  // Wraps a tool name and raw argument text into a ToolCall with the fixed id "call_1".
  ToolOutcome call(const std::string& name, const std::string& arguments) {
    return registry.call(context, {"call_1", name, arguments});
  }

  Services services;
  Json bot = {{"id", "bot_1"}};
  Json chat = {{"id", "chat_1"}};
  // The context holds references to services, bot and chat. Those members must stay declared above
  // it, because members are built in declaration order.
  ToolContext context{services, "ws_1", bot, chat};
  ToolRegistry registry;
  int runs = 0;
};

// "hidden" is left out because the bot has no "computerId". The offered spec carries the tool's
// schema unchanged.
TEST_F(ToolRegistryTest, OffersOnlyWhatTheBotMayUse) {
  auto offered = registry.offered(context);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].name, "note");
  EXPECT_EQ(offered[0].parameters, noteSchema());
}

// A tool that is not offered gets the same answer as one that does not exist. Empty argument text
// is checked as an empty object, so it fails on the schema rather than as invalid JSON.
TEST_F(ToolRegistryTest, AnswersEveryFaultyCallWithAnErrorForTheModel) {
  struct Case {
    const char* name;
    const char* arguments;
    const char* content;
  };
  const Case cases[] = {
      {"nope", "{}", "There is no tool \"nope\" here."},
      {"hidden", "{}", "There is no tool \"hidden\" here."},
      {"note", R"({"text": "hal)", "The arguments are not valid JSON."},
      {"note", "", "Invalid arguments: text is missing."},
      {"note", R"({"text": 1})", "Invalid arguments: text must be of type string."},
      {"note", R"({"text": "boom"})", "The tool failed: disk full"},
  };
  for (const auto& c : cases) {
    ToolOutcome outcome = call(c.name, c.arguments);
    EXPECT_TRUE(outcome.isError) << c.arguments;
    EXPECT_EQ(outcome.content, c.content) << c.arguments;
    EXPECT_FALSE(outcome.endsReply);
  }
  // `runs` counts handler calls. Only "boom" passes the checks, so every other case is answered
  // before its handler runs.
  EXPECT_EQ(runs, 1);  // only the call that got through to the handler
}

TEST_F(ToolRegistryTest, RunsAValidCall) {
  // Whitespace around the JSON text is accepted.
  ToolOutcome outcome = call("note", R"( {"text": "hallo"} )");
  EXPECT_FALSE(outcome.isError);
  EXPECT_EQ(outcome.content, "kept hallo");
}

}  // namespace

}  // namespace murra::cloud
