set(QUELT_APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ActionWrapper.h
    ${CMAKE_CURRENT_LIST_DIR}/ActionWrapper.cpp)
