// One line of progress that rewrites itself on a terminal.
#ifndef RESTAVIO_CLI_PROGRESS_H
#define RESTAVIO_CLI_PROGRESS_H

#include <unistd.h>

#include <cstdio>
#include <string>

// Nothing is shown when standard error is not a terminal: a log gets no
// carriage returns.
class Progress {
public:
    Progress() : terminal_(::isatty(STDERR_FILENO) != 0) {}
    void Show(const std::string &text)
    {
        if (terminal_)
            std::fprintf(stderr, "\r\033[K%s", text.c_str());
    }
    void Done()
    {
        if (terminal_)
            std::fprintf(stderr, "\r\033[K");
    }

private:
    bool terminal_;
};

#endif
