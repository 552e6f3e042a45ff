#pragma once
// What the job entry window's first paint would otherwise wait for, done on a worker thread while
// the station starts: the window's pictures, then the loading of Qt's image plugins.

#include "Artwork.h"

#include <future>
#include <thread>

class StartupWarmUp {
public:
    // Starts the worker; needs the application object. While the worker runs (a few milliseconds,
    // or until the destructor) nothing may change the process environment: the worker reads it
    // (the font configuration does), and the C library's environment is not safe to change beside a
    // reader.
    StartupWarmUp();
    // Waits for the worker.
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp&) = delete;
    StartupWarmUp& operator=(const StartupWarmUp&) = delete;

    // The job entry window's pictures; waits for them. Once only.
    JobEntryArtwork TakeArtwork();

private:
    std::promise<JobEntryArtwork> drawn;
    std::future<JobEntryArtwork> artwork;
    std::thread worker;
};
