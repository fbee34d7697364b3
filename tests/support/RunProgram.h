#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

// Runs a program of ours through the shell, as a user would, and keeps
// what it printed.
struct ProgramResult {
    int exitCode;
    std::string out;
    std::string err;
};

inline std::string Slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline ProgramResult RunProgram(const std::string& program, const std::string& args,
                                const std::filesystem::path& scratch)
{
    auto out = scratch / "stdout", err = scratch / "stderr";
    std::string cmd = program + " " + args + " >" + out.string() + " 2>" + err.string();
    int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(out), Slurp(err)};
}
