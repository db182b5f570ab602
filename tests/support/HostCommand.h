#pragma once

#include <cstdio>
#include <string>

#include <sys/wait.h>

/** Runs a command line for the tests that drive programs as a user does, with its output read whole. */
namespace HostCommand
{
    struct Result
    {
        int status;
        std::string output;
    };

    /** The command's exit code (-1 if it did not exit) and its standard output. */
    inline Result run (const std::string& command)
    {
        Result result { -1, {} };

        if (auto* pipe = popen (command.c_str(), "r"))
        {
            char buffer[4096];

            while (auto n = fread (buffer, 1, sizeof (buffer), pipe))
                result.output.append (buffer, n);

            const auto status = pclose (pipe);
            result.status = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        }

        return result;
    }

   #ifdef QUENWIRTH_HOST_PATH
    /** quenwirth-host with these arguments, its error output read with the rest. */
    inline Result runHost (const std::string& arguments)
    {
        return run (std::string ("\"") + QUENWIRTH_HOST_PATH + "\" " + arguments + " 2>&1");
    }
   #endif
}
