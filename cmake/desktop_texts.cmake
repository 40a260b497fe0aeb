# The words for people about the desktops, made from their rows
# (cmake/desktop_rows.cmake): the configure summary, the package's
# Description, the man pages and the AppStream metainfo say the same, and
# tests/package/check_program_texts.py reads every text that describes
# desktops back against the rows.

# What a case of a row allows, in two clauses: OUT_WHAT ("records and
# replays") and OUT_STOPS ("Esc stops a replay"). ABILITIES holds the row's
# words: records, replays, esc (Esc stops a replay), mouse (moving the mouse
# stops a replay); WHY_NOT is why it does not record, or "-".
function(vellumar_desktop_case_clauses out_what out_stops abilities why_not)
  string(REPLACE " " ";" able "${abilities}")
  if("records" IN_LIST able)
    set(what "records and replays")
  else()
    set(what "replays but does not record")
    if(NOT why_not STREQUAL "-")
      string(APPEND what ", as ${why_not}")
    endif()
  endif()
  if("esc" IN_LIST able AND "mouse" IN_LIST able)
    set(stops "Esc or moving the mouse stops a replay")
  elseif("esc" IN_LIST able)
    set(stops "Esc stops a replay")
  elseif("mouse" IN_LIST able)
    set(stops "moving the mouse stops a replay, Esc does not")
  else()
    set(stops "Esc does not stop a replay, closing the window or a signal does")
  endif()
  set(${out_what} "${what}" PARENT_SCOPE)
  set(${out_stops} "${stops}" PARENT_SCOPE)
endfunction()

# Each case of row NAME in words, a list into OUT: with FORM "sentence",
# "LABEL: WHAT. STOPS." (telling why it does not record); with "summary",
# "LABEL (WHAT, STOPS)".
function(vellumar_desktop_case_texts out name form)
  vellumar_desktop_cases(${name} words labels abilities why_not)
  set(texts "")
  list(LENGTH labels count)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
      list(GET labels ${index} label)
      list(GET abilities ${index} able)
      list(GET why_not ${index} reason)
      if(form STREQUAL "summary")
        vellumar_desktop_case_clauses(what stops "${able}" "-")
        list(APPEND texts "${label} (${what}, ${stops})")
      else()
        vellumar_desktop_case_clauses(what stops "${able}" "${reason}")
        string(SUBSTRING "${stops}" 0 1 first)
        string(TOUPPER "${first}" first)
        string(SUBSTRING "${stops}" 1 -1 rest)
        list(APPEND texts "${label}: ${what}. ${first}${rest}.")
      endif()
    endforeach()
  endif()
  set(${out} "${texts}" PARENT_SCOPE)
endfunction()

# Every case of the rows in VELLUMAR_DESKTOPS the automatic choice tries, as
# sentences into OUT, a list in the rows' order.
function(vellumar_desktop_sentences out)
  set(sentences "")
  foreach(name IN LISTS VELLUMAR_DESKTOPS)
    vellumar_desktop_fact(chosen ${name} chosen)
    if(chosen STREQUAL "automatic")
      vellumar_desktop_case_texts(texts ${name} sentence)
      list(APPEND sentences ${texts})
    endif()
  endforeach()
  set(${out} "${sentences}" PARENT_SCOPE)
endfunction()
