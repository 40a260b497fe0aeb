# After platform/: which desktop backends this build holds, in the order the
# automatic choice tries them, as VELLUMAR_DESKTOPS (the simulated desktop
# last), and what each row left out lacks, both found by platform/ from the
# desktops' rows. The help texts, the man pages and the package's Description
# are made from this list, and the configure log says for every backend left
# out what it lacks. On Linux a build without a real backend only configures
# when VELLUMAR_ALLOW_NO_DESKTOP asks for it (a build for the in-memory tests).
include(FeatureSummary)
include(${PROJECT_SOURCE_DIR}/cmake/desktop_rows.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/desktop_texts.cmake)

option(VELLUMAR_ALLOW_NO_DESKTOP "Configure even when no real desktop backend can be built" OFF)

set(real_desktops "")
get_property(rows GLOBAL PROPERTY VELLUMAR_DESKTOP_ROWS)
foreach(backend IN LISTS rows)
  vellumar_desktop_fact(chosen ${backend} chosen)
  if(NOT chosen STREQUAL "automatic")
    continue()
  endif()
  vellumar_desktop_case_texts(purpose ${backend} summary)
  list(JOIN purpose "; " purpose)
  if(backend IN_LIST VELLUMAR_DESKTOPS)
    list(APPEND real_desktops ${backend})
    set(built ON)
    add_feature_info("desktop ${backend}" built "${purpose}")
  else()
    set(built OFF)
    vellumar_desktop_fact(system ${backend} system)
    get_property(missing GLOBAL PROPERTY VELLUMAR_DESKTOP_${backend}_missing)
    list(JOIN missing ", " missing)
    # Only what this system could build is told: a Linux build says nothing
    # of Windows.
    if((WIN32 AND NOT system STREQUAL "linux") OR (NOT WIN32 AND NOT system STREQUAL "windows"))
      add_feature_info("desktop ${backend}" built "${purpose}: left out, missing ${missing}")
    endif()
  endif()
endforeach()
list(JOIN VELLUMAR_DESKTOPS ", " VELLUMAR_DESKTOP_LIST)

feature_summary(WHAT ENABLED_FEATURES DISABLED_FEATURES
                DESCRIPTION "Desktop backends (the simulated one, for tests, is always built):")
if(NOT real_desktops AND NOT VELLUMAR_ALLOW_NO_DESKTOP)
  message(FATAL_ERROR "No desktop backend can be built, so the programs could only say that this system has "
                      "none: install what the list above names (./scripts/install-deps.sh does), or configure "
                      "with -DVELLUMAR_ALLOW_NO_DESKTOP=ON for a build that runs only on the simulated desktop.")
endif()
