# The layers of terminal/src, lowest first, and the layers each may use directly (what those use
# is allowed too). Read by terminal/CMakeLists.txt to link the libraries and by checklayers.cmake
# to refuse an include that runs against it, so the two cannot disagree.
#
# Files under a layer's ui/ folder form its widget library (tarvo_<layer>_ui); every other file
# forms its headless library (tarvo_<layer>). `widgets` is a widget library as a whole. A widget
# library may use its own layer, the widget libraries of the layers below and `widgets`; a
# headless file never includes a widget header.
set(TARVO_LAYERS core net services widgets account round reports lobby wheel roulette app)
set(TARVO_LAYER_USES_core "")
set(TARVO_LAYER_USES_net core)
set(TARVO_LAYER_USES_services core)
set(TARVO_LAYER_USES_widgets core)
set(TARVO_LAYER_USES_account net)
set(TARVO_LAYER_USES_round account net services)
set(TARVO_LAYER_USES_reports account)
set(TARVO_LAYER_USES_lobby round reports)
set(TARVO_LAYER_USES_wheel round reports)
set(TARVO_LAYER_USES_roulette round reports)
set(TARVO_LAYER_USES_app lobby wheel roulette)

# The only files that may write a game's round flags (roundFlagsStorage<G>() or a const_cast of
# roundFlags<G>()); everything else reads them and changes them through RoundState<G>.
set(TARVO_ROUND_FLAG_WRITERS core/games.h round/roundstate.cpp)

# Folders whose files are handed what they use by app: no registry lookup, no process-wide instance().
set(TARVO_INJECTED_FOLDERS wheel/ui roulette/ui)

# Every layer `layer` may use, itself excluded, into `out`.
function(tarvo_layer_closure layer out)
  set(result "")
  set(pending ${TARVO_LAYER_USES_${layer}})
  while(pending)
    list(POP_FRONT pending next)
    if(NOT next IN_LIST result)
      list(APPEND result ${next})
      list(APPEND pending ${TARVO_LAYER_USES_${next}})
    endif()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
