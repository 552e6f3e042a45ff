# Administration: the password store and the CSV cleanup without widgets (`quelt_admin_core`,
# for command-line tools), the login, administration, settings and checklist dialogs on top
# (`quelt_admin`), and the administration commands of `queltctl` (AdminCtl). None of it needs the
# driver library.

add_library(quelt_admin_core STATIC
    ${CMAKE_CURRENT_LIST_DIR}/AdminPassword.h
    ${CMAKE_CURRENT_LIST_DIR}/AdminPassword.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CsvCleanup.h
    ${CMAKE_CURRENT_LIST_DIR}/CsvCleanup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AdminCtl.h
    ${CMAKE_CURRENT_LIST_DIR}/AdminCtl.cpp)
add_library(quelt::admin_core ALIAS quelt_admin_core)
target_link_libraries(quelt_admin_core PUBLIC quelt_core PRIVATE PkgConfig::SODIUM)
quelt_warnings(quelt_admin_core)

add_library(quelt_admin STATIC
    ${CMAKE_CURRENT_LIST_DIR}/AdminSession.h
    ${CMAKE_CURRENT_LIST_DIR}/AdminSession.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AdminLogin.h
    ${CMAKE_CURRENT_LIST_DIR}/AdminLogin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DLogin.h
    ${CMAKE_CURRENT_LIST_DIR}/DLogin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DQueltAdmin.h
    ${CMAKE_CURRENT_LIST_DIR}/DQueltAdmin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DChangePassword.h
    ${CMAKE_CURRENT_LIST_DIR}/DChangePassword.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DQueltSettings.h
    ${CMAKE_CURRENT_LIST_DIR}/DQueltSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DChecklists.h
    ${CMAKE_CURRENT_LIST_DIR}/DChecklists.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DialogButtons.h
    ${CMAKE_CURRENT_LIST_DIR}/DialogButtons.cpp)
add_library(quelt::admin ALIAS quelt_admin)
target_link_libraries(quelt_admin PUBLIC quelt_admin_core quelt_core quelt_messages zeldll_ui Qt6::Widgets)
quelt_warnings(quelt_admin)
