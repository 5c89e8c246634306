/*
 * Gives the child process files in a temporary directory as its streams instead of pipes, so large
 * output can't block it on a full pipe. run_program writes the input, forks, waits for the exit
 * and reads both outputs into an Outcome before removing the directory. It must be called inside a
 * running test, whose name goes into the directory's name.
 */
#pragma once
// Runs a program as a shell would: arguments, standard input from a text, and what it wrote to
// standard output and standard error, with its exit code.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tarvoln::testing {

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline Outcome run_program(const std::string& program, std::vector<std::string> args, const std::string& input) {
  auto dir = std::filesystem::temp_directory_path() /
             ("tarvoln_runner_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the input is complete before the
  // fork.
  std::ofstream(dir / "in") << input;
  args.insert(args.begin(), program);
  pid_t pid = fork();
  if (pid == 0) {
    int in = open((dir / "in").c_str(), O_RDONLY);
    int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv fails.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Outcome o{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "out"), slurp(dir / "err")};
  std::filesystem::remove_all(dir);
  return o;
}

}  // namespace tarvoln::testing
