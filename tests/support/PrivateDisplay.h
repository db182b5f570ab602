#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

//==============================================================================
/**
    An X server of the test's own, with no window manager, on a display number
    that the server picks free. Real input moves the one pointer of a display,
    so tests that run side by side must not share theirs.
*/
class PrivateDisplay
{
public:
    PrivateDisplay()
    {
        int fds[2];

        if (pipe (fds) != 0)
            return;

        pid = fork();

        if (pid == 0)
        {
            close (fds[0]);
            const auto fd = std::to_string (fds[1]);
            execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                    "-nolisten", "tcp", (char*) nullptr);
            _exit (127);
        }

        close (fds[1]);
        pollfd p { fds[0], POLLIN, 0 };
        std::string number;
        char c = 0;

        while (poll (&p, 1, 20000) > 0 && read (fds[0], &c, 1) == 1 && c != '\n')
            number += c;

        close (fds[0]);

        if (! number.empty())
            name = ":" + number;
    }

    ~PrivateDisplay()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }
    }

    PrivateDisplay (const PrivateDisplay&) = delete;
    PrivateDisplay& operator= (const PrivateDisplay&) = delete;

    /** Empty when the server did not start. */
    const std::string& getName() const noexcept    { return name; }

private:
    pid_t pid = -1;
    std::string name;
};
