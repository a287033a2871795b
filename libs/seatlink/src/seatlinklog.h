#pragma once
// The library's glog log, held by each engine object for its life. The first holder
// starts it in its folder; a holder that comes while it runs shares it (glog takes
// one start per process), and the last one to go stops it. Every line, whatever its
// severity, goes to one file "<folder>/Seatlink<date>-<time>.<pid>-".

#include <string>

class SeatlinkLog
{
public:
    // Creates the folder (one level) when missing, starts or joins the log and
    // writes the first line of this holder.
    explicit SeatlinkLog(const std::string &logDir);
    // Writes the last line of this holder; the last holder shuts the log down.
    ~SeatlinkLog();

    SeatlinkLog(const SeatlinkLog &) = delete;
    SeatlinkLog &operator=(const SeatlinkLog &) = delete;

    // The folder the running log writes to; empty when it does not run.
    static std::string runningFolder();
    static int holders();
};
