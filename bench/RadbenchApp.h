#pragma once
// The bench program's start-up: checks that sockets can be used, then runs one bench dialog
// modally (its rectangle remembered in the profile) and ends when it closes. The caller has made
// the QApplication with the organisation "Corvane".

class CRadbenchApp {
public:
    // Runs the program; the exit code.
    int InitInstance();
};
