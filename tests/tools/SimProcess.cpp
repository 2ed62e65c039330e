// Starting tankflow-sim with fork and exec, waiting for it with wait4.
#include "SimProcess.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "VtkXmlReader.h"

SimProcess::SimProcess(const std::vector<std::string>& arguments, const std::string& captureFolder,
                       unsigned long fileSizeLimit)
    : outPath(captureFolder + "/sim.out"), errPath(captureFolder + "/sim.err")
{
    std::vector<char*> argv;
    // argv[0] is the tool's own path. The const_cast is there because execv takes non-const
    // pointers, which point into the caller's strings.
    argv.push_back(const_cast<char*>(TANKFLOW_SIM_PATH));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // The parent returns at once with the child's pid, or -1 if fork failed, in which case Wait
    // skips wait4.
    pid = fork();
    if (pid != 0)
        return;
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0)
        _exit(126);
    if (fileSizeLimit != 0) {
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        // SIGXFSZ is ignored before exec, and an ignored signal stays ignored in the new program.
        signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(126);
    }
    execv(argv[0], argv.data());
    _exit(127);
}

SimResult SimProcess::Wait()
{
    SimResult result;
    int status = 0;
    rusage usage{};
    // exitCode stays -1 unless the child exited normally.
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    // If wait4 failed, usage stays zeroed and so does the peak.
    result.peakRssKiB = usage.ru_maxrss;
    result.out = ReadWholeFile(outPath);
    result.err = ReadWholeFile(errPath);
    // Removing the capture files leaves the folder holding only what the tool wrote.
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return result;
}

SimResult RunSim(const std::vector<std::string>& arguments, const std::string& captureFolder,
                 unsigned long fileSizeLimit)
{
    return SimProcess(arguments, captureFolder, fileSizeLimit).Wait();
}

int LineCount(const std::string& text)
{
    int lines = 0;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    // "a\nb" counts 2, "a\n" counts 1 and "" counts 0.
    return lines + (!text.empty() && text.back() != '\n' ? 1 : 0);
}
