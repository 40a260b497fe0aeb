# The numbers the texts for people repeat (the man pages, the metainfo, the
# package's Description), read from the C++ constants that hold them, so no
# text can tell another limit than the program keeps.
function(vellumar_read_constant out header constant)
  file(STRINGS ${PROJECT_SOURCE_DIR}/${header} lines REGEX "constexpr [^=]* ${constant} = ")
  if(NOT lines MATCHES "${constant} = ([0-9']+)")
    message(FATAL_ERROR "${header} holds no \"${constant} = NUMBER;\"")
  endif()
  string(REPLACE "'" "" value ${CMAKE_MATCH_1})
  set(${out} ${value} PARENT_SCOPE)
endfunction()

vellumar_read_constant(VELLUMAR_MIN_INTERVAL_MS engine/interval_limits.h kMinIntervalMs)
vellumar_read_constant(VELLUMAR_MAX_INTERVAL_MS engine/interval_limits.h kMaxIntervalMs)
vellumar_read_constant(VELLUMAR_DEFAULT_INTERVAL_MS engine/interval_limits.h kDefaultIntervalMs)
vellumar_read_constant(VELLUMAR_MAX_STEP_COUNT trace/trace_file_pair.h kMaxStepCount)
