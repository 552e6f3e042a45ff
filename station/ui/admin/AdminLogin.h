#pragma once
// The administrator login and the administration it opens.

class QWidget;
struct AdminSession;

// Asks for the administrator password. True when the typed text is the password (exactly, letter
// case included). "Cancel" gives false without a message; a wrong password gives false after
// "Login failed."; a password hash file that cannot be used lets nobody in and says so.
bool AdminLogin(const AdminSession& session, QWidget* parent = nullptr);

// "QUELT Administration": the login, then the administration dialog until it is closed.
void RunAdministration(const AdminSession& session, QWidget* parent = nullptr);
