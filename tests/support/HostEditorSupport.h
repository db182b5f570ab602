#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "HostCommand.h"
#include "PrivateDisplay.h"

/**
    What the tests that run our host's editor command share: an X server of the test's
    own, the host as a child process, and real X input through xdotool.
*/
namespace HostEditor
{
    using ::PrivateDisplay;

    //==============================================================================
    /** quenwirth-host running as a child process, its standard output read line by line. */
    class HostProcess
    {
    public:
        HostProcess (const std::string& display, std::vector<std::string> arguments)
        {
            int fds[2];

            if (pipe (fds) != 0)
                return;

            pid = fork();

            if (pid == 0)
            {
                setenv ("DISPLAY", display.c_str(), 1);
                dup2 (fds[1], STDOUT_FILENO);
                close (fds[0]);
                close (fds[1]);

                std::vector<char*> argv;
                arguments.insert (arguments.begin(), QUENWIRTH_HOST_PATH);

                for (auto& a : arguments)
                    argv.push_back (a.data());

                argv.push_back (nullptr);
                execv (argv[0], argv.data());
                _exit (127);
            }

            close (fds[1]);
            output = fds[0];
        }

        ~HostProcess()
        {
            if (pid > 0 && ! reaped)
            {
                kill (pid, SIGTERM);
                waitpid (pid, nullptr, 0);
            }

            if (output >= 0)
                close (output);
        }

        int getPid() const noexcept    { return (int) pid; }

        /** The next line that starts with the prefix; lines before it are kept in getLines(). */
        std::optional<std::string> waitForLine (const std::string& prefix, std::chrono::seconds timeout)
        {
            const auto deadline = std::chrono::steady_clock::now() + timeout;

            for (;;)
            {
                while (next < lines.size())
                    if (lines[next++].rfind (prefix, 0) == 0)
                        return lines[next - 1];

                const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());

                if (left.count() <= 0 || ! readMore ((int) left.count()))
                    return std::nullopt;
            }
        }

        /** Waits for the program to end; its exit code, or -1 if it had to be stopped. */
        int wait (std::chrono::seconds timeout)
        {
            waitForLine ("\x01", timeout); // reads to the end of the output

            // The output ends a moment before the process does.
            const auto deadline = std::chrono::steady_clock::now() + timeout;
            int status = 0;

            while (waitpid (pid, &status, WNOHANG) == 0)
            {
                if (std::chrono::steady_clock::now() > deadline)
                {
                    kill (pid, SIGTERM);
                    waitpid (pid, &status, 0);
                    reaped = true;
                    return -1;
                }

                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }

            reaped = true;
            return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        }

        const std::vector<std::string>& getLines() const noexcept    { return lines; }

    private:
        bool readMore (int timeoutMilliseconds)
        {
            pollfd p { output, POLLIN, 0 };

            if (poll (&p, 1, timeoutMilliseconds) <= 0)
                return false;

            char buffer[1024];
            const auto n = read (output, buffer, sizeof (buffer));

            if (n <= 0)
                return false;

            partial.append (buffer, (size_t) n);

            for (auto end = partial.find ('\n'); end != std::string::npos; end = partial.find ('\n'))
            {
                lines.push_back (partial.substr (0, end));
                partial.erase (0, end + 1);
            }

            return true;
        }

        pid_t pid = -1;
        int output = -1;
        bool reaped = false;
        std::string partial;
        std::vector<std::string> lines;
        size_t next = 0;
    };

    //==============================================================================
    inline std::string run (const std::string& command)
    {
        return HostCommand::run (command).output;
    }

    /** The plug-in's own window inside ours, once it is mapped: a process's windows carry its pid. */
    inline std::string findPluginWindow (const std::string& display, int pid)
    {
        const auto found = run ("DISPLAY=" + display + " timeout 20 xdotool search --sync --onlyvisible --pid "
                                + std::to_string (pid) + " 2>/dev/null");
        return found.substr (0, found.find ('\n'));
    }

    /** A real button press and release at a point of the window, through the X server. */
    inline bool clickAt (const std::string& display, const std::string& window, int x, int y)
    {
        const auto command = "DISPLAY=" + display + " timeout 20 xdotool mousemove --window " + window + " --sync "
                             + std::to_string (x) + " " + std::to_string (y) + " click 1";
        return std::system (command.c_str()) == 0;
    }

}
