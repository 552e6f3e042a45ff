# The station side of the administration: hooks it into the job entry window. The dialogs and
# the administration logic are the library `quelt_admin` (settings/admin.cmake).
set(QUELT_SETTINGS_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AdminMenu.h
    ${CMAKE_CURRENT_LIST_DIR}/AdminMenu.cpp)
