#include "AdminMenu.h"

#include "CHarlundQueltDlg.h"
#include "admin/AdminLogin.h"
#include "admin/AdminSession.h"
#include "process/ActionWrapper.h"

AdminSession MakeAdminSession(ActionWrapper& context) {
    const JobPaths paths = context.Paths();
    return AdminSession{*context.settings, paths.configFolder(), paths.settingsFile(), &context};
}

void InstallQueltAdministration(ActionWrapper& context) {
    // The window shows the settings revision again itself once the handler returns.
    CHarlundQueltDlg::SetAdminHandler(
        [&context](CHarlundQueltDlg& window) { RunAdministration(MakeAdminSession(context), &window); });
}
