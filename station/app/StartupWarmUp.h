#pragma once
// What the job entry window's first paint would otherwise wait for, done on two worker threads
// while the station starts: the banner, whose text loads the fonts that the window's own texts then
// find loaded, and after it Qt's image plugins; beside it the emblem and the window icon.

#include "Artwork.h"

#include <future>
#include <thread>

class StartupWarmUp {
public:
    // Starts the workers; needs the application object. While they run (a few milliseconds, or
    // until the destructor) nothing may change the process environment: the workers read it (the
    // font configuration does), and the C library's environment is not safe to change beside a
    // reader.
    StartupWarmUp();
    // Waits for the workers.
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp&) = delete;
    StartupWarmUp& operator=(const StartupWarmUp&) = delete;

    // The job entry window's pictures; waits for them. Once only.
    JobEntryArtwork TakeArtwork();

private:
    struct Emblems {
        QImage emblem, icon;
    };
    std::promise<QImage> bannerDrawn;
    std::promise<Emblems> emblemsDrawn;
    std::future<QImage> banner;
    std::future<Emblems> emblems;
    std::thread fonts, pictures;
};
