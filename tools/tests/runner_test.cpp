// The built runner on the engine's test extension, as a shell would run it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.hpp"

using ::testing::HasSubstr;
using tarvoln::testing::Outcome;
using tarvoln::testing::run_program;

namespace {

// The extension option goes ahead of the subcommand. Each call starts a new process, so no state
// of a node carries over from one run to the next.
Outcome run(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), {"--extension", TEST_EXTENSION_CONFIG});
  return run_program(RUNNER, args, input);
}

TEST(RunProgram, CallPrintsTheResultAsOneJsonValue) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // Numbers are fitted to the parameter's type: 3.0 passed to echo_int prints 3, and 3 passed to
  // echo_float prints 3.0. Likewise echo_names takes a plain array, yet its result is printed with
  // the PackedStringArray key.
  const Case cases[] = {
      {{"call", "TestNode", "echo_int", "3.0"}, "3\n"},
      {{"call", "TestNode", "echo_float", "3"}, "3.0\n"},
      {{"call", "TestNode", "sum", "2", "-5"}, "-3\n"},
      {{"call", "TestNode", "add", "4"}, "4\n"},
      {{"call", "TestNode", "set_label", "\"x\""}, "null\n"},
      {{"call", "TestNode", "echo_string", "\"– × ·\""}, "\"– × ·\"\n"},
      {{"call", "TestNode", "echo_vector2i", R"({"Vector2i": [1, -2]})"}, "{\"Vector2i\":[1,-2]}\n"},
      {{"call", "TestNode", "echo_rect2i", R"({"Rect2i": [1, 2, 3, 4]})"}, "{\"Rect2i\":[1,2,3,4]}\n"},
      {{"call", "TestNode", "echo_names", R"(["a", "b"])"}, "{\"PackedStringArray\":[\"a\",\"b\"]}\n"},
      {{"call", "TestNode", "echo_ints", R"({"PackedInt32Array": [7]})"}, "{\"PackedInt32Array\":[7]}\n"},
      {{"call", "TestNode", "echo_name", R"({"StringName": "n"})"}, "{\"StringName\":\"n\"}\n"},
      {{"call", "TestNode", "echo_dict", R"({"b": 1, "a": [true, null, 2.5]})"}, "{\"b\":1,\"a\":[true,null,2.5]}\n"},
      {{"call", "TestNode", "take_dict", R"({"z": 0, "y": 1})"}, "[\"z\",\"y\"]\n"},
      {{"call", "TestNode", "greeting", "\"you\""}, "\"hello you\"\n"},
  };
  for (const auto& c : cases) {
    Outcome o = run(c.args);
    EXPECT_EQ(o.code, 0) << c.args[2] << ": " << o.err;
    EXPECT_EQ(o.out, c.out) << c.args[2];
  }
}

TEST(RunProgram, AFailedCallSaysWhyOnStandardError) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string said;
  };
  // Code 1 means the call itself failed, through its class, method or arguments or a fault inside
  // it. Code 2 means the runner could not read its command line or the JSON of an argument.
  const Case cases[] = {
      {{"call", "TestNode", "echo_int", "\"3\""}, 1, "argument 0 should be int but is String"},
      {{"call", "TestNode", "add"}, 1, "expected 1 arguments, got 0"},
      {{"call", "TestNode", "fail_after", "1"}, 1, "TestNode.fail_after: deliberate fault"},
      {{"call", "TestNode", "nope"}, 1, "TestNode has no method 'nope'"},
      {{"call", "NoClass", "x"}, 1, "unknown class 'NoClass'"},
      {{"call", "TestNode", "echo_int", "{oops"}, 2, "argument 0:"},
      {{"call", "TestNode", "echo_vector2i", R"({"Vector2i": [1]})"}, 2, "Vector2i needs an array of 2"},
      {{"call"}, 2, "usage:"},
  };
  for (const auto& c : cases) {
    Outcome o = run(c.args);
    EXPECT_EQ(o.code, c.code) << c.said;
    // Standard output stays empty on failure, so a caller reading it can't take an error for a
    // result.
    EXPECT_EQ(o.out, "") << c.said;
    EXPECT_THAT(o.err, HasSubstr(c.said));
  }
}

TEST(RunProgram, ASessionPrintsResultsAndSignalsInOrder) {
  // Signals raised during a call are printed before its result, so "pinged" precedes the 6. That 6
  // is the 5 from add plus one for the ping, and the final count is still 6, so neither the frames
  // nor the failed call changed it. The blank line, the frames and the sleep print nothing
  // themselves.
  Outcome o = run({"session", "TestNode"}, R"({"call": "add", "args": [5]}
{"call": "ping", "args": [7]}

{"frames": 2, "delta": 0.5}
{"sleep_ms": 1}
{"call": "echo_int", "args": ["x"]}
{"call": "move_by", "args": [{"Vector2i": [2, 3]}]}
{"call": "shape"}
{"call": "count"}
)");
  // A call that fails within a session becomes an "error" line on standard output and leaves the
  // exit code at 0.
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out,
            R"({"result":5}
{"signal":"pinged","args":[7]}
{"result":6}
{"signal":"ticked","args":[1,0.5]}
{"signal":"ticked","args":[2,0.5]}
{"error":"TestNode.echo_int: argument 0 should be int but is String"}
{"result":{"Vector2i":[2,3]}}
{"signal":"shaped","args":[{"Vector2i":[2,3]},{"x":1},["a",2],false]}
{"signal":"labelled","args":["",{"PackedStringArray":["one","two"]}]}
{"result":null}
{"result":6}
)");
  EXPECT_THAT(o.err, HasSubstr("WARNING: test extension loaded"));
}

TEST(RunProgram, ABadSessionLineIsReportedAndTheRestRuns) {
  // The two add calls return 1 and then 2, which shows that one node lives through the whole
  // session and that the bad lines between them don't touch it. 1e20 has no fraction but is beyond
  // the int64 range, and it gets the same message as a fraction would.
  Outcome o = run({"session", "TestNode"}, "{\"call\": \"add\", \"args\": [1]}\nnot json\n{\"jump\": 1}\n"
                                           "{\"frames\": 1e20}\n{\"sleep_ms\": 0.5}\n"
                                           "{\"call\": \"add\", \"args\": [1]}\n");
  // Unlike a failed call, a line the session can't carry out makes the exit code 1, though the
  // lines after it still run.
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.out, "{\"result\":1}\n{\"result\":2}\n");
  EXPECT_THAT(o.err, HasSubstr("line 2:"));
  EXPECT_THAT(o.err, HasSubstr("line 3: expected \"call\", \"frames\", \"sleep_ms\" or \"until\""));
  EXPECT_THAT(o.err, HasSubstr("line 4: \"frames\" is a whole number"));
  EXPECT_THAT(o.err, HasSubstr("line 5: \"sleep_ms\" is a whole number"));
}

TEST(RunProgram, UntilRunsFramesUntilTheSignalAndGivesUpAfterItsTimeOut) {
  // No line calls ping, so the second wait must run into its 5 ms limit. Frames go on during that
  // wait and print further "ticked" signals.
  Outcome o = run({"session", "TestNode"}, R"({"until": "ticked", "timeout_ms": 60000}
{"until": "pinged", "timeout_ms": 5}
{"until": 3}
{"call": "count"}
)");
  EXPECT_EQ(o.code, 1);
  // How many frames fit into 5 ms varies, so only the start and the end of the output are fixed.
  // Without a "delta" in the script a frame counts as 0.016.
  EXPECT_THAT(o.out, ::testing::StartsWith("{\"signal\":\"ticked\",\"args\":[1,0.016]}\n{\"signal\":\"ticked\""));
  EXPECT_THAT(o.out, ::testing::EndsWith("{\"result\":0}\n"));
  EXPECT_THAT(o.err, HasSubstr("line 2: no \"pinged\" within 5 ms"));
  EXPECT_THAT(o.err, HasSubstr("line 3: \"until\" names a signal"));
}

TEST(RunProgram, ConnectNeedsItsAddressAndAClassThatConnects) {
  Outcome bad = run({"session", "TestNode", "--connect"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_THAT(bad.err, HasSubstr("usage:"));
  // This command line is complete, so the failure comes from connecting and gives code 1, not the
  // usage code 2.
  Outcome none = run({"session", "TestNode", "--connect", "ws://127.0.0.1:1"});
  EXPECT_EQ(none.code, 1);
  EXPECT_THAT(none.err, HasSubstr("--connect: "));
}

}  // namespace
