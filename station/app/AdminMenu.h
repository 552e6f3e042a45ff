#pragma once
// Hooks the administration into the job entry window's "QUELT Administration" menu command.

class ActionWrapper;
struct AdminSession;

// What the administration of `context` works on: its settings, configuration folder, settings
// file and log.
AdminSession MakeAdminSession(ActionWrapper& context);

// From now on "QUELT Administration" asks for the password and opens the administration for
// `context`, which must outlive every job entry window. Called once at start-up.
void InstallQueltAdministration(ActionWrapper& context);
