#pragma once
// The bench program: checks that sockets can be used, sets the profile key, then runs one bench
// dialog modally and ends when it closes.

class CRadbenchApp {
public:
    // Runs the program; the exit code.
    int Run(int argc, char** argv);

private:
    // Sockets are usable when a listening socket can be opened on the loopback interface.
    static bool InitSockets();
};
