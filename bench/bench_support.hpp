#pragma once
// Helpers of the benchmarks that run real programs: one way to start a program (by path,
// standard input from a file, output to /dev/null) for both sides of a comparison, a
// clock, and the summary of a set of rounds.
#include <string>
#include <vector>

// Runs the program and waits; its exit code, or -1 when it could not start or was killed.
// stdin_path "" reads /dev/null. dir "" keeps ours.
int run_quietly(const std::string& program, const std::vector<std::string>& args,
                const std::string& stdin_path = "", const std::string& dir = "");
double seconds_now();

// The rounds' figures: median, lowest, highest.
struct Spread {
  double median = 0;
  double low = 0;
  double high = 0;
};
Spread spread_of(std::vector<double> values);
// "1.07 (1.02 to 1.15)"
std::string spread_text(const Spread& spread, const char* format = "%.2f");
